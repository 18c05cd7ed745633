#pragma once

#include "engine/qt/voteeventsqt.h"
#include "engine/vote/ivotesession.h"
#include "engine/votetestsupport.h"
#include "sessions/ivotesessionstackexporter.h"
#include "sessions/votesessionstack.h"
#include "sessions/votesessionstackprocess.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtTest>

// A course folder in a working folder of its own, with the settings model,
// the Qt vote-event bridge and the session stack over it.
class MeetingFixture : public EngineTestFolder
{
public:
    MeetingFixture()
    {
        coursePath = folder.path() + QStringLiteral("/Classes/Course");
        QDir().mkpath(coursePath + QStringLiteral("/SessionData"));
        settings->setCurrentCoursePath(coursePath);
        stack.reset(new VoteSessionStack(&events, settings.get()));
    }

    void writeRemoteIdFile(const QStringList &lines)
    {
        QFile file(coursePath + QStringLiteral("/SessionData/RemoteID.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString &line : lines)
            file.write(line.toUtf8() + "\r\n");
    }

    // Votes straight into a session, as the engine's parser hands them over.
    static void vote(IVoteSession *session, const QString &remote, const QString &answer,
                     IVoteConstants::VoteMode mode = IVoteConstants::MC, int quizId = -1, int question = 0)
    {
        session->addVote(makeVote(remote, answer, mode, false, false, quizId, question));
    }

    QString coursePath;
    VoteEventsQt events;
    std::unique_ptr<VoteSessionStack> stack;
};

// Records every rewrite the processor asks for, as the session exporter
// would be called.
class RecordingExporter : public IVoteSessionStackExporter
{
public:
    QString exportData(extensions ext, bool toolbarExit, QString fileName) override
    {
        calls.append({ext, toolbarExit, fileName});
        return QString();
    }
    struct Call
    {
        extensions ext;
        bool toolbarExit;
        QString fileName;
    };
    QList<Call> calls;
};
