// The web vote source as the program assembles it: the course "Course" with
// its settings and session stack, the account manager, a Controller with
// the source registered, and the facade over the scripted protocol.
#pragma once

#include "core/ballotixvariables.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/errresp.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "sessions/meetingfixture.h"
#include "support/scriptedprotocolwebclicker.h"
#include "webvoting/ballotixwebbase.h"
#include "webvoting/ballotixzumanager.h"
#include "webvoting/webclickerapi.h"
#include "webvoting/webconfigmanager.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

struct WebSourceRig : MeetingFixture
{
    WebSourceRig()
        : actions(variables.get()), manager(settings.get()), api(&events, &manager, &protocol),
          source(std::make_unique<BallotixWebBase>(&events, &api, &manager, variables.get(), nullptr)),
          parameters(new SessionsParameters),
          controller(settings.get(), stack.get(), parameters, &manager, nullptr, &actions)
    {
        manager.storeUserInfo(QStringLiteral("ada@example.edu"), QStringLiteral("pw-Ada-1"));
        controller.addBaseInterface(source.get());
        QDir().mkpath(QStringLiteral("Resources"));
        QFile file(WebConfigManager::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ~WebSourceRig() { source.reset(); }

    // The current course as a web course: the manager's registration succeeds.
    void enableCourse()
    {
        protocol.script("registerInstructorZOR", {ScriptedProtocolWebClicker::successReply()});
        QVERIFY(manager.registerInstructor(QStringLiteral("ada@example.edu"), QStringLiteral("pw-Ada-1"),
                                           QStringLiteral("Ada"), QStringLiteral("M"),
                                           QStringLiteral("Lovelace"), QStringLiteral("12345"),
                                           QStringLiteral("North College")));
    }
    // The service lists the course and opens session id for it.
    void listCourse(const QString &sessionId)
    {
        protocol.setReply("fetchCourseList", ScriptedProtocolWebClicker::courseListReply(
                                                 {{"Other", "1", "East", "", ""},
                                                  {"Course", "12345", "North College", "08:00", "09:00"}}));
        protocol.setReply("startSession", ScriptedProtocolWebClicker::sessionReply(sessionId));
    }

    ActionList actions;
    BaseManagementEventsQt events;
    BallotixZuManager manager;
    ScriptedProtocolWebClicker protocol;
    WebClickerAPI api;
    std::unique_ptr<BallotixWebBase> source;
    SessionsParameters *parameters; // owned by the Controller
    Controller controller;
};
