#pragma once

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "support/workingfolder.h"

#include <QDir>

#include <memory>

// A working folder of its own with the settings model over it, as the
// polling windows find it at start-up.
class PollingTestFolder
{
public:
    PollingTestFolder()
    {
        QDir().mkpath(QStringLiteral("Resources"));
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
    }

    WorkingFolder folder;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
};
