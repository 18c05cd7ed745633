#pragma once

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <memory>

// A working folder of its own with the settings model over it, as the
// polling windows find it at start-up.
class PollingTestFolder
{
public:
    PollingTestFolder()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
        QDir::setCurrent(dir.path());
        QDir().mkpath(QStringLiteral("Resources"));
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
    }
    ~PollingTestFolder() { QDir::setCurrent(QDir::tempPath()); }

    QTemporaryDir dir;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
};
