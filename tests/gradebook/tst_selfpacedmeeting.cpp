// A keyed self-paced meeting run through the Controller and the polling
// states on a test vote source, with the real session exporter and the
// self-paced results window: the session file's scores, a fresh session
// document, the gradebook's table and the results window all score each
// answer against the answer key, and none counts "BLANK" for a BLANK row.

#include "demographics/answerkeyfile.h"
#include "demographics/demographicssettings.h"
#include "demographics/spp/sppprogress.h"
#include "demographics/spp/sppprogresswindow.h"
#include "gradebook/gradebookwindow.h"
#include "polling/questionrunrig.h"
#include "sessions/clssession.h"
#include "sessions/clsxml.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct Answer
{
    const char *remote;
    int question;
    const char *answer;
};

// Two accepted answers, a number, a row without a correct answer, a letter.
const QList<KeyRow> key = {{1, QStringLiteral("A,B"), 2},
                           {2, QStringLiteral("3.14"), 3},
                           {3, QStringLiteral("BLANK"), 1},
                           {4, QStringLiteral("C"), 1.5}};

// In the order the remotes key them; 22222222 changes its mind on the last
// question, 33333333 answers only two.
const QList<Answer> answers = {
    {"11111111", 1, "B"}, {"11111111", 2, "3.14"}, {"11111111", 3, "BLANK"}, {"11111111", 4, "C"},
    {"22222222", 1, "A"}, {"22222222", 2, "3.15"}, {"22222222", 3, "BLANK"}, {"22222222", 4, "C"},
    {"22222222", 4, "D"}, {"33333333", 1, "C"},    {"33333333", 4, "C"},
};

struct SelfPacedRig : QuestionRunRig
{
    SelfPacedRig()
        : QuestionRunRig(true,
                         [](QuestionRunRig &rig) {
                             auto *model = new SppProgress;
                             auto *window =
                                 new SppProgressWindow(model, rig.controller.get(), rig.stack.get(),
                                                       &rig.events, rig.settings.get(), rig.toolbar.get());
                             model->setParent(window);
                             return window;
                         }),
          store(settings.get())
    {
        settings->setSessionName(QStringLiteral("L1309231102"));
        settings->setSelfPacedProgressAlertShow(false);
        settings->setPerformanceCorrectChoice(9); // the key's points hold instead
        settings->setPerformanceAnyChoice(0);
        settings->setParticipationPoints(1);
        settings->setParticipationRequirement(1); // 75 %: 3 of the 4 questions
        settings->setSessionPoints(false);
        sessionExporter->setDemographics(&store);
        sessionExporter->setWriteFailureHandler([this](const QString &path) {
            failures << path;
            return false;
        });
    }

    SppProgress *results() { return static_cast<SppProgress *>(sppWindow->progress()); }

    DemographicsSettings store;
    QStringList failures;
};

// Each remote's points: the key row's for an accepted answer, nothing for
// any other (BLANK to a BLANK row included); participation for three
// answered questions.
const QMap<QString, QStringList> expectedScores = {
    {"#11111111", {"2.00", "3.00", "0.00", "1.50"}},
    {"#22222222", {"2.00", "0.00", "0.00", "0.00"}},
    {"#33333333", {"0.00", "", "", "1.50"}},
};
const QMap<QString, double> expectedTotals = {
    {"#11111111", 6.5 + 1}, {"#22222222", 2 + 1}, {"#33333333", 1.5}};
// The results window: correct answers of the four, and questions answered.
const QMap<QString, QPair<QString, QString>> expectedResults = {
    {"#11111111", {"75%", "100%"}}, {"#22222222", {"25%", "100%"}}, {"#33333333", {"25%", "50%"}}};

QString gradebookCell(const GradebookWindow &window, const QString &name, int column)
{
    const QStandardItemModel *model = window.tableModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->item(r, 0) && model->item(r, 0)->text() == name)
            return model->item(r, column) ? model->item(r, column)->text() : QString();
    }
    return QStringLiteral("<no row %1>").arg(name);
}

} // namespace

class TestSelfPacedMeeting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // Starts a self-paced session of the key as the start window does and
    // keys the answers on the remotes.
    static void runMeeting(SelfPacedRig &rig, const QList<KeyRow> &rows, const QList<Answer> &keyed)
    {
        const QString keyPath = rig.coursePath + QStringLiteral("/answerkey.sqlite");
        QVERIFY(writeKey(keyPath, rows));
        QVERIFY(rig.start());
        QVERIFY(rig.openClassSession());
        // As the start window starts a self-paced session.
        rig.controller->incrementSppCounter();
        rig.controller->setSppParameters(rows.size(), 0, keyPath, 0);
        rig.parameters->questionType = IVoteConstants::AN_QUIZ;
        QVERIFY(rig.startQuestion());
        IVoteSession *quiz = rig.stack->currentSession;
        QVERIFY(quiz);
        QCOMPARE(quiz->getVoteMode(), IVoteConstants::AN_QUIZ);
        QVERIFY(rig.results()->hasAnswerKey());
        QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
        for (const Answer &a : keyed)
            MeetingFixture::vote(quiz, a.remote, a.answer, IVoteConstants::AN_QUIZ, quiz->getQuizID(),
                                 a.question);
    }

    // Stopped from the toolbar: the prompt, then the run is stored and the
    // toolbar closes itself.
    static void stopMeeting(SelfPacedRig &rig, QString &path)
    {
        rig.actions.actions[0]->trigger();
        QVERIFY(rig.polling->endSessionBox()->isVisible());
        QSignalSpy closed(rig.startWindow, &QState::entered);
        rig.polling->endSessionBox()->button(QMessageBox::Yes)->click();
        QVERIFY(closed.count() > 0 || closed.wait(10000));
        path = rig.coursePath + QStringLiteral("/SessionData/L1309231102.xml");
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(rig.failures.isEmpty());
    }

    void keyedRunScoresAlikeEverywhere()
    {
        SelfPacedRig rig;
        const QString keyPath = rig.coursePath + QStringLiteral("/answerkey.sqlite");
        // One remote belongs to a roster student; the others show as remotes.
        writeFile(rig.coursePath + QStringLiteral("/roster.txt"),
                  "! Lastname, Firstname, StudentID\r\nDoe, Ann, AD01\r\n");
        writeFile(rig.coursePath + QStringLiteral("/SessionData/RemoteID.csv"), "\"#11111111\",\"AD01\"\n");
        runMeeting(rig, key, answers);
        if (QTest::currentTestFailed())
            return;
        IVoteSession *quiz = rig.stack->currentSession;
        int accepted = 0;
        for (const auto &byRemote : quiz->getAcceptedVotesByQuestion())
            accepted += byRemote.size();
        QCOMPARE(accepted, 10); // one per remote and question

        // The results window, live.
        QStandardItemModel *table = rig.results()->table();
        QTRY_COMPARE(table->rowCount(), expectedResults.size());
        QTRY_COMPARE(table->item(1, 3)->text(), QStringLiteral("100%"));
        for (int r = 0; r < table->rowCount(); ++r) {
            const QString remote = table->item(r, 0)->text();
            const QString id = remote.startsWith(QLatin1Char('#')) ? remote : QStringLiteral("#11111111");
            QCOMPARE(table->item(r, 2)->text(), expectedResults.value(id).first);
            QCOMPARE(table->item(r, 3)->text(), expectedResults.value(id).second);
        }

        QString path;
        stopMeeting(rig, path);
        if (QTest::currentTestFailed())
            return;
        const QString name = QFileInfo(path).fileName();

        // The file: each answer's score and each remote's total by the key.
        QDomDocument doc;
        QVERIFY(doc.setContent(readFile(path)));
        QCOMPARE(doc.documentElement().attribute(sessionfile::tagSpp), QStringLiteral("true"));
        QCOMPARE(doc.documentElement().attribute(sessionfile::tagAkfile), keyPath);
        const QDomNodeList questions = doc.elementsByTagName(sessionfile::tagP);
        QCOMPARE(questions.size(), key.size());
        QCOMPARE(questions.at(0).toElement().attribute(sessionfile::tagCans), QStringLiteral("A|B"));
        QCOMPARE(questions.at(1).toElement().attribute(sessionfile::tagCans), QStringLiteral("3.14"));
        // The BLANK row keeps its points: no answer earns them.
        QCOMPARE(questions.at(2).toElement().attribute(sessionfile::tagCans), QStringLiteral("BLANK"));
        QCOMPARE(questions.at(2).toElement().attribute(sessionfile::tagAnspt), QStringLiteral("1.00"));
        QMap<QString, QStringList> scores;
        QMap<QString, double> totals;
        const QDomNodeList votes = doc.elementsByTagName(sessionfile::tagV);
        for (int i = 0; i < votes.size(); ++i) {
            const QDomElement v = votes.at(i).toElement();
            scores[v.attribute(sessionfile::tagId)] << v.attribute(sessionfile::tagScr);
            totals.insert(v.attribute(sessionfile::tagId), v.attribute(sessionfile::tagTscr).toDouble());
        }
        QCOMPARE(scores, expectedScores);
        QCOMPARE(totals, expectedTotals);

        // A fresh read of the file scores the same.
        clsSession document(1, path, rig.coursePath, name);
        QVERIFY(document.isValid());
        for (auto it = expectedTotals.cbegin(); it != expectedTotals.cend(); ++it)
            QCOMPARE(document.getStudentTotalScore(it.key()), it.value());
        QCOMPARE(document.getNumberOfStudents(), expectedTotals.size());
        QCOMPARE(document.getTotalPointsPossible(), 2 + 3 + 1 + 1.5 + 1);

        // And so does the gradebook's table (session column 5).
        GradebookWindow gradebook(nullptr, nullptr, nullptr, rig.settings.get(), nullptr, {}, nullptr,
                                  nullptr, nullptr, nullptr, rig.variables.get(), nullptr);
        QVERIFY(gradebook.loadTableData(true));
        const auto points = [](double value) { return QLocale().toString(value, 'f', 2); };
        QCOMPARE(gradebookCell(gradebook, QStringLiteral("Doe, Ann"), 5), points(7.5));
        QCOMPARE(gradebookCell(gradebook, QStringLiteral("22222222"), 5), points(3));
        QCOMPARE(gradebookCell(gradebook, QStringLiteral("33333333"), 5), points(1.5));
        QCOMPARE(gradebookCell(gradebook, QStringLiteral("Possible Points"), 5), points(8.5));
    }

    // Four questions of a point each, one BLANK: every other answer right is
    // 75 % in the results window, and in the gradebook of 4.00 possible.
    void blankRowCountsTowardPossiblePoints()
    {
        SelfPacedRig rig;
        rig.settings->setParticipationPoints(0);
        const QList<KeyRow> rows = {{1, QStringLiteral("A"), 1},
                                    {2, QStringLiteral("B"), 1},
                                    {3, QStringLiteral("blank"), 1},
                                    {4, QStringLiteral("D"), 1}};
        runMeeting(
            rig, rows,
            {{"44444444", 1, "A"}, {"44444444", 2, "B"}, {"44444444", 3, "BLANK"}, {"44444444", 4, "D"}});
        if (QTest::currentTestFailed())
            return;
        QStandardItemModel *table = rig.results()->table();
        QTRY_COMPARE(table->rowCount(), 1);
        QTRY_COMPARE(table->item(0, 3)->text(), QStringLiteral("100%"));
        const QString windowScore = table->item(0, 2)->text();
        QCOMPARE(windowScore, QStringLiteral("75%"));
        QString path;
        stopMeeting(rig, path);
        if (QTest::currentTestFailed())
            return;

        GradebookWindow gradebook(nullptr, nullptr, nullptr, rig.settings.get(), nullptr, {}, nullptr,
                                  nullptr, nullptr, nullptr, rig.variables.get(), nullptr);
        QVERIFY(gradebook.loadTableData(true));
        QCOMPARE(gradebookCell(gradebook, QStringLiteral("Possible Points"), 5),
                 QLocale().toString(4.0, 'f', 2));
        QCOMPARE(gradebookCell(gradebook, QStringLiteral("44444444"), 5), QLocale().toString(3.0, 'f', 2));
        QCOMPARE(gradebookCell(gradebook, QStringLiteral("44444444"), 1), windowScore);
    }
};

QTEST_MAIN(TestSelfPacedMeeting)
#include "tst_selfpacedmeeting.moc"
