/*
 * Makes a temporary course folder the current directory and builds the program parts on top of it,
 * each given pointers to those made before. A test opens a question with newQuestion(), adds
 * answers to the returned session with vote(), and calls settled() before it looks into a window's
 * page. The current directory belongs to the whole process, so only one fixture can be in use at a
 * time.
 */
#pragma once

// A course folder with the settings model, a demographics store, the session
// stack with its vote-event bridge and the screenshot taker over it: what
// the results windows and their state are built from.

#include "charts/chartcontainer.h"
#include "charts/chartwebkit.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "demographics/demographicssettings.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/voteelement.h"
#include "polling/screenshot/screenshot.h"
#include "sessions/votesessionstack.h"
#include "support/demographicsfixture.h"
#include "support/webviewrig.h"

#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

struct ChartWindowsFixture
{
    using Mode = IVoteConstants::VoteMode;

    // The folder becomes current and resetFirstRead() is called before variables and settings are
    // made, so that they start from this folder and not from an earlier test's.
    ChartWindowsFixture()
    {
        QDir().mkpath(dir.path() + QStringLiteral("/Resources"));
        QDir::setCurrent(dir.path());
        coursePath = dir.path() + QStringLiteral("/Classes/Physics");
        QDir().mkpath(coursePath + QStringLiteral("/SessionData"));
        QDir().mkpath(coursePath + QStringLiteral("/Images"));
        clsGlobalSettingsXml::resetFirstRead();
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        settings->setCurrentCoursePath(coursePath);
        settings->setSessionName(QStringLiteral("L2612151930"));
        settings->setResultsNum(true);
        settings->setOnlyRegistered(false);
        settings->setShowRegisteredRemoteOnly(false);
        demographics = std::make_unique<DemographicsSettings>(settings.get());
        stack = std::make_unique<VoteSessionStack>(&events, settings.get());
        screenshot = std::make_unique<Screenshot>(settings.get(), stack.get());
    }

    ~ChartWindowsFixture()
    {
        // Pending screenshot writes are finished before the folder is left and removed; the
        // members are destroyed only after this body.
        screenshot->waitForWrites();
        QDir::setCurrent(QDir::tempPath());
    }

    // The caller gets a plain pointer and must not delete it. The session is already set to
    // Running.
    IVoteSession *newQuestion(Mode mode = IVoteConstants::MC)
    {
        const unsigned int id = stack->newVoteSession(mode, false, false, 0);
        IVoteSession *session = stack->getVoteSessionById(id);
        session->setVoteStatus(IVoteSessionMutators::Running);
        return session;
    }

    static void vote(IVoteSession *session, const QString &remote, const QString &answer,
                     Mode mode = IVoteConstants::MC, int quizId = -1, int question = 0)
    {
        // The new element is handed to the session and not deleted here.
        session->addVote(new VoteElement(boost::posix_time::microsec_clock::local_time(),
                                         remote.toStdString(), answer.toStdString(), mode, 0, false, false,
                                         quizId, question));
    }

    static QWebEnginePage *page(ChartContainer *w) { return WebViewRig::pageOf(w->chart()->webView()); }

    // The window's page has loaded, has been initialised and the drawing
    // that followed has been sent.
    static bool settled(ChartContainer *w)
    {
        // The three waits build on each other: page loaded, its script ready, then no drawing
        // pending. At worst they take 120 + 60 + 60 seconds.
        if (!WebViewRig::waitFor([&] { return w->chart()->isPageLoaded(); }, 120000))
            return false;
        if (!WebViewRig::waitUntil(page(w), QStringLiteral("callback !== null && typeof init === 'function'"),
                                   60000))
            return false;
        return WebViewRig::waitFor([&] { return !w->isUpdatePending(); }, 60000);
    }

    QTemporaryDir dir;
    QString coursePath;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<DemographicsSettings> demographics;
    // Declared before the stack, which holds its address: members are destroyed in reverse order,
    // so the bridge outlives the stack, and the folder goes last.
    VoteEventsQt events;
    std::unique_ptr<VoteSessionStack> stack;
    std::unique_ptr<Screenshot> screenshot;
};
