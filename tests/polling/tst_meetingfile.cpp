// A class meeting run through the Controller and the polling states, with
// the real session exporter writing the course's session file at every
// stopped question, against the golden document of the meeting.

#include "demographics/demographicssettings.h"
#include "polling/questionrunrig.h"
#include "sessions/domcompare.h"
#include "sessions/sessionfiles.h"
#include "sessions/sessionloans.h"
#include "support/demographicsfixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Votes = QList<QPair<QString, QString>>;

struct MeetingRig : QuestionRunRig
{
    MeetingRig() : QuestionRunRig(true), store(settings.get())
    {
        settings->setSessionName(QStringLiteral("L1309231102"));
        settings->setPerformanceCorrectChoice(2);
        settings->setPerformanceAnyChoice(0.5f);
        settings->setParticipationPoints(1);
        settings->setParticipationRequirement(4);
        settings->setSessionPoints(true);
        settings->setPerformanceMaxPoints(3);
        // As start-up hands them over: the file is written from the
        // toolbar's demographic run and the meeting's loans.
        sessionExporter->setDemographicsRun(&demographicsRun);
        sessionExporter->setLoans(&loans);
        sessionExporter->setDemographics(&store);
        sessionExporter->setWriteFailureHandler([this](const QString &path) {
            failures << path;
            return false;
        });
    }

    // One question from Start & Stop to Start & Stop, voted by the test
    // source's remotes; back in the idle state it has been stored.
    bool poll(int type, const Votes &votes, const QString &correct = QString(), bool anonymous = false)
    {
        parameters->setQuestionType(type);
        parameters->setAnonymous(anonymous);
        if (!startQuestion())
            return false;
        return finish(votes, correct);
    }

    bool finish(const Votes &votes, const QString &correct)
    {
        IVoteSession *session = stack->currentSession;
        const auto mode = session->getVoteMode();
        for (const auto &v : votes)
            MeetingFixture::vote(session, v.first, v.second, mode);
        for (const QString &answer : correct.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            session->setCorrectAnswer(answer);
        if (!QTest::qWaitFor([this] { return actions.actions[0]->isEnabled(); }, 10000))
            return false;
        QSignalSpy backToIdle(idle, &QState::entered);
        actions.actions[0]->trigger();
        return backToIdle.wait(20000);
    }

    QString dataPath(const QString &suffix) const
    {
        return coursePath + QStringLiteral("/SessionData/L1309231102") + suffix;
    }

    DemographicsSettings store;
    SessionLoans loans;
    QStringList failures;
};

int questionsIn(const QByteArray &text)
{
    QDomDocument document;
    return document.setContent(text) ? document.elementsByTagName(QStringLiteral("p")).size() : -1;
}

} // namespace

class TestMeetingFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // Multiple choice with a correct answer, numeric with a precision, an
    // anonymous short answer, a demographic question and a lent remote.
    void meetingThroughTheController()
    {
        MeetingRig rig;
        const QList<DemographicsQuestion> demographics =
            DemographicsFixture::questions({QStringLiteral("Year of study")});
        QVERIFY(DemographicsFixture::select(rig.store, demographics));
        rig.demographics.questions = demographics;
        rig.loans.lend(QStringLiteral("33333333"),
                       {QString(), QString(), QString(), QStringLiteral("O'Neil, \"Jo\" Zoë")});
        QVERIFY(rig.start());
        QVERIFY(rig.openClassSession());
        rig.toolbar->loadDemographicsQuestions();
        const QString xmlPath = rig.dataPath(QStringLiteral(".xml"));
        const QString livePath = rig.dataPath(QStringLiteral(".xraw"));

        QVERIFY(rig.poll(IVoteConstants::MC, {{"11111111", "B"}, {"22222222", "A"}, {"33333333", "B"}}, "B"));
        QCOMPARE(questionsIn(readFile(xmlPath)), 1);
        QCOMPARE(readFile(livePath), readFile(xmlPath));

        rig.settings->setNumSig(2);
        QVERIFY(rig.poll(IVoteConstants::NU, {{"11111111", "3.19"}, {"22222222", "2.5"}}, "3.14"));
        QCOMPARE(questionsIn(readFile(xmlPath)), 2);
        QCOMPARE(readFile(livePath), readFile(xmlPath));

        QVERIFY(rig.poll(IVoteConstants::AN, {{"11111111", "Paris, France"}, {"22222222", "paris, france"}},
                         QString(), true));
        const QByteArray beforeDemographic = readFile(xmlPath);
        QCOMPARE(questionsIn(beforeDemographic), 3);

        // The toolbar's demographic question: its votes go to the store, the
        // file stays as it was.
        QSignalSpy polling(rig.polling, &QState::entered);
        rig.actions.demographicsQuestionGroup->actions().at(0)->trigger();
        QVERIFY(polling.count() > 0 || polling.wait(5000));
        QVERIFY(rig.stack->currentSession->isDemographics());
        QVERIFY(rig.finish({{"11111111", "A"}, {"44444444", "B"}}, QString()));
        QCOMPARE(readFile(xmlPath), beforeDemographic);
        const QList<DemographicsResponse> stored = rig.store.getResponses(demographics.at(0).seedId);
        QMap<QString, QString> votes;
        for (const DemographicsResponse &r : stored)
            votes.insert(r.remoteId, r.vote);
        QCOMPARE(votes, (QMap<QString, QString>{{"11111111", "A"}, {"44444444", "B"}}));

        rig.parameters->setDemographics(false);
        QVERIFY(rig.poll(IVoteConstants::MC, {{"22222222", "C"}}));
        const QByteArray text = readFile(xmlPath);
        QCOMPARE(readFile(livePath), text);
        QVERIFY(text.contains("\r\n"));
        QVERIFY(!text.contains("Demographics"));
        const QString golden =
            maskedSessionDocument(readFile(sessionFixturePath(QStringLiteral("exporter-meeting.xml"))));
        QVERIFY(!golden.isEmpty());
        if (maskedSessionDocument(text) != golden)
            qWarning().noquote() << maskedSessionDocument(text);
        QCOMPARE(maskedSessionDocument(text), golden);
        // The stored demographic votes are not stored again by later writes.
        QCOMPARE(rig.store.getResponses(demographics.at(0).seedId).size(), 2);

        // Closing the toolbar writes the same meeting once more.
        QSignalSpy backToStart(rig.startWindow, &QState::entered);
        rig.actions.actions[17]->trigger();
        QVERIFY(backToStart.count() > 0 || backToStart.wait(10000));
        QCOMPARE(maskedSessionDocument(readFile(xmlPath)), golden);
        QCOMPARE(readFile(livePath), readFile(xmlPath));
        QVERIFY(rig.failures.isEmpty());
    }

    // A session folder that cannot be written: the failure is reported at the
    // stop, the meeting stays in memory and the next question's write, once
    // the folder is back, holds both questions.
    void unwritableFolderKeepsTheMeeting()
    {
        MeetingRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.openClassSession());
        const QString folder = rig.coursePath + QStringLiteral("/SessionData");
        QVERIFY(QDir(folder).removeRecursively());
        {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder was: refuses even root
        }
        QVERIFY(rig.poll(IVoteConstants::MC, {{"11111111", "A"}}, "A"));
        QCOMPARE(rig.failures, QStringList{rig.dataPath(QStringLiteral(".xml"))});
        QCOMPARE(rig.process.questionCount, 1u);
        QVERIFY(rig.controller->isClassSessionOpen());

        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(rig.poll(IVoteConstants::MC, {{"22222222", "B"}}, "A"));
        QCOMPARE(rig.failures.size(), 1);
        QCOMPARE(questionsIn(readFile(rig.dataPath(QStringLiteral(".xml")))), 2);
    }
};

QTEST_MAIN(TestMeetingFile)
#include "tst_meetingfile.moc"
