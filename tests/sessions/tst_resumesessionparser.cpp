#include "domcompare.h"
#include "engine/qt/voteconstantsqt.h"
#include "engine/vote/totalanswers.h"
#include "sessionfiles.h"
#include "sessions/clssession.h"
#include "sessions/clsxml.h"
#include "sessions/meetingfixture.h"
#include "sessions/resumesessionparser.h"
#include "sessions/sessionloans.h"
#include "sessions/votesessionstackexporter.h"

#include <QDateTime>
#include <QDomDocument>
#include <QtTest>

#include <memory>

using Votes = QList<QPair<QString, QString>>; // (remote, answer), oldest first

namespace {

// The meeting's loans as the loan dialog leaves them; they outlive a run of
// the program here only because the test keeps them.
struct Loans
{
    void insert(const QString &remoteId, const QString &studentId)
    {
        loans.lend(remoteId, {QString(), QString(), QString(), studentId});
    }
    SessionLoans loans;
};
// One course over several runs of the program: each run has its own stack,
// processor, exporter and resume parser, as start-up builds them.
struct Course : MeetingFixture
{
    Course()
    {
        settings->setSessionName(QStringLiteral("L1309231102"));
        settings->setPerformanceCorrectChoice(2);
        settings->setPerformanceAnyChoice(0.5f);
        settings->setParticipationPoints(1);
        settings->setParticipationRequirement(4);
        settings->setSessionPoints(false);
        restart();
    }

    void restart()
    {
        parser.reset();
        exporter.reset();
        process.reset();
        stack.reset(new VoteSessionStack(&events, settings.get()));
        process.reset(new VoteSessionStackProcess(stack.get()));
        exporter.reset(
            new VoteSessionStackExporter(stack.get(), process.get(), settings.get(), nullptr, &peers.loans));
        exporter->setWriteFailureHandler([](const QString &) { return false; });
        parser.reset(new ResumeSessionParser(settings.get(), process.get(), stack.get()));
    }

    // One question as the Controller runs it and the stopped state stores it.
    void poll(IVoteConstants::VoteMode mode, const Votes &votes, const QString &correct = QString(),
              bool anonymous = false, unsigned precision = 0)
    {
        stack->newVoteSessionWithPrecision(mode, anonymous, precision, false, 0);
        IVoteSession *session = stack->currentSession;
        session->setVoteStatus(IVoteSessionMutators::Running);
        for (const auto &v : votes)
            vote(session, v.first, v.second, mode);
        session->setVoteStatus(IVoteSessionMutators::Stopping);
        session->setVoteStatus(IVoteSessionMutators::Finished);
        for (const QString &answer : correct.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            session->setCorrectAnswer(answer);
        QCOMPARE(process->storeData(QString()), QString());
    }

    // Leaving the toolbar: the last write, then a clean stack.
    void closeToolbar()
    {
        QCOMPARE(exporter->exportData(xml, true, QString()), QString());
        stack->reInit();
        process->reset();
        settings->renewSessionName();
    }

    int resume(QMap<QString, QString> *loanedRemotes = nullptr)
    {
        QMap<QString, QString> loans;
        int result = -1;
        const bool resumed = parser->checkForResumeFromXML(coursePath, loans, result);
        if (resumed != (result == 0))
            return -1;
        if (loanedRemotes)
            *loanedRemotes = loans;
        return result;
    }

    QString dataPath(const QString &name) const
    {
        return coursePath + QStringLiteral("/SessionData/") + name;
    }

    Loans peers;
    std::unique_ptr<VoteSessionStackProcess> process;
    std::unique_ptr<VoteSessionStackExporter> exporter;
    std::unique_ptr<ResumeSessionParser> parser;
};

QDomElement rootOf(const QString &path)
{
    QDomDocument doc;
    doc.setContent(readFile(path));
    return doc.documentElement();
}

QStringList questionsOf(const QString &path)
{
    QStringList out;
    const QDomElement root = rootOf(path);
    for (QDomElement p = root.firstChildElement(sessionfile::tagP); !p.isNull();
         p = p.nextSiblingElement(sessionfile::tagP))
        out << canonicalElement(p);
    return out;
}

QMap<QString, QString> attributesOf(const QDomElement &element)
{
    QMap<QString, QString> out;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.size(); ++i)
        out.insert(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
    return out;
}

const QByteArray oneQuestion = sessionXml(
    QStringLiteral("ssnn=\"\" spp=\"false\" suuid=\"\""),
    QStringLiteral(
        "<p qn=\"Question 1\" idx=\"1\" qType=\"MC\" sig=\"16\" isap=\"N\" isDel=\"N\" cans=\"A\">"
        "<v id=\"#11111111\" ans=\"A\" scr=\"2.50\" fanst=\"1.00\" att=\"1\" fans=\"A\" tm=\"1.00\" "
        "lto=\"\" tscr=\"2.5\"/></p>\n"));

} // namespace

class TestResumeSessionParser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // Two questions in one run; the next run resumes them and its first
    // question is appended to the same file as the third.
    void resumesTheMeetingAndAppends()
    {
        Course c;
        const QUuid meeting = QUuid::createUuid();
        // The identity a cloud source gave the meeting when it opened.
        c.stack->setSourceSession(
            QStringLiteral("{\"id\":\"%1\"}").arg(meeting.toString(QUuid::WithoutBraces)), 0);
        c.peers.insert(QStringLiteral("22222222"), QStringLiteral("Lee, Ann"));
        c.poll(IVoteConstants::MC, {{"11111111", "B"}, {"22222222", "A"}}, QStringLiteral("B"));
        c.poll(IVoteConstants::NU, {{"11111111", "3.19"}, {"22222222", "2.5"}}, QStringLiteral("3.14"), false,
               2);
        c.closeToolbar();
        const QString path = c.dataPath(QStringLiteral("L1309231102.xml"));
        const QStringList before = questionsOf(path);
        QCOMPARE(before.size(), 2);

        c.restart();
        QMap<QString, QString> loans;
        QCOMPARE(c.resume(&loans), 0);
        QCOMPARE(c.parser->resumedFile(), path);
        QCOMPARE(c.settings->getSessionName(), QStringLiteral("L1309231102"));
        QCOMPARE(loans, (QMap<QString, QString>{{QStringLiteral("22222222"), QStringLiteral("Lee, Ann")}}));
        QVERIFY(c.stack->isResumed());
        QCOMPARE(c.stack->getStackUuid(), meeting);
        QCOMPARE(c.stack->voteSessions.size(), 2);
        IVoteSession *first = c.stack->getVoteSessionByQuestion(1);
        IVoteSession *second = c.stack->getVoteSessionByQuestion(2);
        QVERIFY(first && second);
        QCOMPARE(first->getVoteMode(), IVoteConstants::MC);
        QCOMPARE(first->getCorrectAnswers(), QList<QString>{QStringLiteral("B")});
        QCOMPARE(first->getTotalAnswers()->getAnswerOfRemote(QStringLiteral("22222222")),
                 QStringLiteral("A"));
        QCOMPARE(second->getVoteMode(), IVoteConstants::NU);
        QCOMPARE(second->getPrecision(), 2);
        QCOMPARE(c.stack->remoteAnswerCounts.keys(), (QStringList{"11111111", "22222222"}));

        // Closing at once changes nothing in the file.
        QCOMPARE(c.exporter->exportData(xml, true, QString()), QString());
        QCOMPARE(questionsOf(path), before);

        // Only a base station opens the meeting now: no reply gives it an
        // identity, and the file is still the meeting's own.
        c.stack->resetStackUuid();
        c.stack->setResumed(false);
        c.poll(IVoteConstants::MC, {{"33333333", "C"}, {"11111111", "C"}});
        QVERIFY(!QFile::exists(c.dataPath(QStringLiteral("L1309231102_2.xml"))));
        const QStringList after = questionsOf(path);
        QCOMPARE(after.size(), 3);
        QCOMPARE(after.mid(0, 2), before);
        const QDomElement third = rootOf(path).lastChildElement(sessionfile::tagP);
        QCOMPARE(third.attribute(sessionfile::tagIdx), QStringLiteral("3"));
        QCOMPARE(third.attribute(sessionfile::tagQn), QStringLiteral("Question 3"));
        QCOMPARE(third.elementsByTagName(sessionfile::tagV).size(), 3);
        QCOMPARE(rootOf(path).attribute(sessionfile::tagSuuid), meeting.toString(QUuid::WithoutBraces));
        QCOMPARE(readFile(c.dataPath(QStringLiteral("L1309231102.xraw"))), readFile(path));
        clsSession document(1, path, c.coursePath, QStringLiteral("L1309231102.xml"));
        QVERIFY(document.isValid());
        QCOMPARE(document.getQuestionCount(), 3);
        QCOMPARE(document.getFinalAnswers(3).value(QStringLiteral("#33333333")), QStringLiteral("C"));
    }

    void minimumReplyCountsTheResumedQuestions_data()
    {
        QTest::addColumn<unsigned>("requirement");
        QTest::addColumn<QString>("oneQuestion");
        QTest::addColumn<QString>("threeQuestions");
        QTest::newRow("75%") << 1u << "0"
                             << "2";
        QTest::newRow("50%") << 2u << "0"
                             << "1";
        QTest::newRow("100%") << 3u << "1"
                              << "3";
        QTest::newRow("all but one") << 0u << "0"
                                     << "2";
        QTest::newRow("one question") << 4u << "1"
                                      << "1";
    }
    // A meeting resumed from its file and polled on: the file's minimum
    // reply counts every question of the meeting, the resumed ones too.
    void minimumReplyCountsTheResumedQuestions()
    {
        QFETCH(unsigned, requirement);
        QFETCH(QString, oneQuestion);
        QFETCH(QString, threeQuestions);
        Course c;
        c.settings->setParticipationRequirement(requirement);
        c.restart();
        c.poll(IVoteConstants::MC, {{"11111111", "B"}, {"22222222", "A"}}, QStringLiteral("B"));
        c.closeToolbar();
        const QString path = c.dataPath(QStringLiteral("L1309231102.xml"));
        QCOMPARE(rootOf(path).attribute(sessionfile::tagMinrep), oneQuestion);

        c.restart();
        QCOMPARE(c.resume(), 0);
        c.poll(IVoteConstants::MC, {{"11111111", "C"}});
        c.poll(IVoteConstants::MC, {{"22222222", "D"}});
        QCOMPARE(rootOf(path).attribute(sessionfile::tagMinrep), threeQuestions);
        c.closeToolbar();
        QCOMPARE(rootOf(path).attribute(sessionfile::tagMinrep), threeQuestions);
        clsSession document(1, path, c.coursePath, QStringLiteral("L1309231102.xml"));
        QCOMPARE(document.getQuestionCount(), 3);
        QCOMPARE(document.computeMinReply(rootOf(path).attribute(sessionfile::tagMinPartS)),
                 threeQuestions.toInt());
    }

    // The instructor's edits of the resumed file, made in the gradebook
    // between the runs, outlive the next store.
    void keepsTheFileAsItIs()
    {
        Course c;
        c.poll(IVoteConstants::MC, {{"11111111", "B"}, {"22222222", "A"}}, QStringLiteral("B"));
        c.poll(IVoteConstants::AN, {{"11111111", "Paris"}, {"22222222", "Lyon"}}, QStringLiteral("Paris"));
        c.closeToolbar();
        const QString name = QStringLiteral("L1309231102.xml");
        const QString path = c.dataPath(name);
        {
            clsSession edit(1, path, c.coursePath, name);
            QVERIFY(edit.setSessionName(QStringLiteral("Week 3, revision")));
            QVERIFY(edit.setScoringSettings(3, 1, QStringLiteral("100% of questions"), 2, 10));
            QVERIFY(edit.setAnswerPoints(2, QStringLiteral("Lyon"), 1.5, true));
            QVERIFY(edit.deleteQuestion(1));
        }
        QDomDocument doc;
        QVERIFY(doc.setContent(readFile(path)));
        doc.documentElement().setAttribute(sessionfile::tagExtra, QStringLiteral("kept"));
        QVERIFY(writeSessionFile(c.coursePath, name, doc.toByteArray(1)) == path);
        const QMap<QString, QString> rootBefore = attributesOf(rootOf(path));
        const QStringList before = questionsOf(path);
        QVERIFY(before.at(0).contains(QStringLiteral("isDel=\"Y\"")));

        c.restart();
        QCOMPARE(c.resume(), 0);
        QCOMPARE(c.stack->voteSessions.size(), 2);
        c.poll(IVoteConstants::MC, {{"22222222", "D"}});
        c.closeToolbar();

        // Kept as they were, but for the minimum reply: of the requirement
        // "100% of questions" over the two questions not deleted now.
        QMap<QString, QString> rootAfter = rootBefore;
        QCOMPARE(rootBefore.value(sessionfile::tagMinrep), QStringLiteral("1"));
        rootAfter.insert(sessionfile::tagMinrep, QStringLiteral("2"));
        QCOMPARE(attributesOf(rootOf(path)), rootAfter);
        const QStringList after = questionsOf(path);
        QCOMPARE(after.size(), 3);
        QCOMPARE(after.mid(0, 2), before);
        clsSession document(1, path, c.coursePath, name);
        QCOMPARE(document.getSessionName(), QStringLiteral("Week 3, revision"));
        QVERIFY(document.isQuestionDeleted(1));
        QCOMPARE(document.getFinalAnswers(3).value(QStringLiteral("#22222222")), QStringLiteral("D"));
    }

    // Each question type comes back as itself, with its remotes' answers.
    void questionTypesComeBack_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answer");
        QTest::newRow("multiple choice") << int(IVoteConstants::MC) << "D";
        QTest::newRow("numeric") << int(IVoteConstants::NU) << "42";
        QTest::newRow("short answer") << int(IVoteConstants::AN) << "Paris";
        QTest::newRow("long answer") << int(IVoteConstants::LA) << "The cell wall keeps its shape";
    }
    void questionTypesComeBack()
    {
        QFETCH(int, mode);
        QFETCH(QString, answer);
        Course c;
        const auto voteMode = IVoteConstants::VoteMode(mode);
        c.poll(voteMode, {{"11111111", answer}});
        c.closeToolbar();
        QCOMPARE(rootOf(c.dataPath(QStringLiteral("L1309231102.xml")))
                     .firstChildElement(sessionfile::tagP)
                     .attribute(sessionfile::tagQType),
                 VoteConstantsQt().getQuestionTypeCode(mode));

        c.restart();
        QCOMPARE(c.resume(), 0);
        IVoteSession *session = c.stack->getVoteSessionByQuestion(1);
        QVERIFY(session);
        QCOMPARE(int(session->getVoteMode()), mode);
        QCOMPARE(session->getTotalAnswers()->getAnswerOfRemote(QStringLiteral("11111111")).isEmpty(), false);
        QCOMPARE(c.process->remoteAnswers.value(1).value(QStringLiteral("11111111")).finalAnswer, answer);
    }

    // Which file of the folder is resumed, and what is refused.
    void choosesTheNewestFile_data()
    {
        QTest::addColumn<QStringList>("files"); // name=kind, oldest modification time last
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<bool>("message");
        QTest::newRow("empty folder") << QStringList{} << 1 << QString() << false;
        QTest::newRow("only a deleted session")
            << QStringList{"xL1309231102.xml=meeting"} << 1 << QString() << false;
        QTest::newRow("the name decides, not the time")
            << QStringList{"L1309231102.xml=meeting", "L1310011415.xml=meeting"} << 0 << "L1310011415"
            << false;
        QTest::newRow("a deleted newer meeting is skipped")
            << QStringList{"L1309231102.xml=meeting", "xL1310011415.xml=meeting"} << 0 << "L1309231102"
            << false;
        QTest::newRow("other names are no session files")
            << QStringList{"L1309231102.xml=meeting", "L1310011415_2.xml=meeting", "L13100114.xml=meeting",
                           "L1310011415.csv=meeting", "L1310011415.xraw=meeting",  "M1310011415.xml=meeting"}
            << 0 << "L1309231102" << false;
        QTest::newRow("self-paced newest")
            << QStringList{"L1309231102.xml=meeting", "L1310011415.xml=spp"} << 2 << QString() << false;
        QTest::newRow("damaged newest")
            << QStringList{"L1309231102.xml=meeting", "L1310011415.xml=damaged"} << 1 << QString() << true;
        QTest::newRow("damaged newest with a sound live copy")
            << QStringList{"L1309231102.xml=meeting", "L1310011415.xml=damaged", "L1310011415.xraw=meeting"}
            << 1 << QString() << true;
        QTest::newRow("empty newest")
            << QStringList{"L1309231102.xml=meeting", "L1310011415.xml=empty"} << 1 << QString() << true;
    }
    void choosesTheNewestFile()
    {
        QFETCH(QStringList, files);
        QFETCH(int, result);
        QFETCH(QString, stem);
        QFETCH(bool, message);
        Course c;
        c.settings->setSessionName(QStringLiteral("L2001010000"));
        const QDateTime now = QDateTime::currentDateTime();
        int age = 0;
        for (const QString &file : files) {
            const QString name = file.section(QLatin1Char('='), 0, 0);
            const QString kind = file.section(QLatin1Char('='), 1);
            QByteArray bytes = oneQuestion;
            if (kind == QLatin1String("spp"))
                bytes.replace("spp=\"false\"", "spp=\"true\"");
            else if (kind == QLatin1String("damaged"))
                bytes = oneQuestion.left(oneQuestion.size() / 2);
            else if (kind == QLatin1String("empty"))
                bytes.clear();
            const QString path = writeSessionFile(c.coursePath, name, bytes);
            QVERIFY(!path.isEmpty());
            // Older names carry newer times.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addSecs(-60 * ++age + 3600), QFileDevice::FileModificationTime));
        }

        QCOMPARE(c.resume(), result);
        QCOMPARE(c.parser->lastMessage().isEmpty(), !message);
        if (result == 0) {
            QCOMPARE(c.settings->getSessionName(), stem);
            QCOMPARE(c.stack->voteSessions.size(), 1);
            QVERIFY(c.stack->isResumed());
            return;
        }
        QCOMPARE(c.settings->getSessionName(), QStringLiteral("L2001010000"));
        QVERIFY(c.stack->voteSessions.isEmpty());
        QVERIFY(c.process->questions.isEmpty());
        QVERIFY(c.stack->remoteAnswerCounts.isEmpty());
        QVERIFY(!c.stack->isResumed());
        QVERIFY(c.process->resumedFile.isEmpty());
    }

    // A numeric question's `sig` as a damaged or hand-edited file may hold
    // it: the resumed session counts with the largest precision a file holds
    // (an assertion in Qt's number formatting, or a signed overflow, before).
    void hugeSignificantFiguresResume_data()
    {
        QTest::addColumn<QString>("sig");
        QTest::newRow("2000000000") << "2000000000";
        QTest::newRow("int max") << "2147483647";
        QTest::newRow("beyond int") << "2147483648";
    }
    void hugeSignificantFiguresResume()
    {
        QFETCH(QString, sig);
        Course c;
        const QByteArray file = sessionXml(
            QStringLiteral("ssnn=\"\" spp=\"false\" suuid=\"\""),
            QStringLiteral("<p qn=\"Question 1\" idx=\"1\" qType=\"NU\" sig=\"%1\" isap=\"N\" isDel=\"N\" "
                           "cans=\"\"><v id=\"#11111111\" ans=\"1^2\" scr=\"0\" fanst=\"1.00\" att=\"1\" "
                           "fans=\"1^2\" tm=\"1.00\" lto=\"\" tscr=\"0\"/></p>\n")
                .arg(sig));
        QVERIFY(!writeSessionFile(c.coursePath, QStringLiteral("L1310011415.xml"), file).isEmpty());
        QCOMPARE(c.resume(), 0);
        QCOMPARE(c.stack->voteSessions.size(), 1);
        IVoteSession *resumed = c.stack->voteSessions.first();
        QCOMPARE(resumed->getVoteMode(), IVoteConstants::NU);
        QCOMPARE(resumed->getPrecision(), TotalAnswers::maxPrecision);
        QCOMPARE(c.stack->remoteAnswerCounts.size(), 1);
    }

    // The tables as the file fills them, before any session is rebuilt.
    void fillsTheTables()
    {
        Course c;
        const QString longId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123456"); // 39 characters
        const QString v =
            QStringLiteral("<v id=\"%1\" ans=\"%2\" scr=\"%3\" fanst=\"%4\" att=\"%5\" fans=\"%6\" "
                           "tm=\"%7\" lto=\"%8\" tscr=\"1\"/>");
        auto answered = [&v](const QString &id, const QString &ans, const QString &fans = QString()) {
            return v.arg(id, ans, "1.00", "3.50", "2", fans.isEmpty() ? ans : fans, "1.25", "");
        };
        auto unanswered = [&v](const QString &id) { return v.arg(id, "", "", "", "", "", "", ""); };
        const QString p =
            QStringLiteral("<p qn=\"Question %1\" idx=\"%1\" qType=\"%2\" sig=\"%3\" isap=\"%4\" "
                           "isDel=\"N\" cans=\"%5\" strt=\"10:0%1:00\" stp=\"10:0%1:30\" "
                           "quuid=\"%6\">%7</p>\n");
        const QString q1Uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString questions =
            p.arg("1", "MC", "16", "N", "B", q1Uuid,
                  v.arg("#11111111", "B", "2.50", "3.50", "2", "A", "1.25", "Lee, Ann") +
                      unanswered("#22222222") + answered("#1A2B3C4D5E6F", "B") + answered("#44444444", "C")) +
            p.arg("2", "AN", "12", "N", "", "",
                  answered("#22222222", "Paris") + answered("#33333333", "Paris") +
                      answered("#1A2B3C4D5E6F", "Paris") + unanswered("#11111111") +
                      unanswered("#44444444")) +
            p.arg("3", "MC", "16", "Y", "", "",
                  answered("#11111111", "%ap%") + answered("#33333333", "%ap%")) +
            p.arg("4", "NU", "x", "Y", "", "", answered("#" + longId, "%ap%"));
        const QString name = QStringLiteral("L1309231102.xml");
        const QString path =
            writeSessionFile(c.coursePath, name, sessionXml(QStringLiteral("spp=\"false\""), questions));
        clsSession session(0, path, c.coursePath, name);
        QMap<QString, QString> loans;
        QVERIFY(c.parser->parseAllParamsPerQ(session, loans));

        QCOMPARE(loans, (QMap<QString, QString>{{QStringLiteral("11111111"), QStringLiteral("Lee, Ann")}}));
        // Every remote with a vote element; 1 when its last element answered
        // (44444444 answered only the first question, 22222222 only the second).
        const QString cutLong = longId.right(36);
        QCOMPARE(c.stack->remoteAnswerCounts, (QMap<QString, unsigned>{{"11111111", 1},
                                                                       {"22222222", 1},
                                                                       {"33333333", 1},
                                                                       {"44444444", 0},
                                                                       {"1A2B3C4D5E6F", 1},
                                                                       {cutLong, 1}}));
        QCOMPARE(c.stack->responseTotals.value(QStringLiteral("Paris")), 3u);
        QCOMPARE(c.stack->answerTotals.value(QStringLiteral("Paris")), 0u);
        QVERIFY(c.stack->answerTotals.contains(QStringLiteral("B")));
        // Each unanswered vote sets the empty answer back to 0 before counting it.
        QCOMPARE(c.stack->responseTotals.value(QString()), 1u);
        QVERIFY(!c.stack->answerTotals.contains(QString()));
        const QMap<QString, unsigned> first{{"B", 2}, {"C", 1}, {"", 1}};
        QCOMPARE(c.process->answerCounts.value(1), first);
        QCOMPARE(c.process->answerDistributions.value(1), first);
        QCOMPARE(c.process->answerCounts.value(2), (QMap<QString, unsigned>{{"Paris", 3}, {"", 2}}));

        const QuestionRecord q1 = c.process->questions.value(1);
        QCOMPARE(q1.type, QStringLiteral("MC"));
        QCOMPARE(q1.correctAnswers, QStringLiteral("B"));
        QCOMPARE(q1.startTime, QStringLiteral("10:01:00"));
        QCOMPARE(q1.stopTime, QStringLiteral("10:01:30"));
        QCOMPARE(q1.uuid, QUuid(q1Uuid));
        QCOMPARE(q1.questionNumber, 1u);
        QCOMPARE(q1.precision, 16u);
        QVERIFY(!q1.anonymous && !q1.demographics);
        QCOMPARE(c.process->questions.value(2).precision, 12u);
        QVERIFY(c.process->questions.value(3).anonymous);
        QCOMPARE(c.process->questions.value(4).precision, 0u);

        struct Expected
        {
            unsigned question;
            QString key;
            QString finalAnswer;
            QString firstResponse;
        };
        const QList<Expected> records{{1, "11111111", "B", "A"},         {1, "1A2B3C4D5E6F", "B", "B"},
                                      {2, "22222222", "Paris", "Paris"}, {3, "11111111", "A", "A"},
                                      {3, "33333333", "A", "A"},         {4, cutLong, "0", "0"}};
        for (const Expected &e : records) {
            const QMap<QString, RemoteAnswerRecord> answers = c.process->remoteAnswers.value(e.question);
            QVERIFY2(answers.contains(e.key), qPrintable(QStringLiteral("%1 %2").arg(e.question).arg(e.key)));
            const RemoteAnswerRecord r = answers.value(e.key);
            QCOMPARE(r.remoteId, e.key);
            QCOMPARE(r.finalAnswer, e.finalAnswer);
            QCOMPARE(r.firstResponse, e.firstResponse);
            QCOMPARE(r.attempts, 2u);
            QCOMPARE(r.finalAnswerTime, 3.5f);
            QCOMPARE(r.firstResponseTime, 1.25f);
            QVERIFY(r.countedAnswer.isEmpty());
        }
        // Unanswered votes make no record.
        QVERIFY(!c.process->remoteAnswers.value(1).contains(QStringLiteral("22222222")));
        QVERIFY(!c.process->remoteAnswers.value(2).contains(QStringLiteral("11111111")));
    }
};

QTEST_MAIN(TestResumeSessionParser)
#include "tst_resumesessionparser.moc"
