/*
 * Builds a BallotixLite toolbar together with the objects it is given at construction, using test
 * doubles for the session stack and the demographics store. A test changes the public fields of
 * these doubles, such as current or stored, and the new values are returned from the next call on.
 * ToolbarRig sets the options before it creates the toolbar, and the toolbar is its last member so
 * that it is destroyed first.
 */
#pragma once

#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/votetestsupport.h"
#include "polling/actionlist.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/idemographicssettings.h"
#include "polling/toolbar/ballotixlite.h"
#include "polling/toolbar/stylewhite.h"
#include "polling/votetimer/votetimer.h"
#include "pollingfixture.h"
#include "sessions/demographicsrun.h"

#include <QApplication>

#include <memory>

// The session stack as the toolbar sees it: a current session, the
// self-paced flag and the vote-event bridge.
class ToolbarTestStack : public TestVoteSessionStack
{
public:
    bool hasCurrentSession() override { return current != nullptr; }
    IVoteSession *getCurrentVoteSession() override { return current; }
    bool isSppSession() override { return spp; }
    IVoteEvents *getVoteEvents() override { return events; }

    IVoteSession *current = nullptr;
    bool spp = false;
    IVoteEvents *events = nullptr;
};

// A course's demographics store: selected questions and stored settings.
class StoredDemographics : public IDemographicsSettings
{
public:
    // Fills in values for the keys the caller put in the map and adds none. A stored " True " is
    // returned as "True"; a key not stored gives an empty string.
    QList<DemographicsQuestion> getSelectedQuestions(QMap<QString, QString> &settings) override
    {
        for (auto it = settings.begin(); it != settings.end(); ++it)
            it.value() = stored.value(it.key()).trimmed();
        return questions;
    }
    QList<DemographicsQuestion> getAllQuestions() override { return questions; }
    QList<DemographicsResponse> getResponses(const QString &) override { return {}; }

    // Replaces the selection: select(2) leaves seed IDs 101 and 102 with the titles Question 1 and
    // Question 2, and select(0) empties it.
    void select(int count)
    {
        questions.clear();
        for (int i = 1; i <= count; ++i) {
            DemographicsQuestion question;
            question.seedId = QString::number(100 + i);
            question.title = QStringLiteral("Question %1").arg(i);
            questions << question;
        }
    }

    QList<DemographicsQuestion> questions;
    QMap<QString, QString> stored;
};

// Everything the toolbar is built from, as start-up creates it.
struct ToolbarRig
{
    explicit ToolbarRig(bool normalSize = true, bool mcOnly = false)
    {
        // Settings first, then the timer: the 60 seconds must be stored before retrieveSettings()
        // is called.
        folder.settings->setCommandBarSize(normalSize);
        folder.settings->setMcOnly(mcOnly);
        folder.settings->setTimer(60);
        timer.setSettings(folder.settings.get());
        timer.retrieveSettings();
        stack.events = &voteEvents;
        toolbar =
            std::make_unique<BallotixLite>(qApp, &stack, &parameters, folder.settings.get(), &demographics,
                                           &demographicsRun, &actions, &timer, &baseEvents, &style);
    }

    PollingTestFolder folder;
    ActionList actions{folder.variables.get()};
    StyleWhite style;
    SessionsParameters parameters;
    VoteTimer timer{60, 20};
    BaseManagementEventsQt baseEvents;
    VoteEventsQt voteEvents;
    ToolbarTestStack stack;
    StoredDemographics demographics;
    DemographicsRun demographicsRun;
    std::unique_ptr<BallotixLite> toolbar;
};
