// A course folder of the test's own, current while a chart test runs, with
// the settings and demographics a chart window reads.
#pragma once

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "demographics/demographicssettings.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

struct ChartCourse
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<DemographicsSettings> demographics;
    QString coursePath;

    bool openCourse(const QString &name)
    {
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid() || !QDir::setCurrent(dir->path()) || !QDir().mkpath(QStringLiteral("Resources")))
            return false;
        coursePath = dir->path() + QStringLiteral("/Classes/") + name;
        if (!QDir().mkpath(coursePath + QStringLiteral("/SessionData")))
            return false;
        clsGlobalSettingsXml::resetFirstRead();
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        if (!settings->setCurrentCoursePath(coursePath))
            return false;
        demographics = std::make_unique<DemographicsSettings>(settings.get());
        return true;
    }

    // What the results window tests count on: every remote counted, numeric
    // answers shown by value, eight and sixteen significant characters.
    void useResultsDefaults(int bins)
    {
        settings->setResultsNumSort(1);
        settings->setNumSig(8);
        settings->setAlphaSig(16);
        settings->setNumBins(bins);
        settings->setResultsNum(true);
        settings->setOnlyRegistered(false);
        settings->setShowRegisteredRemoteOnly(false);
    }

    void closeCourse()
    {
        demographics.reset();
        settings.reset();
        variables.reset();
        QDir::setCurrent(QDir::tempPath());
        dir.reset();
    }
};
