#pragma once

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "engine/vote/ivoteevents.h"
#include "engine/vote/ivotesessionstack.h"
#include "engine/vote/voteelement.h"
#include "support/workingfolder.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <memory>
#include <mutex>

// Stands in for the session stack, whose real implementation belongs to the
// session model: a registered-remote table, the usage counter and a record of
// the correct answers handed on.
class TestVoteSessionStack : public IVoteSessionStack
{
public:
    bool hasCurrentSession() override { return false; }
    bool isRegistered(QString clickerID) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        return registered.contains(clickerID);
    }
    void registerUsage() override { ++usage; }
    void unregisterUsage() override { --usage; }
    void setCorrectAnswer(unsigned int id, QString answer) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        correctSet.append(qMakePair(id, answer));
    }
    void unsetCorrectAnswer(unsigned int id, QString answer) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        correctUnset.append(qMakePair(id, answer));
    }

    void registerRemote(const QString &clickerID)
    {
        std::lock_guard<std::mutex> guard(mutex);
        registered.insert(clickerID);
    }

    std::mutex mutex;
    QSet<QString> registered;
    std::atomic<int> usage{0};
    QList<QPair<unsigned int, QString>> correctSet;
    QList<QPair<unsigned int, QString>> correctUnset;
};

// Counts the announcements, where the Qt bridge is not what is under test.
class CountingVoteEvents : public IVoteEvents
{
public:
    void voteAnswerReceived(QString, bool, int, int) override { ++received; }
    void voteStarted() override {}
    void voteStopping() override {}
    void voteStopped() override {}
    void registerRemote(QString, QString) override {}
    void unregisterRemote(QString) override {}
    void captureRemoteID(QString, QString) override {}
    std::atomic<int> received{0};
};

// A vote element that reports its deletion, to check who owns it.
class TrackedVoteElement : public VoteElement
{
public:
    TrackedVoteElement(std::shared_ptr<int> deleted, std::string clickerID, std::string answer,
                       IVoteConstants::VoteMode mode)
        : VoteElement(boost::posix_time::microsec_clock::local_time(), std::move(clickerID),
                      std::move(answer), mode, 0, false, false),
          deleted(std::move(deleted))
    {
    }
    ~TrackedVoteElement() override { ++*deleted; }

private:
    std::shared_ptr<int> deleted;
};

inline VoteElement *makeVote(const QString &clickerID, const QString &answer, IVoteConstants::VoteMode mode,
                             bool virtualKey = false, bool specialKey = false, int quizId = -1,
                             int question = 0)
{
    return new VoteElement(boost::posix_time::microsec_clock::local_time(), clickerID.toStdString(),
                           answer.toStdString(), mode, 0, virtualKey, specialKey, quizId, question);
}

// A working folder of its own with the settings model over it. The global
// configuration file is written before the model reads it.
class EngineTestFolder
{
public:
    explicit EngineTestFolder(bool sppOneMcQuestion = false)
    {
        writeGlobalConfig(sppOneMcQuestion);
        variables.reset(new BallotixVariables);
        settings.reset(new BallotixSettings(variables.get()));
    }

    static void writeGlobalConfig(bool sppOneMcQuestion)
    {
        WorkingFolder::writeGlobalConfig(WorkingFolder::sppOneMcQuestion(sppOneMcQuestion));
    }

    WorkingFolder folder;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
};
