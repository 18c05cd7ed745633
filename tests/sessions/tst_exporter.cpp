/*
 * Runs whole meetings through the vote stack, the stored results and the exporter, then checks the
 * session file, its live copy, the scores and the demographic store. Meeting ties these parts
 * together: poll votes on one question, stops it and stores it, and that store makes the exporter
 * write the file the tests read back. Results are compared with a masked reference file, with the
 * document ClsXml makes from the same meeting's log cells, and with the totals clsSession works
 * out from the file. Further tests cover damaged files, folders that refuse writes, and how long
 * replaced files stay open. The meetings are separate, but within one of them the order of
 * settings, loans, demographic state and polls decides what is written.
 */
#include "demographics/demographicssettings.h"
#include "domcompare.h"
#include "sessionfiles.h"
#include "sessions/clssession.h"
#include "sessions/clsxml.h"
#include "sessions/csvprocessingthread.h"
#include "sessions/demographicsrun.h"
#include "sessions/meetingfixture.h"
#include "sessions/sessionloans.h"
#include "sessions/votesessionstackexporter.h"
#include "support/demographicsfixture.h"
#include "support/filesizelimit.h"

#include <QtTest>

#include <unistd.h>

using Votes = QList<QPair<QString, QString>>; // (remote, answer), oldest first

namespace {

// The meeting's loans and demographic run, as the loan dialog and the
// toolbar leave them.
struct Records
{
    // The loan is filled in with the student id alone, the last of its four fields; the other
    // three stay empty. That id is what the tests expect to find in the lent-to attribute.
    void lend(const QString &remoteId, const QString &studentId)
    {
        loans.lend(remoteId, {QString(), QString(), QString(), studentId});
    }
    // The demographic question polled now; none when empty.
    void pollDemographic(const QString &seedId)
    {
        run.setQuestions({seedId});
        // The index counts from 1: with one question in the list, 1 makes it the current one and 0
        // means none is being polled. Call this before poll, because the export during the stop
        // looks at it.
        run.setIndex(seedId.isEmpty() ? 0 : 1);
    }
    // The exporter keeps the addresses of both records, so a change made here is seen by its next
    // export without being passed on.
    SessionLoans loans;
    DemographicsRun run;
};
struct Meeting : MeetingFixture
{
    // The exporter is given pointers to process, store and records, which therefore have to be
    // declared before it: members are built in declaration order and destroyed in reverse, so the
    // exporter comes last and goes first.
    Meeting()
        : process(stack.get()), store(settings.get()),
          exporter(stack.get(), &process, settings.get(), &store, &records.loans, &records.run)
    {
        // The session name is the stem of the files written, which is why the tests look for
        // L1309231102.xml and L1309231102.xraw.
        settings->setSessionName(QStringLiteral("L1309231102"));
        // With these defaults a correct answer to a lone question gives 2 + 0.5 + 1 = 3.5:
        // correct, any answer and participation. Requirement 4 asks for at least one answer, and
        // the session maximum is switched off.
        settings->setPerformanceCorrectChoice(2);
        settings->setPerformanceAnyChoice(0.5f);
        settings->setParticipationPoints(1);
        settings->setParticipationRequirement(4);
        settings->setSessionPoints(false);
        // The returned value tells the exporter whether to try again. Without onFailure it is
        // false, so a failed write is recorded once and given up. The handler captures this, so a
        // Meeting has to stay at the address where it was built.
        exporter.setWriteFailureHandler([this](const QString &path) {
            failures.append(path);
            return onFailure ? onFailure() : false;
        });
    }

    // Polls one question through the stack as the Controller does and
    // stores it as the stopped state does.
    unsigned poll(IVoteConstants::VoteMode mode, const Votes &votes, const QString &correct = QString(),
                  bool anonymous = false, unsigned precision = 0, unsigned demographic = 0)
    {
        // The returned id is the key of this question in process.remoteAnswers, and tests that
        // edit stored results later need it. A demographic number other than 0 also sets the flag
        // that marks the question as demographic.
        const unsigned id =
            stack->newVoteSessionWithPrecision(mode, anonymous, precision, demographic != 0, demographic);
        IVoteSession *session = stack->currentSession;
        // Votes are cast between Running and Stopping, while the question is open. The correct
        // answers are set after Finished but before storeData, so the first file written for this
        // question is already scored with them.
        session->setVoteStatus(IVoteSessionMutators::Running);
        for (const auto &v : votes)
            vote(session, v.first, v.second, mode);
        session->setVoteStatus(IVoteSessionMutators::Stopping);
        session->setVoteStatus(IVoteSessionMutators::Finished);
        // Several correct answers can be given with bars between them. Empty parts are skipped, so
        // the default empty string marks no answer as correct; an answer containing a bar cannot
        // be passed this way.
        for (const QString &answer : correct.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            session->setCorrectAnswer(answer);
        // The result is empty after a successful write, otherwise the path of the file that could
        // not be written.
        lastResult = process.storeData(QString());
        // The event loop turns between questions, as in the program: what
        // the stop queued for the next one runs before it.
        QCoreApplication::processEvents();
        return id;
    }

    QString dataPath(const QString &name) const
    {
        return coursePath + QStringLiteral("/SessionData/") + name;
    }

    // Every remote's total in the file against the session document's
    // total for it; false (with a message) on the first difference.
    bool scoresRoundTrip(const QString &name)
    {
        const QString path = dataPath(name);
        clsSession document(1, path, coursePath, name);
        if (!document.isValid())
            return false;
        const QDomDocument doc = [&] {
            QDomDocument d;
            d.setContent(readFile(path));
            return d;
        }();
        const QDomNodeList votes = doc.elementsByTagName(sessionfile::tagV);
        for (int i = 0; i < votes.size(); ++i) {
            const QDomElement v = votes.at(i).toElement();
            const double written = v.attribute(sessionfile::tagTscr).toDouble();
            const double scored = document.getStudentTotalScore(v.attribute(sessionfile::tagId));
            // Adding 1 to both sides is needed because qFuzzyCompare compares relative to the size
            // of the numbers and is of no use when one of them is 0, which is a normal total here.
            if (!qFuzzyCompare(1 + written, 1 + scored)) {
                qWarning() << v.attribute(sessionfile::tagId) << "file" << written << "document" << scored;
                return false;
            }
        }
        // A file without a single vote fails as well; otherwise an empty document would pass with
        // nothing compared.
        return votes.size() > 0;
    }

    // Maps each remote id, with its leading #, to its total as text. A remote has a vote element
    // under several questions, and a later one replaces the earlier, so the map shows the total of
    // its last element.
    QMap<QString, QString> totals(const QString &name)
    {
        QDomDocument d;
        d.setContent(readFile(dataPath(name)));
        QMap<QString, QString> out;
        const QDomNodeList votes = d.elementsByTagName(sessionfile::tagV);
        for (int i = 0; i < votes.size(); ++i)
            out.insert(votes.at(i).toElement().attribute(sessionfile::tagId),
                       votes.at(i).toElement().attribute(sessionfile::tagTscr));
        return out;
    }

    VoteSessionStackProcess process;
    DemographicsSettings store;
    Records records;
    // Declared after the three objects it points to; see the constructor before moving it.
    VoteSessionStackExporter exporter;
    // One path for each call of the write failure handler, so the length also tells how often a
    // write was reported as failed.
    QStringList failures;
    // Optional repair step, called when a write fails; returning true asks for another try. Left
    // empty, a failure is final for that export.
    std::function<bool()> onFailure;
    QString lastResult;
};

// The meeting's document as the log writer makes it from the scored log
// cells of the same meeting.
QByteArray logWriterText(Meeting &m)
{
    // The log is built from the meeting as it is now, so call this after the change under test and
    // after the export it is to be compared with.
    const VoteSessionStackExporter::Log log = m.exporter.buildLog();
    QDomDocument doc;
    QDomElement root = doc.createElement(sessionfile::tagSsn);
    ClsXml writer;
    writer.writeNamingConvention(doc);
    writer.formatRootNode(root, log.scoringCells, log.requirement, QString(),
                          m.process.stackUuid.toString(QUuid::WithoutBraces), m.process.selfPaced,
                          m.process.answerKeyFileName, QString());
    // No log path is passed above, so formatRootNode has no date to write, and from a path it
    // would take just six digits. The exporter's file carries all ten, so they are set here;
    // otherwise the two documents would differ in this attribute.
    root.setAttribute(sessionfile::tagCdts, QStringLiteral("1309231102"));
    doc.appendChild(root);
    writer.buildPollingAndVotes(doc, root, log.table);
    return ClsXml::fileText(doc);
}

// Masks the parts that differ between runs, so that two meetings with the same votes can be
// compared as text.
QString masked(const QByteArray &text)
{
    return maskedSessionDocument(text);
}

} // namespace

class TestExporter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // Multiple choice with a correct answer, numeric with a precision, an
    // anonymous short answer, a demographic question and a lent remote.
    void meetingMatchesGolden()
    {
        Meeting m;
        // A session maximum of 3 is switched on here, so the reference file also covers capped
        // totals.
        m.settings->setSessionPoints(true);
        m.settings->setPerformanceMaxPoints(3);
        QVERIFY(DemographicsFixture::select(
            m.store, DemographicsFixture::questions({QStringLiteral("Year of study")})));
        m.records.lend(QStringLiteral("33333333"), QStringLiteral("O'Neil, \"Jo\" Zoë"));
        const QString xmlName = QStringLiteral("L1309231102.xml");
        const QString xmlPath = m.dataPath(xmlName);
        const QString livePath = m.dataPath(QStringLiteral("L1309231102.xraw"));

        // The first stop creates both files. They are compared after the first two stops and again
        // at the end, so a copy that lagged one question behind would be noticed.
        m.poll(IVoteConstants::MC, {{"11111111", "B"}, {"22222222", "A"}, {"33333333", "B"}}, "B");
        QCOMPARE(m.lastResult, QString());
        QCOMPARE(readFile(livePath), readFile(xmlPath));
        m.poll(IVoteConstants::NU, {{"11111111", "3.19"}, {"22222222", "2.5"}}, "3.14", false, 2);
        QCOMPARE(readFile(livePath), readFile(xmlPath));
        m.poll(IVoteConstants::AN, {{"11111111", "Paris, France"}, {"22222222", "paris, france"}}, QString(),
               true);
        // Taken just before the demographic stop, whose votes include remote 44444444, not heard
        // from before. Any trace of that question or remote in the file would break the comparison
        // after it.
        const QByteArray beforeDemographic = readFile(xmlPath);

        // The demographic question goes to the store, not into the file.
        m.records.pollDemographic(QStringLiteral("seed1"));
        m.poll(IVoteConstants::MC, {{"11111111", "A"}, {"44444444", "B"}}, QString(), false, 0, 1);
        QCOMPARE(readFile(xmlPath), beforeDemographic);
        const QList<DemographicsResponse> stored = m.store.getResponses(QStringLiteral("seed1"));
        QMap<QString, QString> votes;
        for (const DemographicsResponse &r : stored)
            votes.insert(r.remoteId, r.vote);
        QCOMPARE(votes, (QMap<QString, QString>{{"11111111", "A"}, {"44444444", "B"}}));
        // The second response is the one looked at again after the renaming, so both checks speak
        // of the same record.
        QCOMPARE(stored.at(1).title, QStringLiteral("Year of study"));
        // Once per question: a second export while it is current stores
        // nothing (a second save would take the renamed title).
        QVERIFY(DemographicsFixture::select(m.store,
                                            DemographicsFixture::questions({QStringLiteral("Renamed")})));
        QCOMPARE(m.exporter.exportData(xml, false, QString()), QString());
        const QList<DemographicsResponse> again = m.store.getResponses(QStringLiteral("seed1"));
        QCOMPARE(again.size(), 2);
        QCOMPARE(again.at(1).title, QStringLiteral("Year of study"));
        // Ends the demographic question; the next poll is an ordinary one and its votes belong in
        // the file.
        m.records.pollDemographic(QString());

        m.poll(IVoteConstants::MC, {{"22222222", "C"}});
        const QByteArray text = readFile(xmlPath);
        QCOMPARE(readFile(livePath), text);
        QVERIFY(text.contains("\r\n"));
        QVERIFY(!text.contains("Demographics"));

        const QString golden = masked(readFile(sessionFixturePath(QStringLiteral("exporter-meeting.xml"))));
        QVERIFY(!golden.isEmpty());
        // The comparison below reports just an excerpt of long strings, so the whole masked text
        // is printed first. It can be held against the reference file to find the difference.
        if (masked(text) != golden)
            qWarning().noquote() << masked(text);
        QCOMPARE(masked(text), golden);
        QVERIFY(m.scoresRoundTrip(xmlName));

        // Closing the toolbar writes the same content once more.
        QCOMPARE(m.exporter.exportData(xml, true, QString()), QString());
        QCOMPARE(masked(readFile(xmlPath)), golden);
    }

    void scoringRules_data()
    {
        QTest::addColumn<unsigned>("requirement");
        // The cap row value also decides whether the maximum is switched on at all: the test
        // enables it for values above 0.
        QTest::addColumn<double>("cap"); // below 0: no session maximum
        QTest::addColumn<QString>("minrep");
        QTest::addColumn<QString>("first");  // #00000001's total
        QTest::addColumn<QString>("second"); // #00000002's total
        // Both remotes reach a minimum of 1. The first gets 2.5 for the correct answer, 0.5 and
        // 0.5 for the other two, plus 2 for participation: 5.5. The second gets 0.5 + 0.5 + 2 = 3.
        QTest::newRow("at least one") << 4u << -1.0 << "1"
                                      << "5.5"
                                      << "3";
        // All three questions are required. The second remote answered two, so it keeps its 1
        // point and gets no participation.
        QTest::newRow("100%") << 3u << -1.0 << "3"
                              << "5.5"
                              << "1";
        // Three quarters of three are 2.25 and the minimum is 2, so the figure is rounded down.
        // The second remote's two answers are just enough; rounding up would cost it the 2
        // participation points.
        QTest::newRow("75% of 3") << 1u << -1.0 << "2"
                                  << "5.5"
                                  << "3";
        // Half of three is 1.5, again rounded down, to 1.
        QTest::newRow("50% of 3") << 2u << -1.0 << "1"
                                  << "5.5"
                                  << "3";
        QTest::newRow("all but one") << 0u << -1.0 << "2"
                                     << "5.5"
                                     << "3";
        // The cap limits the answer points before participation is added: the first remote's 3.5
        // becomes 2, and 2 + 2 gives 4. A cap on the sum would give 2. The second remote's 1 lies
        // below the cap, so it stays at 3.
        QTest::newRow("cap before participation") << 4u << 2.0 << "1"
                                                  << "4"
                                                  << "3";
        // Both remotes are cut to 0.5. The first answered all three questions and gets 0.5 + 2 =
        // 2.5, the second answered two and stays at 0.5.
        QTest::newRow("cap without participation") << 3u << 0.5 << "3"
                                                   << "2.5"
                                                   << "0.5";
        // The first remote's 3.5 is cut to 2.5 and participation brings it to 4.5, so the total
        // may exceed the cap. The second stays at 1, neither capped nor given participation.
        QTest::newRow("total at the cap") << 3u << 2.5 << "3"
                                          << "4.5"
                                          << "1";
    }
    // Correct 2, any answer 0.5, participation 2. First remote: correct,
    // anonymous, answer to a question without correct answers (3.5, three
    // answers); second: wrong, anonymous (1, two answers).
    void scoringRules()
    {
        QFETCH(unsigned, requirement);
        QFETCH(double, cap);
        Meeting m;
        m.settings->setParticipationPoints(2);
        m.settings->setParticipationRequirement(requirement);
        m.settings->setSessionPoints(cap > 0);
        m.settings->setPerformanceMaxPoints(float(cap > 0 ? cap : 0));
        // The three polls give the three cases: a question with a correct answer, an anonymous one
        // that has a correct answer too, and one with none marked.
        m.poll(IVoteConstants::MC, {{"00000001", "A"}, {"00000002", "B"}}, "A");
        m.poll(IVoteConstants::MC, {{"00000001", "A"}, {"00000002", "A"}}, "A", true);
        m.poll(IVoteConstants::MC, {{"00000001", "C"}});
        const QString name = QStringLiteral("L1309231102.xml");
        QDomDocument doc;
        QVERIFY(doc.setContent(readFile(m.dataPath(name))));
        QTEST(doc.documentElement().attribute(sessionfile::tagMinrep), "minrep");
        const QMap<QString, QString> totals = m.totals(name);
        QTEST(totals.value(QStringLiteral("#00000001")), "first");
        QTEST(totals.value(QStringLiteral("#00000002")), "second");
        // The anonymous question's choices carry only the any-answer points.
        const QDomElement anonymous = doc.elementsByTagName(sessionfile::tagP).at(1).toElement();
        // Both remotes chose A, which is the marked answer, yet the value shows 0.50 and not 2.50:
        // in an anonymous question a correct choice earns no extra points.
        QCOMPARE(anonymous.attribute(QStringLiteral("resp_a")), QStringLiteral("2||0.50"));
        const QDomElement uncorrected = doc.elementsByTagName(sessionfile::tagP).at(2).toElement();
        QCOMPARE(uncorrected.attribute(QStringLiteral("resp_c")), QStringLiteral("1||0.50"));
        // A choice nobody made still carries its points, here 0.50, next to a count of 0.
        QCOMPARE(uncorrected.attribute(QStringLiteral("resp_a")), QStringLiteral("0||0.50"));
        QVERIFY(m.scoresRoundTrip(name));
    }

    // Whatever the minimum reply, a remote that answered no counted question
    // earns nothing.
    void noAnswerNoParticipation()
    {
        Meeting m;
        m.settings->setParticipationRequirement(0); // one question: minimum reply 0
        // The demographic question has to be selected in the settings and made current before it
        // is polled, so that its votes go to the store.
        QVERIFY(
            DemographicsFixture::select(m.store, DemographicsFixture::questions({QStringLiteral("Age")})));
        m.records.pollDemographic(QStringLiteral("seed1"));
        // Remote 00000003 votes in this question and in no other. It becomes known to the meeting
        // without having answered anything that is scored.
        m.poll(IVoteConstants::MC, {{"00000003", "A"}}, QString(), false, 0, 1);
        m.records.pollDemographic(QString());
        m.poll(IVoteConstants::MC, {{"00000001", "B"}}, "B");
        const QString name = QStringLiteral("L1309231102.xml");
        QDomDocument doc;
        QVERIFY(doc.setContent(readFile(m.dataPath(name))));
        QCOMPARE(doc.documentElement().attribute(sessionfile::tagMinrep), QStringLiteral("0"));
        QCOMPARE(doc.elementsByTagName(sessionfile::tagP).size(), 1);
        // The demographic question takes no number: the question polled second is the first in the
        // file.
        QCOMPARE(doc.elementsByTagName(sessionfile::tagP).at(0).toElement().attribute(sessionfile::tagIdx),
                 QStringLiteral("1"));
        const QMap<QString, QString> totals = m.totals(name);
        // Correct answer 2, any answer 0.5 and participation 1.
        QCOMPARE(totals.value(QStringLiteral("#00000001")), QStringLiteral("3.5"));
        // With a minimum reply of 0, a plain comparison of 0 answers with 0 would grant the
        // participation point and give 1. The total has to be 0.
        QCOMPARE(totals.value(QStringLiteral("#00000003")), QStringLiteral("0"));
        QVERIFY(m.scoresRoundTrip(name));
    }

    void typedAnswersWrittenExactly_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("comma") << "Smith, John";
        QTest::newRow("quotes") << "say \"cheese\"";
        QTest::newRow("both") << "\"a\",\"b\"";
        QTest::newRow("non-ASCII") << "Zoë, 東京";
        QTest::newRow("markup") << "<b>&amp;</b>";
        // In the log text a row of counts starts with the word Response and then the answer. This
        // answer begins with that same word, so the label must be taken off once and not wherever
        // it occurs.
        QTest::newRow("the label's word") << "Response time";
    }
    void typedAnswersWrittenExactly()
    {
        QFETCH(QString, answer);
        Meeting m;
        // The same text is used as student id, vote and correct answer, so each attribute and each
        // kind of log cell has to carry it unchanged. None of the rows contains a bar, at which
        // poll would split the correct answer.
        m.records.lend(QStringLiteral("00000001"), answer);
        m.poll(IVoteConstants::AN, {{"00000001", answer}}, answer);
        QDomDocument doc;
        QVERIFY(doc.setContent(readFile(m.dataPath(QStringLiteral("L1309231102.xml")))));
        const QDomElement v = doc.elementsByTagName(sessionfile::tagV).at(0).toElement();
        QCOMPARE(v.attribute(sessionfile::tagAns), answer);
        QCOMPARE(v.attribute(sessionfile::tagFans), answer);
        QCOMPARE(v.attribute(sessionfile::tagLto), answer);
        QCOMPARE(v.attribute(sessionfile::tagTscr), QStringLiteral("3.5"));
        const QDomElement response = doc.elementsByTagName(sessionfile::tagRespR).at(0).toElement();
        QCOMPARE(response.attribute(sessionfile::tagRespS), answer);
        // One vote, worth 2 for the correct answer plus 0.5 for any answer. Participation belongs
        // to the remote's total above and not to the response.
        QCOMPARE(response.attribute(sessionfile::tagRespCP), QStringLiteral("1||2.50"));

        // The log text of the CSV kind reads back to the same cells.
        const QString csvName = QStringLiteral("L1309231102.csv");
        QCOMPARE(m.exporter.exportData(csv, false, QString()), QString());
        QCOMPARE(readFile(m.dataPath(QStringLiteral("L1309231102.raw"))), readFile(m.dataPath(csvName)));
        // The converter leaves an existing XML file alone and still reports success. Without this
        // removal the checks below would read the exporter's own file and say nothing about the
        // log.
        QVERIFY(QFile::remove(m.dataPath(QStringLiteral("L1309231102.xml"))));
        CsvProcessingThread converter;
        QVERIFY(converter.convertCsvToXml(m.dataPath(csvName)));
        QDomDocument converted;
        QVERIFY(converted.setContent(readFile(m.dataPath(QStringLiteral("L1309231102.xml")))));
        const QDomElement cv = converted.elementsByTagName(sessionfile::tagV).at(0).toElement();
        QCOMPARE(cv.attribute(sessionfile::tagAns), answer);
        QCOMPARE(cv.attribute(sessionfile::tagLto), answer);
        QCOMPARE(converted.elementsByTagName(sessionfile::tagRespR)
                     .at(0)
                     .toElement()
                     .attribute(sessionfile::tagRespS),
                 answer);
    }

    // Characters XML 1.0 cannot hold would leave a file no reader takes:
    // they are left out, the rest of the answer kept.
    void answersWithControlCharactersStayReadable_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        // The literal is split after \x01 because a hex escape takes as many hex digits as follow:
        // written in one piece, the b would become part of the escape. The row with the vertical
        // tab is split for the same reason.
        QTest::newRow("start of heading") << QStringLiteral("a\x01"
                                                            "b")
                                          << QStringLiteral("ab");
        // Just the two control characters go. The visible rest of the escape sequence, [1m, is
        // ordinary text and stays.
        QTest::newRow("escape and unit separator")
            << QStringLiteral("\x1b[1m\x1fx") << QStringLiteral("[1mx");
        // The markup characters have to come back after parsing. U+007F stays as well, since XML
        // 1.0 allows it; the excluded control characters are those below U+0020 other than tab,
        // line feed and carriage return.
        QTest::newRow("with markup") << QStringLiteral("<\x02&\x7f") << QStringLiteral("<&\x7f");
        // U+FFFE and U+FFFF lie outside the characters XML 1.0 allows, although a QString can hold
        // them.
        QTest::newRow("non-characters")
            << QString(QChar(0xfffe)) + QStringLiteral("y") + QChar(0xffff) << QStringLiteral("y");
        QTest::newRow("tab kept") << QStringLiteral("a\tb\x0b"
                                                    "c")
                                  << QStringLiteral("a\tbc");
    }
    void answersWithControlCharactersStayReadable()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        Meeting m;
        m.poll(IVoteConstants::AN, {{"00000001", answer}}, answer);
        QDomDocument doc;
        QString error;
        // Parsing is the main check: a forbidden character left in the file makes setContent fail,
        // and the parser's message is then shown.
        QVERIFY2(doc.setContent(readFile(m.dataPath(QStringLiteral("L1309231102.xml"))), &error),
                 qPrintable(error));
        const QDomElement v = doc.elementsByTagName(sessionfile::tagV).at(0).toElement();
        QCOMPARE(v.attribute(sessionfile::tagAns), written);
        QCOMPARE(v.attribute(sessionfile::tagFans), written);
        QCOMPARE(
            doc.elementsByTagName(sessionfile::tagRespR).at(0).toElement().attribute(sessionfile::tagRespS),
            written);
    }

    // The file of every stop is the document the log writer makes of the
    // same meeting, whatever changed since the last stop; only the questions
    // whose text changed are formatted again.
    void fileFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        // The number of questions formatted again in the last export. It guards the saving, while
        // the document comparison guards the result; a change may leave the count at 0 and still
        // alter the root or the totals.
        QTest::addColumn<int>("rebuilt");
        QTest::newRow("nothing") << "nothing" << 0;
        QTest::newRow("next question") << "stop" << 1;
        // Two remotes not seen before vote in a new question. The 1 is that question; the three
        // older ones are not formatted again because of them.
        QTest::newRow("new remote") << "new remote" << 1;
        // One that sorts between known remotes, while a known one is silent.
        QTest::newRow("new remote between") << "remote between" << 1;
        QTest::newRow("correct answer marked") << "correct" << 1;
        QTest::newRow("precision") << "precision" << 1;
        // The name of the borrower changes in the file, yet no question is formatted again for it.
        QTest::newRow("remote lent") << "loan" << 0;
        // The points of a correct answer enter the text of all three questions, so all three are
        // formatted again. The requirement and cap in the next row touch the root and the totals.
        QTest::newRow("answer points") << "points" << 3;
        QTest::newRow("requirement and cap") << "requirement" << 0;
        QTest::newRow("answers edited") << "answers" << 1;
        // White space at an answer's ends, and times past the plain range.
        QTest::newRow("padded answer, long times") << "padded" << 1;
        // Remotes that only a stored question lists, not the stack.
        QTest::newRow("remote of a question only") << "question remote" << 1;
        QTest::newRow("remote of a question only gone") << "question remote gone" << 1;
        QTest::newRow("last question dropped with its remote") << "drop last" << 0;
    }
    void fileFollowsEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(int, rebuilt);
        Meeting m;
        m.settings->setParticipationRequirement(3);
        m.records.lend(QStringLiteral("22222222"), QStringLiteral("O'Neil, \"Jo\" Zoë"));
        const unsigned first =
            m.poll(IVoteConstants::MC, {{"11111111", "B"}, {"22222222", "A"}, {"33333333", "B"}}, "B");
        const unsigned second =
            m.poll(IVoteConstants::NU, {{"11111111", "3.139"}, {"22222222", "2.5"}, {"33333333", "3.2"}},
                   "3.14", false, 3);
        // Remote 22222222 votes twice, so its first response differs from its final answer. The
        // other answers bring markup characters and the word that starts a response row.
        const unsigned third = m.poll(IVoteConstants::AN,
                                      {{"11111111", "a & b <c>"},
                                       {"22222222", "say \"cheese\""},
                                       {"33333333", "Response time"},
                                       {"22222222", "Zoë, 東京"}},
                                      "Response time");
        QCOMPARE(m.lastResult, QString());

        if (change == QLatin1String("stop")) {
            m.poll(IVoteConstants::MC, {{"11111111", "C"}, {"33333333", "C"}}, QString(), true);
        } else if (change == QLatin1String("new remote")) {
            m.poll(IVoteConstants::MC, {{"00000009", "D"}, {"44444444", "E"}}, "E");
        } else if (change == QLatin1String("remote between")) {
            m.poll(IVoteConstants::MC, {{"11111111", "A"}, {"22222223", "B"}, {"33333333", "C"}}, "C");
        } else if (change == QLatin1String("correct")) {
            // A second correct answer is added to the first question after it was stored, which
            // also changes the scores of the remotes that chose A.
            m.process.addCorrectAnswer(first, QStringLiteral("A"));
        } else if (change == QLatin1String("precision")) {
            // The numeric question was polled with a precision of 3; its stored precision becomes
            // 1.
            m.process.updateStoredData(1, second);
        } else if (change == QLatin1String("loan")) {
            m.records.lend(QStringLiteral("33333333"), QStringLiteral("<Ann & Bo>"));
        } else if (change == QLatin1String("points")) {
            m.settings->setPerformanceCorrectChoice(3.25f);
        } else if (change == QLatin1String("requirement")) {
            m.settings->setParticipationRequirement(4);
            m.settings->setSessionPoints(true);
            m.settings->setPerformanceMaxPoints(2);
        } else if (change == QLatin1String("answers")) {
            // The stored record is edited directly, past the stack, so the exporter has to notice
            // the difference in the data without being told.
            m.process.remoteAnswers[first][QStringLiteral("33333333")].finalAnswer = QStringLiteral("D");
        } else if (change == QLatin1String("padded")) {
            RemoteAnswerRecord &record = m.process.remoteAnswers[third][QStringLiteral("11111111")];
            record.finalAnswer = QStringLiteral("  a & b <c>\t");
            record.firstResponse = QStringLiteral(" x ");
            // The value has a fraction that a float holds exactly, and the next one, 2.5e9, is
            // beyond a signed 32-bit integer. Formatting that goes through an int or drops digits
            // would differ from the log writer here.
            record.finalAnswerTime = 1234567.875f;
            record.firstResponseTime = 2.5e9f;
        } else if (change.startsWith(QLatin1String("question remote")) ||
                   change == QLatin1String("drop last")) {
            // The remote is added to the last question when that question is to be dropped, and to
            // the first one otherwise.
            const unsigned key = change == QLatin1String("drop last") ? third : first;
            RemoteAnswerRecord record;
            record.remoteId = QStringLiteral("55555555");
            record.finalAnswer = record.countedAnswer = record.firstResponse = QStringLiteral("A");
            record.attempts = 1;
            m.process.remoteAnswers[key].insert(record.remoteId, record);
            // For the two cases of removal, the file is first written with the extra remote and
            // checked to contain it. The export counted below then sees the removal alone, and
            // nothing of the addition.
            if (change != QLatin1String("question remote")) {
                QCOMPARE(m.exporter.exportData(xml, false, QString()), QString());
                QVERIFY(readFile(m.dataPath(QStringLiteral("L1309231102.xml"))).contains("#55555555"));
                if (change == QLatin1String("drop last"))
                    m.process.questionOrder.removeOne(third);
                else
                    m.process.remoteAnswers[key].remove(record.remoteId);
            }
        }
        // In these three cases poll has already written the file. Another export would find
        // nothing changed and set the count back to 0, so it is left out.
        if (change != QLatin1String("stop") && change != QLatin1String("new remote") &&
            change != QLatin1String("remote between"))
            QCOMPARE(m.exporter.exportData(xml, false, QString()), QString());
        QCOMPARE(m.exporter.fileWriter().rebuiltQuestions(), rebuilt);

        const QByteArray text = readFile(m.dataPath(QStringLiteral("L1309231102.xml")));
        QCOMPARE(readFile(m.dataPath(QStringLiteral("L1309231102.xraw"))), text);
        // Built independently through ClsXml from the same state, this catches a question text
        // that was kept although it should have been formatted again.
        const QByteArray reference = logWriterText(m);
        QCOMPARE(canonicalDocument(text), canonicalDocument(reference));
        QCOMPARE(commentsOf(text), commentsOf(reference));
        QVERIFY(m.scoresRoundTrip(QStringLiteral("L1309231102.xml")));
    }

    // The live copy is the fallback for a session file damaged where it
    // lies: that damage leaves the copy's bytes, and the next stop writes
    // both whole again.
    void liveCopyOutlivesDamageToTheFile()
    {
        Meeting m;
        const QString xmlPath = m.dataPath(QStringLiteral("L1309231102.xml"));
        const QString livePath = m.dataPath(QStringLiteral("L1309231102.xraw"));
        m.poll(IVoteConstants::MC, {{"11111111", "B"}, {"22222222", "A"}}, "B");
        QCOMPARE(m.lastResult, QString());
        const QByteArray written = readFile(xmlPath);
        QVERIFY(written.contains("#22222222"));
        {
            // The file is changed in place: 64 zero bytes in the middle, then cut off right after
            // them. Had both names shared one file, the copy would now be broken too. The scope
            // closes the file before it is read.
            QFile file(xmlPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(written.size() / 2));
            QVERIFY(file.write(QByteArray(64, '\0')) == 64);
            QVERIFY(file.resize(written.size() / 2 + 64));
        }
        // Makes sure the damage reached the disk; without it the check on the copy would prove
        // nothing.
        QVERIFY(readFile(xmlPath) != written);
        QCOMPARE(readFile(livePath), written);
        QDomDocument doc;
        QVERIFY(doc.setContent(readFile(livePath)));

        m.poll(IVoteConstants::MC, {{"11111111", "C"}}, "C");
        QCOMPARE(m.lastResult, QString());
        const QByteArray text = readFile(xmlPath);
        QCOMPARE(readFile(livePath), text);
        QVERIFY(doc.setContent(text));
        // Both questions are there, so the new file comes from the meeting in memory and not from
        // the damaged one on disk.
        QCOMPARE(doc.elementsByTagName(sessionfile::tagP).size(), 2);
    }

    // The generation a stop replaces is let go once the event loop is
    // idle: it is not held for the rest of the meeting.
    void replacedGenerationIsLetGoWhenIdle()
    {
        // Linux lists the open descriptors of the process here as links. Other systems may have no
        // such folder, and then the test is skipped.
        QDir fds(QStringLiteral("/proc/self/fd"));
        if (!fds.exists())
            QSKIP("no /proc/self/fd to see open files");
        Meeting m;
        // Counts the open files that are a replaced live copy. When a file was replaced or removed
        // but is still open, the link of its descriptor ends in " (deleted)".
        auto heldReplaced = [&fds] {
            int held = 0;
            for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                char target[4096];
                // readlink adds no terminating zero and returns -1 on failure, for example for the
                // descriptor the listing itself used and has closed. The length is therefore
                // passed on explicitly, and a failure gives an empty name that matches nothing.
                const ssize_t size =
                    ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
                const QByteArray name(target, size > 0 ? int(size) : 0);
                if (name.contains("L1309231102.xraw") && name.endsWith(" (deleted)"))
                    ++held;
            }
            return held;
        };
        m.poll(IVoteConstants::MC, {{"11111111", "B"}, {"22222222", "A"}}, "B");
        QCOMPARE(heldReplaced(), 0);
        // This stop replaces the first generation, but poll lets the event loop turn before it
        // returns, so the old file is already closed when it is counted.
        m.poll(IVoteConstants::MC, {{"11111111", "C"}}, "C");
        QCOMPARE(m.lastResult, QString());
        QCOMPARE(heldReplaced(), 0);
        // A rewrite with no idle turn after it yet.
        QCOMPARE(m.exporter.exportData(xml, false, QString()), QString());
        QCOMPARE(heldReplaced(), 1);
        QTRY_COMPARE(heldReplaced(), 0);
        const QByteArray text = readFile(m.dataPath(QStringLiteral("L1309231102.xml")));
        QCOMPARE(readFile(m.dataPath(QStringLiteral("L1309231102.xraw"))), text);
        QDomDocument doc;
        QVERIFY(doc.setContent(text));
        QCOMPARE(doc.elementsByTagName(sessionfile::tagP).size(), 2);
    }

    // A second meeting in the same minute never takes over another
    // meeting's file, deleted or not.
    void stemIsUnique()
    {
        Meeting m;
        // The id inside the file is what marks it as another meeting's; the name would fit this
        // one.
        const QByteArray other = "<ssn suuid=\"00000000-0000-0000-0000-000000000001\"/>";
        writeFile(m.dataPath(QStringLiteral("L1309231102.xml")), other);
        // The leading x is how a deleted session file is named. It blocks the stem with _2 just as
        // the plain file blocks the one without a number, so the first free stem ends in _3.
        writeFile(m.dataPath(QStringLiteral("xL1309231102_2.xml")), other);
        QCOMPARE(m.exporter.openClassSession(), QStringLiteral("L1309231102_3"));
        m.poll(IVoteConstants::MC, {{"00000001", "A"}});
        QCOMPARE(readFile(m.dataPath(QStringLiteral("L1309231102.xml"))), other);
        QDomDocument doc;
        QVERIFY(doc.setContent(readFile(m.dataPath(QStringLiteral("L1309231102_3.xml")))));
        // The date keeps the plain session name's digits; the number added to the stem does not
        // appear in it.
        QCOMPARE(doc.documentElement().attribute(sessionfile::tagCdts), QStringLiteral("1309231102"));
        // Its own file (same meeting) keeps the stem.
        QCOMPARE(m.exporter.openClassSession(), QStringLiteral("L1309231102_3"));
    }

    // An unwritable folder is reported, the meeting stays in memory, and a
    // retry after the cause is gone writes the file.
    void failedWriteIsReported()
    {
        Meeting m;
        const QString folder = m.coursePath + QStringLiteral("/SessionData");
        // The folder is removed and a plain file put in its place, so no file can be created below
        // that path.
        QVERIFY(QDir(folder).removeRecursively());
        writeFile(folder, "not a folder"); // refuses even root
        m.poll(IVoteConstants::MC, {{"00000001", "A"}});
        QCOMPARE(m.lastResult, folder + QStringLiteral("/L1309231102.xml"));
        // One entry means the handler was asked once and, answering false, was not asked again.
        QCOMPARE(m.failures, QStringList{m.lastResult});
        // The question is kept in spite of the failed write, which the retry further down depends
        // on.
        QCOMPARE(m.process.questionCount, 1u);

        // Takes the obstacle away from inside the handler. The true returned by mkpath asks for
        // another try, and this time the folder is there.
        m.onFailure = [&] {
            QFile::remove(folder);
            return QDir().mkpath(folder);
        };
        m.poll(IVoteConstants::MC, {{"00000001", "B"}, {"00000002", "C"}});
        QCOMPARE(m.lastResult, QString());
        // The second failure is the one that led to the repair; the retry itself added none.
        QCOMPARE(m.failures.size(), 2);
        QDomDocument doc;
        QVERIFY(doc.setContent(readFile(folder + QStringLiteral("/L1309231102.xml"))));
        // The question whose own write had failed is in the file too, because an export writes the
        // whole meeting and not just the newest question.
        QCOMPARE(doc.elementsByTagName(sessionfile::tagP).size(), 2);

        // A write cut short (a file-size limit stands in for a full disk) is
        // a failure, and the complete file of the previous stop stays.
        const QByteArray complete = readFile(folder + QStringLiteral("/L1309231102.xml"));
        FileSizeLimit limit(512);
        QVERIFY(limit.isSet());
        // Without the handler's repair step the failure is final, and the exporter does not try
        // again under the same limit.
        m.onFailure = nullptr;
        m.poll(IVoteConstants::MC, {{"00000003", "E"}});
        // Lifted before the checks, so that the export further down can write the whole file
        // again.
        limit.lift();
        QCOMPARE(m.lastResult, folder + QStringLiteral("/L1309231102.xml"));
        QCOMPARE(readFile(folder + QStringLiteral("/L1309231102.xml")), complete);
        // Just the two finished files may be listed; a half-written temporary file with a visible
        // name would show up here.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("L1309231102.xml"), QStringLiteral("L1309231102.xraw")}));
        // The question whose write was cut short is still in memory, so a plain export is enough
        // to bring the file up to three questions.
        QCOMPARE(m.exporter.exportData(xml, false, QString()), QString());
        QVERIFY(doc.setContent(readFile(folder + QStringLiteral("/L1309231102.xml"))));
        QCOMPARE(doc.elementsByTagName(sessionfile::tagP).size(), 3);

        // A live copy that cannot be written only warns.
        QVERIFY(QFile::remove(folder + QStringLiteral("/L1309231102.xraw")));
        // The folder in the place of the live copy is not empty, so it can be neither overwritten
        // by a file nor removed as an empty folder.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/L1309231102.xraw/blocked")));
        m.poll(IVoteConstants::MC, {{"00000001", "D"}});
        QCOMPARE(m.lastResult, QString());
        QVERIFY(doc.setContent(readFile(folder + QStringLiteral("/L1309231102.xml"))));
        QCOMPARE(doc.elementsByTagName(sessionfile::tagP).size(), 4);
    }
};

// The application object made here is what lets processEvents in poll and QTRY_COMPARE run the
// event loop. As in the other test program, the moc output is included at the end for the class
// defined in this source file.
QTEST_MAIN(TestExporter)
#include "tst_exporter.moc"
