/*
 * Loads a prepared course into the gradebook window and checks the table that results: headers,
 * summary rows, the order of the people, and which remote's points each cell shows. Expected
 * scores are mostly read from the loaded sessions themselves and formatted like the table, so the
 * tests check the choice and the layout, not the scoring. The last tests cancel a load in
 * progress. For these a window subclass stops the loading thread at a fixed file, and a timer on
 * the test's side presses Cancel and then lets the thread go on.
 */
#include "gradebook/myqprogressdialog.h"
#include "gradebookfixture.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>

namespace {

// Uses the default locale of the moment, so the text follows a test that changes it: 13.5 is
// "13.50" in English and "13,50" in German.
QString points(double value)
{
    return QLocale().toString(value, 'f', 2);
}

// Holds the loading thread before its third file until the test lets it go.
class GatedWindow : public GradebookWindow
{
public:
    using GradebookWindow::GradebookWindow;
    // Const in the base class, so the members that the gate changes are mutable.
    bool continueLoading() const override
    {
        // gatePassed is tested first and set at once, so the gate stops a window's loading a
        // single time and later loads run through. The lectures may not exist yet when this is
        // called, hence the null test.
        if (!gatePassed && loadedLectures() && loadedLectures()->currentFile() == 3) {
            gatePassed = true;
            // `arrived` tells the test that the thread is waiting, and `proceed` keeps it here
            // until the test releases it.
            arrived.release();
            proceed.acquire();
        }
        // Asked after the wait, so a Cancel given meanwhile is seen at once.
        return GradebookWindow::continueLoading();
    }
    // Atomic because the loading thread sets it while the test's timer reads it.
    mutable std::atomic<bool> gatePassed{false};
    mutable QSemaphore arrived;
    mutable QSemaphore proceed;
};

} // namespace

// The tests count on a fixed layout. Row 0 has the "View" cells, rows 1 to 3 the possible points,
// average points and average percentage, and people start at row 4. Columns 0 to 4 are the name,
// the percentage and three totals; sessions start at column 5, newest first.
class TestTableLoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<GradebookFixture> course;

    // Looks among the sessions that the window has loaded, so the load must have finished. An
    // unknown name gives null.
    clsSession *session(GradebookWindow &window, const QString &name)
    {
        for (clsSession *s : window.loadedLectures()->sessions)
            if (s->getSessionName() == name)
                return s;
        return nullptr;
    }
    QString total(GradebookWindow &window, const QString &sessionName, const QString &remote)
    {
        // Sessions know a remote by its ID with a leading "#", while the tests and the table's
        // name column leave it out.
        return points(session(window, sessionName)->getStudentTotalScore(QLatin1Char('#') + remote));
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        course = std::make_unique<GradebookFixture>();
        course->writeCourse();
    }
    void cleanup()
    {
        course.reset();
        // Runs after a failed test as well, so the German locale of decimalComma() can't reach the
        // tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void headerAndSummaryRows()
    {
        auto window = course->makeWindow();
        QVERIFY(window->loadTableDataWork());
        const QStandardItemModel *model = window->tableModel();
        // Five fixed columns and three sessions.
        QCOMPARE(model->columnCount(), 8);
        // Newest first; the deleted session is not loaded.
        QCOMPARE(model->horizontalHeaderItem(5)->text(),
                 QStringLiteral("<p align=\"center\"><b>SPP</b>\nQuiz\n1-29-24</p>"));
        QCOMPARE(model->horizontalHeaderItem(6)->text(),
                 QStringLiteral("<p align=\"center\">Week 2\n1-22-24</p>"));
        QCOMPARE(model->horizontalHeaderItem(2)->text(),
                 QStringLiteral("<p align=\"center\">Course\nTotal</p>"));
        // The fixed columns have no item at all in the "View" row, not an empty one.
        for (int c = 0; c < 5; ++c)
            QVERIFY(!model->item(0, c));
        for (int c = 5; c < 8; ++c) {
            QCOMPARE(model->item(0, c)->text(), QStringLiteral("View"));
            QCOMPARE(model->item(0, c)->foreground().color(), QColor(0, 0, 255));
        }
        clsLectures *lectures = window->loadedLectures();
        QCOMPARE(GradebookFixture::cell(*window, 1, 0), QStringLiteral("Possible Points"));
        QCOMPARE(GradebookFixture::cell(*window, 1, 1), QString());
        // Compared with the loaded lectures' own total, which shows that the right figure landed
        // in this cell. The 13.50 and 2.00 below are fixed values and check the possible points of
        // single sessions as well.
        QCOMPARE(GradebookFixture::cell(*window, 1, 2), points(lectures->getPossiblePoints()));
        QCOMPARE(GradebookFixture::cell(*window, 1, 5), QStringLiteral("13.50"));
        QCOMPARE(GradebookFixture::cell(*window, 1, 7), QStringLiteral("2.00"));
        QCOMPARE(GradebookFixture::cell(*window, 2, 0), QStringLiteral("Average Points"));
        QCOMPARE(GradebookFixture::cell(*window, 2, 3), points(lectures->getAveragePerfPoints()));
        QCOMPARE(GradebookFixture::cell(*window, 3, 0), QStringLiteral("Average %"));
        QCOMPARE(GradebookFixture::cell(*window, 3, 2),
                 QLocale().toString(lectures->getAveragePercentage(), 'f', 0) + QLatin1Char('%'));
        QCOMPARE(model->item(1, 3)->textAlignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    }

    // Unregistered rows first (the default), then the students by last name
    // ignoring case.
    void rowsAndNames()
    {
        auto window = course->makeWindow();
        QVERIFY(window->loadTableDataWork());
        QStringList names;
        for (int r = 4; r < window->tableModel()->rowCount(); ++r)
            names << GradebookFixture::cell(*window, r, 0);
        // App IDs in the order they were met, remote IDs sorted.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cbegin() + 2),
                 QSet<QString>({"Unknown Ballotix user", ids::app35}));
        // After the two app rows come three unregistered remotes, in rows 6 to 8, and then the
        // four students in rows 9 to 12.
        QCOMPARE(names.mid(2), QStringList({"33333333", "77777777", ids::remote34, "alpha, Bob", "beta, Di",
                                            "Mid, Cy", "Zeta, Ann"}));
        const QStandardItemModel *model = window->tableModel();
        // Blue marks a student with a remote. Red marks a student without one, as in row 12, and
        // an unregistered remote, as in row 6.
        QCOMPARE(model->item(9, 0)->foreground().color(), QColor(0, 0, 255));
        QCOMPARE(model->item(12, 0)->foreground().color(), QColor(Qt::red));
        QCOMPARE(model->item(6, 0)->foreground().color(), QColor(Qt::red));
        // The map's key is the table row, so it moves when the unregistered rows are placed
        // elsewhere. IDs and names in it are in lower case, unlike the displayed "Zeta, Ann".
        QCOMPARE(window->getRowStudentMap().value(9).studentId, QStringLiteral("ab02"));
        QCOMPARE(window->getRowStudentMap().value(12).lastName, QStringLiteral("zeta"));
        QCOMPARE(window->getStudentDisplayNames().first(), QStringLiteral("alpha, Bob (ab02)"));
        // Only the remotes are in this list, with their "#"; the two unregistered app users have
        // rows but no entry here.
        QCOMPARE(window->getUnregisteredRemoteIDs(),
                 QStringList({"#33333333", "#77777777", QLatin1Char('#') + ids::remote34}));
        // Loans are keyed by the spelling "Ab02", whereas the row map above has the same student
        // as ab02.
        QCOMPARE(window->getStudentLoanedRemoteIDs().value(QStringLiteral("Ab02")), QStringList{"77777777"});
        // The sync's name lookups, in lower case.
        QCOMPARE(window->rosterNameMap.value(QStringLiteral("bob alpha")), QStringList{"ab02"});
        QCOMPARE(window->rosterNameMap.size(), 4);
        QCOMPARE(window->rosterFirstNames, QSet<QString>({"ann", "bob", "cy", "di"}));
        QCOMPARE(window->rosterLastNames, QSet<QString>({"zeta", "alpha", "mid", "beta"}));
        // Ann has no remote: every session "Ab" in red, zero totals.
        for (int c = 5; c < 8; ++c) {
            QCOMPARE(GradebookFixture::cell(*window, 12, c), QStringLiteral("Ab"));
            QCOMPARE(model->item(12, c)->foreground().color(), QColor(Qt::red));
        }
        QCOMPARE(GradebookFixture::cell(*window, 12, 1), QStringLiteral("0%"));
        for (int c = 2; c < 5; ++c)
            QCOMPARE(GradebookFixture::cell(*window, 12, c), QStringLiteral("0.00"));
    }

    void unregisteredPlace_data()
    {
        QTest::addColumn<bool>("top");
        QTest::addColumn<int>("firstStudent");
        QTest::addColumn<int>("firstUnregistered");
        // Five unregistered rows at the top fill rows 4 to 8 and push the students to row 9. At
        // the bottom the four students fill rows 4 to 7 and the unregistered start at row 8.
        QTest::newRow("top") << true << 9 << 4;
        QTest::newRow("bottom") << false << 4 << 8;
    }
    void unregisteredPlace()
    {
        QFETCH(bool, top);
        QFETCH(int, firstStudent);
        QFETCH(int, firstUnregistered);
        course->settings->setUnregisteredShow(top);
        auto window = course->makeWindow();
        QVERIFY(window->loadTableDataWork());
        // Four heading rows, five unregistered and four students make 13, whichever group comes
        // first.
        QCOMPARE(window->tableModel()->rowCount(), 13);
        QCOMPARE(GradebookFixture::cell(*window, firstStudent, 0), QStringLiteral("alpha, Bob"));
        QVERIFY(QStringList({"Unknown Ballotix user", ids::app35})
                    .contains(GradebookFixture::cell(*window, firstUnregistered, 0)));
        // Skips the two app rows, whose order isn't fixed here, to reach the first of the sorted
        // remotes.
        QCOMPARE(GradebookFixture::cell(*window, firstUnregistered + 2, 0), QStringLiteral("33333333"));
        QCOMPARE(window->getRowStudentMap().firstKey(), firstStudent);
    }

    // Which remote's points a student's session cell shows.
    void scoreChoice_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("sessionName");
        QTest::addColumn<QString>("remote");
        // Columns: 5 Quiz, 6 Week 2, 7 Week 1.
        QTest::newRow("two registered remotes answered: the later registered") << "alpha, Bob"
                                                                               << "Week 2"
                                                                               << "11111115";
        // Bob was lent 77777777 in Week 1, so its points count there in place of those of his own
        // remotes.
        QTest::newRow("a loan after the registrations wins") << "alpha, Bob"
                                                             << "Week 1"
                                                             << "77777777";
        QTest::newRow("registered remote absent, a lent one answered") << "Mid, Cy"
                                                                       << "Week 2"
                                                                       << "66666666";
        QTest::newRow("the registered one") << "Mid, Cy"
                                            << "Week 1"
                                            << "22222222";
        QTest::newRow("8-digit remote over app ID") << "beta, Di"
                                                    << "Week 1"
                                                    << "88888888";
        // The same remote has a row of its own as an unregistered one. It shows its points in Week
        // 2, when Bob didn't have it on loan.
        QTest::newRow("lent remote's own row, where not lent") << "77777777"
                                                               << "Week 2"
                                                               << "77777777";
    }
    void scoreChoice()
    {
        QFETCH(QString, row);
        QFETCH(QString, sessionName);
        QFETCH(QString, remote);
        auto window = course->makeWindow();
        QVERIFY(window->loadTableDataWork());
        const int r = GradebookFixture::rowOf(*window, row);
        const int c = sessionName == "Quiz" ? 5 : sessionName == "Week 2" ? 6 : 7;
        // rowOf() gives -1 for a name it can't find, and rows below 4 aren't people.
        QVERIFY(r >= 4);
        QCOMPARE(GradebookFixture::cell(*window, r, c), total(*window, sessionName, remote));
    }

    void absentCellsAndTotals()
    {
        auto window = course->makeWindow();
        QVERIFY(window->loadTableDataWork());
        // The lent remote's own row is absent where it was lent.
        const int lent = GradebookFixture::rowOf(*window, QStringLiteral("77777777"));
        QCOMPARE(GradebookFixture::cell(*window, lent, 7), QStringLiteral("Ab"));
        // Bob's row sums his session cells.
        const int bob = GradebookFixture::rowOf(*window, QStringLiteral("alpha, Bob"));
        double sum = 0;
        for (int c = 5; c < 8; ++c)
            sum += GradebookFixture::cell(*window, bob, c).toDouble();
        QCOMPARE(GradebookFixture::cell(*window, bob, 2), points(sum));
        // The percentage is taken of the possible points of the whole course and shown without
        // decimals.
        QCOMPARE(GradebookFixture::cell(*window, bob, 1),
                 QLocale().toString(sum / window->loadedLectures()->getPossiblePoints() * 100, 'f', 0) + '%');
        // Cy: registered remote in Week 1 and the quiz, a loan in Week 2.
        const int cy = GradebookFixture::rowOf(*window, QStringLiteral("Mid, Cy"));
        QCOMPARE(GradebookFixture::cell(*window, cy, 5), QStringLiteral("13.50"));
        // No row for a removed ID, a registered one written with "#", a
        // remote only ever lent, or the deleted session's remote.
        for (const QString &name : QStringList{"44444444", "1A2B3C4D", "66666666", "99999999"})
            QCOMPARE(GradebookFixture::rowOf(*window, name), -1);
    }

    void decimalComma()
    {
        // Must come before the load, because the cells hold finished text that is formatted while
        // the table is filled.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        auto window = course->makeWindow();
        QVERIFY(window->loadTableDataWork());
        const int cy = GradebookFixture::rowOf(*window, QStringLiteral("Mid, Cy"));
        QCOMPARE(GradebookFixture::cell(*window, cy, 5), QStringLiteral("13,50"));
        QCOMPARE(GradebookFixture::cell(*window, 1, 5), QStringLiteral("13,50"));
        QVERIFY(GradebookFixture::cell(*window, 2, 5).contains(QLatin1Char(',')));
    }

    void courseWithoutSessions()
    {
        // The registrations are in this folder too, so there are neither sessions nor unregistered
        // rows, and the first student moves up to row 4.
        QDir(course->course + QStringLiteral("/SessionData")).removeRecursively();
        auto window = course->makeWindow();
        QVERIFY(window->loadTableDataWork());
        QCOMPARE(window->tableModel()->columnCount(), 5);
        // With no sessions there are no possible points to divide by, and the cell has to show
        // "0%" all the same.
        QCOMPARE(GradebookFixture::cell(*window, 3, 2), QStringLiteral("0%"));
        QCOMPARE(GradebookFixture::cell(*window, 4, 0), QStringLiteral("alpha, Bob"));
        QCOMPARE(GradebookFixture::cell(*window, 4, 1), QStringLiteral("0%"));
    }

    // A session's name is drawn as written, never as markup.
    void sessionNameIsEscaped()
    {
        // The file's XML reads as the name a <b>. The header is rich text, so the name has to be
        // escaped again on the way into it. The 240205 in the file name shows up as 2-5-24, the
        // newest date, which puts the session in column 5.
        writeSessionFile(course->course, QStringLiteral("L2402051000.xml"),
                         meetingXml(QStringLiteral("a &lt;b&gt;"), {{"22222222", "A"}}));
        auto window = course->makeWindow();
        QVERIFY(window->loadTableDataWork());
        QCOMPARE(window->tableModel()->horizontalHeaderItem(5)->text(),
                 QStringLiteral("<p align=\"center\">a &lt;b&gt;\n2-5-24</p>"));
    }

    void lastUsedRemote_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("chosen");
        // All rows are judged against "Week 2". Both remotes answered there, so the later one in
        // the list wins, and swapping them swaps the result.
        QTest::newRow("last of two") << QStringList{"1A2B3C4D", "11111115"} << "11111115";
        QTest::newRow("other order") << QStringList{"11111115", "1A2B3C4D"} << "1A2B3C4D";
        // An 8-digit remote that answered goes before the app ID in either order. The app ID is
        // chosen only when no remote in the list answered.
        QTest::newRow("remote after app ID") << QStringList{ids::appRegistered, "88888888"} << "88888888";
        QTest::newRow("remote before app ID") << QStringList{"88888888", ids::appRegistered} << "88888888";
        QTest::newRow("only the app ID answered")
            << QStringList{"22222222", ids::appRegistered} << ids::appRegistered;
        QTest::newRow("nobody answered") << QStringList{"22222222", "33333333"} << QString();
        // The ID is listed with and without "#", and neither form may displace the remote that
        // comes last.
        QTest::newRow("with '#'") << QStringList{"#1A2B3C4D", "1A2B3C4D", "11111115"} << "11111115";
    }
    void lastUsedRemote()
    {
        QFETCH(QStringList, order);
        QFETCH(QString, chosen);
        auto window = course->makeWindow();
        QVERIFY(window->loadTableDataWork());
        // The candidates are the same IDs without repeats, while `order` is passed on as it
        // stands.
        QStringList candidates = order;
        candidates.removeDuplicates();
        QCOMPARE(GradebookWindow::findLastUsedRemoteIDs(order, candidates, session(*window, "Week 2")),
                 chosen);
    }

    // Cancel while the worker reads file 3 of 50, and ask for another load
    // meanwhile.
    void cancelDuringTheSessionPhase()
    {
        // Enough files that many are still unread when the loading thread stops at the third. The
        // number 1000 + i differs for each, so no file overwrites another.
        for (int i = 0; i < 50; ++i)
            writeSessionFile(
                course->course,
                QStringLiteral("L24%1%2.xml").arg(i / 28 + 2, 2, 10, QLatin1Char('0')).arg(1000 + i),
                meetingXml(QStringLiteral("S%1").arg(i), {{"22222222", "A"}}));
        // Built directly, not through makeWindow(), because the gate needs the subclass.
        GatedWindow window(nullptr, nullptr, nullptr, course->settings.get(), nullptr, {}, nullptr, nullptr,
                           nullptr, nullptr, &course->variables, nullptr);
        QSignalSpy loads(&window, &GradebookWindow::tableLoaded);
        bool askedAgain = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, &window, [&] {
            if (!window.gatePassed)
                return;
            // tryAcquire() doesn't wait. A blocking acquire would stop the thread that has to
            // handle the Cancel. It succeeds once, so Cancel is pressed once.
            if (window.arrived.tryAcquire())
                window.loadingDialog()->cancel();
            // Once the window has taken the Cancel, a load is asked for and
            // the worker goes on.
            if (!askedAgain && !window.GradebookWindow::continueLoading()) {
                askedAgain = true;
                // Asked for while the loading thread is still held, so the request falls into the
                // running load. Releasing the thread first could let that load end before it.
                window.refreshGradebook();
                window.proceed.release();
            }
        });
        driver.start(5);
        // True although the first load was cancelled, because the load asked for meanwhile runs to
        // its end before this returns.
        QVERIFY(window.loadTableDataWork());
        driver.stop();
        QVERIFY(askedAgain);
        // Each load reports once: the cancelled one with false, the repeated one with true.
        QCOMPARE(loads.size(), 2);
        QCOMPARE(loads.at(0).at(0).toBool(), false);
        QCOMPARE(loads.at(1).at(0).toBool(), true);
        // The 50 written here and the course's three; with the five fixed columns that makes 58
        // columns.
        QCOMPARE(window.loadedLectures()->sessions.size(), 53);
        QCOMPARE(window.tableModel()->columnCount(), 58);
    }

    void cancelLeavesNothingLoaded()
    {
        GatedWindow window(nullptr, nullptr, nullptr, course->settings.get(), nullptr, {}, nullptr, nullptr,
                           nullptr, nullptr, &course->variables, nullptr);
        // With the course's own three sessions this gives eight files, so some are left to read
        // when the gate stops the thread.
        for (int i = 0; i < 5; ++i)
            writeSessionFile(course->course, QStringLiteral("L2402%1.xml").arg(1000 + i),
                             meetingXml(QStringLiteral("S%1").arg(i), {{"22222222", "A"}}));
        QTimer driver;
        connect(&driver, &QTimer::timeout, &window, [&] {
            if (window.arrived.tryAcquire()) {
                window.loadingDialog()->cancel();
                // The thread stays held for another 250 ms, which gives the window time to take
                // the Cancel before loading can go on. No other load is asked for, so this one
                // ends as cancelled.
                QTimer::singleShot(pollMsForTest, &window, [&] { window.proceed.release(); });
            }
        });
        driver.start(5);
        QVERIFY(!window.loadTableDataWork());
        driver.stop();
        // A cancelled load leaves no partial result: no lectures, no table rows and no list of
        // unregistered remotes.
        QVERIFY(!window.loadedLectures());
        QCOMPARE(window.tableModel()->rowCount(), 0);
        QVERIFY(window.getUnregisteredRemoteIDs().isEmpty());
        // The roster pass sets its own flag, cleared by the Cancel.
        QVERIFY(window.loadRosterAndRegistration());
        QCOMPARE(window.getStudentIDs(), QStringList({"ab02", "bd04", "mc03", "za01"}));
        // Reading the roster fills the student IDs but not the row map, as no table has been built
        // yet.
        QVERIFY(window.getRowStudentMap().isEmpty());
        // The next load is whole.
        QVERIFY(window.loadTableDataWork());
        // Five sessions written here and three of the course. The gate has been passed once in
        // this window, so this load isn't stopped.
        QCOMPARE(window.loadedLectures()->sessions.size(), 8);
    }

private:
    static constexpr int pollMsForTest = 250;
};

QTEST_MAIN(TestTableLoad)
#include "tst_tableload.moc"
