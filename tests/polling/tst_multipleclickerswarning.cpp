/*
 * Checks the dialog that reports students who answered one lecture with several of their
 * registered remotes. Before each test, init() writes two session files into a fresh course folder
 * and fills two in-memory sources, one for registrations and one for the roster, which the dialog
 * receives in its constructor. A typical test sets the initiator, starts the check through
 * displayWin or isMultipleClickersInSession(), and reads the table back as strings. The initiator
 * has to be set before the check, because it decides which sessions count and which signal goes
 * out at the end.
 */
#include "../sessions/lecturefiles.h"
#include "polling/warning/iregisteredstudents.h"
#include "polling/warning/multipleclickerswarning.h"
#include "polling/warning/statemultipleclickerswarningshown.h"
#include "pollingfixture.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStateMachine>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// The course's registrations as its remote-ID file lists them: student ID
// to remote IDs, read afresh at every load.
class Registrations : public IRemoteIDRegistrations
{
public:
    // What the next load will deliver. A change here reaches lookups only once
    // loadRegisteredStudents() has copied it into loaded, which lets a test drop students between
    // two checks of the same dialog.
    QMap<QString, QStringList> file;
    QStringList cards;
    void clear() override
    {
        // The loaded copy and the cards go, but file stays: it plays the part of the file on disk
        // and must still be there for the next load.
        loaded.clear();
        cards.clear();
    }
    void loadRegisteredStudents(const QString &) override { loaded = file; }
    void addRosterStudent(const QString &, const QString &, const QString &studentId) override
    {
        // Kept in order of arrival with duplicates, and in lower case, so a test can compare the
        // order without caring how the roster spells an ID.
        cards << studentId.toLower();
    }
    bool getRemoteIDsOfStudent(const QString &studentId, QStringList *remoteIds) override
    {
        *remoteIds = loaded.value(studentId);
        // The lookup is case-sensitive and an unknown student yields an empty list, hence false.
        // With s2 registered and S2 on the roster, a hit needs the ID in lower case.
        return !remoteIds->isEmpty();
    }

private:
    QMap<QString, QStringList> loaded;
};

// Returns its entries unsorted and whatever the arguments are, so an order seen in the results was
// made by the code under test.
class Roster : public IRosterSource
{
public:
    QList<RosterStudent> entries;
    QList<RosterStudent> rosterStudents(const QString &, unsigned) override { return entries; }
};

// QDesktopServices calls its handler by slot name, so this has to be a QObject with a slot that
// takes a QUrl.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// The same strings go into the session files, the registrations and the expected table text, so
// the comparisons need no conversion between spellings of an ID.
const QString a = QStringLiteral("#0000000A");
const QString b = QStringLiteral("#0000000B");
const QString c = QStringLiteral("#0000000C");
const QString d = QStringLiteral("#0000000D");
const QString e = QStringLiteral("#0000000E");
const QString f = QStringLiteral("#0000000F");

struct Row
{
    QString student;
    QString clickers;
    QString session;
};

// Reads the three columns of every row. A dialog without a child named "table" gives an empty
// list, the same as an empty table, while a row that lacks an item in one of these columns would
// crash here.
QList<Row> tableRows(const MultipleClickersWarning &warning)
{
    const auto *table = warning.findChild<QTableWidget *>(QStringLiteral("table"));
    QList<Row> rows;
    for (int r = 0; table && r < table->rowCount(); ++r)
        rows << Row{table->item(r, 0)->text(), table->item(r, 1)->text(), table->item(r, 2)->text()};
    return rows;
}

// Turns a row into one string, such as "s1 #0000000A,#0000000B Monday", so QCOMPARE can compare
// whole lists and print the entries that differ.
QStringList flat(const QList<Row> &rows)
{
    QStringList list;
    for (const Row &row : rows)
        list << row.student + QLatin1Char(' ') + row.clickers + QLatin1Char(' ') + row.session;
    return list;
}

} // namespace

class TestMultipleClickersWarning : public QObject
{
    Q_OBJECT

    QString shots;
    // Owns the course folder and the settings. The dialogs hold a plain pointer to those settings,
    // so they are locals of the tests and are gone before cleanup() resets this.
    std::unique_ptr<PollingTestFolder> test;
    Registrations registrations;
    Roster roster;
    QString course;

    // A failing QVERIFY in here marks the test as failed but returns from this helper alone; the
    // calling test runs on.
    void save(QWidget *widget, const QString &name)
    {
        const QImage image = widget->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(shots + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        shots = qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR",
                                     QDir::current().absoluteFilePath(QStringLiteral("warning-screenshots")));
        QVERIFY(QDir().mkpath(shots));
    }

    void init()
    {
        // A new folder for every test, since noSessionNoWarning() removes and renames session
        // files that the others need.
        test = std::make_unique<PollingTestFolder>();
        course = test->folder.filePath(QStringLiteral("Course"));
        // Newest: s1 answered with A and B. Older: s1 with A and B again,
        // s2 with C and E of C, D, E; s3 has one remote; F and A belong to
        // nobody on the roster.
        writeSessionFile(course, QStringLiteral("L2401011000.xml"),
                         lectureXml({{a, "A", ""}, {b, "B", ""}, {c, "A", ""}, {e, "B", ""}, {f, "A", ""}}, 1,
                                    QStringLiteral("Monday")));
        // C has an answer here but D an empty one, which leaves s2 with a single answering remote
        // and therefore no row for Tuesday. On Monday both C and E have answers, which gives the
        // s2 row.
        writeSessionFile(course, QStringLiteral("L2401081000.xml"),
                         lectureXml({{a, "A", ""}, {b, "A", ""}, {c, "A", ""}, {d, "", ""}, {f, "B", ""}}, 1,
                                    QStringLiteral("Tuesday")));
        QVERIFY(test->settings->setCurrentCoursePath(course));
        // The student "ghost" holds A and F, which answer in both sessions, but has no roster
        // entry. A row for it would show that the check walks the registrations instead of the
        // roster.
        registrations.file = {{QStringLiteral("s1"), {a, b}},
                              {QStringLiteral("s2"), {c, d, e}},
                              {QStringLiteral("s3"), {f}},
                              {QStringLiteral("ghost"), {a, f}}};
        // Neither the order nor the case matches the registrations: the IDs are S2, s1, S3, while
        // the names sort as Xu, Young, Zed. The expected rows therefore put s1 before s2.
        roster.entries = {{QStringLiteral("Ann"), QStringLiteral("Zed"), QStringLiteral("S2")},
                          {QStringLiteral("Bo"), QStringLiteral("Young"), QStringLiteral("s1")},
                          {QStringLiteral("Cy"), QStringLiteral("Xu"), QStringLiteral("S3")}};
    }
    void cleanup() { test.reset(); }

    void rowsForEachInitiator_data()
    {
        QTest::addColumn<uint>("initiator");
        QTest::addColumn<bool>("polled");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("signalIndex"); // -1 none
        // Newer session first for s1, then s2. The toolbar case after polling takes just the first
        // entry, as it looks at the newest session alone; the gradebook, export, report and upload
        // cases expect all three.
        const QStringList all{"s1 #0000000A,#0000000B Tuesday", "s1 #0000000A,#0000000B Monday",
                              "s2 #0000000C,#0000000E Monday"};
        QTest::newRow("toolbar left after polling") << 0u << true << QStringList{all.first()} << 0;
        QTest::newRow("toolbar left without polling") << 0u << false << QStringList() << 0;
        QTest::newRow("gradebook opened") << 1u << false << all << 1;
        QTest::newRow("gradebook closed") << 2u << false << all << 2;
        QTest::newRow("score export") << 3u << false << all << -1;
        QTest::newRow("reports") << 4u << false << all << -1;
        QTest::newRow("upload") << 5u << false << all << -1;
    }
    void rowsForEachInitiator()
    {
        QFETCH(uint, initiator);
        QFETCH(bool, polled);
        QFETCH(QStringList, rows);
        QFETCH(int, signalIndex);

        MultipleClickersWarning warning(test->settings.get(), &registrations, &roster);
        QSignalSpy mainWin(&warning, &MultipleClickersWarning::on_mainWinShown);
        QSignalSpy open(&warning, &MultipleClickersWarning::on_openGradebook);
        QSignalSpy close(&warning, &MultipleClickersWarning::on_closeGradebook);
        // The order matters: signalIndex in the data table is a position in this list. With -1 no
        // position matches, so all three counts must be 0.
        QList<QSignalSpy *> spies{&mainWin, &open, &close};
        // Both values have to be in place before displayWin is set, because setting displayWin
        // runs the check at once, as the comparisons straight after it rely on.
        warning.setProperty("showInitiator", initiator);
        warning.setProperty("startPolling", polled);

        warning.setProperty("displayWin", true);
        QCOMPARE(flat(tableRows(warning)), rows);
        QCOMPARE(warning.isVisible(), !rows.isEmpty());
        QCOMPARE(warning.displayWin(), !rows.isEmpty());
        if (rows.isEmpty()) {
            // Nothing found: the machine moves on at once.
            for (int i = 0; i < spies.size(); ++i)
                QCOMPARE(spies.at(i)->count(), i == signalIndex ? 1 : 0);
            return;
        }
        if (initiator == 1)
            save(&warning, QStringLiteral("duplicate-remotes"));
        // With rows on show nothing may be announced yet; the signal is held back until the dialog
        // is closed, so whoever waits for it does not go on behind the warning.
        for (QSignalSpy *spy : spies)
            QCOMPARE(spy->count(), 0);

        auto *box = warning.findChild<QDialogButtonBox *>(QStringLiteral("closeButtonBox"));
        QVERIFY(box);
        // click() runs the connected slots before it returns, so the results can be checked
        // without spinning the event loop.
        box->button(QDialogButtonBox::Close)->click();
        QVERIFY(!warning.isVisible());
        QVERIFY(!warning.displayWin());
        QVERIFY(tableRows(warning).isEmpty());
        QVERIFY(warning.foundStudents.isEmpty());
        for (int i = 0; i < spies.size(); ++i)
            QCOMPARE(spies.at(i)->count(), i == signalIndex ? 1 : 0);
    }

    // Escape must take the same way out as the Close button: hide, announce to the initiator and
    // drop the found students. Were it to hide the window alone, a state waiting for
    // on_openGradebook would be stuck.
    void escapeIsClose()
    {
        MultipleClickersWarning warning(test->settings.get(), &registrations, &roster);
        QSignalSpy open(&warning, &MultipleClickersWarning::on_openGradebook);
        warning.setShowInitiator(1);
        warning.setProperty("displayWin", true);
        QVERIFY(warning.isVisible());
        QTest::keyClick(&warning, Qt::Key_Escape);
        QVERIFY(!warning.isVisible());
        QCOMPARE(open.count(), 1);
        QVERIFY(warning.foundStudents.isEmpty());
    }

    // The export and the report dialog wait for it; the gradebook is built
    // on first need, so their warning has no parent window.
    void dialogsWaitInTheLocalLoop_data()
    {
        QTest::addColumn<bool>("withParent");
        QTest::newRow("in a window") << true;
        QTest::newRow("without a parent") << false;
    }
    void dialogsWaitInTheLocalLoop()
    {
        QFETCH(bool, withParent);
        // Declared before the dialog so that it is destroyed after it. A parent that went first
        // would try to delete a child that lives on the stack.
        QWidget gradebook;
        MultipleClickersWarning warning(test->settings.get(), &registrations, &roster,
                                        withParent ? &gradebook : nullptr);
        QSignalSpy open(&warning, &MultipleClickersWarning::on_openGradebook);
        warning.setShowInitiator(4);
        // Here the steps are called one by one, check, fill, open, then wait, where displayWin
        // would run the check and show the dialog in one go.
        QVERIFY(warning.isMultipleClickersInSession());
        QVERIFY(warning.fillTable());
        QCOMPARE(tableRows(warning).size(), 3);
        // Initiator 4 has no signal of its own, so the caller learns of the closing by
        // execLocalLoop() returning. The timer is queued beforehand and fires only once that loop
        // runs.
        warning.open();
        // Answered from inside the loop, as the instructor would.
        QTimer::singleShot(0, &warning, [&warning] {
            QVERIFY(warning.isVisible());
            warning.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
        });
        warning.execLocalLoop();
        QVERIFY(!warning.isVisible());
        QVERIFY(tableRows(warning).isEmpty());
        QCOMPARE(open.count(), 0);

        // Nothing found: no dialog at all.
        registrations.file.remove(QStringLiteral("s1"));
        // What remains is s3 with one remote and ghost, who is not on the roster. The second check
        // has to load the registrations again to notice the change.
        registrations.file.remove(QStringLiteral("s2"));
        QVERIFY(!warning.isMultipleClickersInSession());
        QVERIFY(warning.clearSessionData());
        QVERIFY(!warning.isVisible());
    }

    void studentsAreMatchedWithoutCase()
    {
        // The same student twice, as s1 and S1. The found list must still name s1 just twice, once
        // for each session, and not four times.
        roster.entries << RosterStudent{QStringLiteral("Bo"), QStringLiteral("Young"), QStringLiteral("S1")};
        MultipleClickersWarning warning(test->settings.get(), &registrations, &roster);
        warning.setShowInitiator(3);
        QVERIFY(warning.isMultipleClickersInSession());
        QCOMPARE(warning.foundStudents,
                 (QStringList{QStringLiteral("s1"), QStringLiteral("s1"), QStringLiteral("s2")}));
        // Every roster student got a card, sorted by name.
        QCOMPARE(registrations.cards, (QStringList{"s3", "s1", "s1", "s2"}));
    }

    void noSessionNoWarning()
    {
        QVERIFY(QFile::remove(course + QStringLiteral("/SessionData/L2401011000.xml")));
        // The renamed file still lies in SessionData, but its name now starts with x, so it must
        // not be taken for a session.
        QVERIFY(QFile::rename(course + QStringLiteral("/SessionData/L2401081000.xml"),
                              course + QStringLiteral("/SessionData/xL2401081000.xml")));
        MultipleClickersWarning warning(test->settings.get(), &registrations, &roster);
        QSignalSpy close(&warning, &MultipleClickersWarning::on_closeGradebook);
        warning.setShowInitiator(2);
        warning.setProperty("displayWin", true);
        QVERIFY(!warning.isVisible());
        QCOMPARE(close.count(), 1);
    }

    void supportLinkOpensTheAddressItShows()
    {
        MultipleClickersWarning warning(test->settings.get(), &registrations, &roster);
        LinkRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        warning.show();
        auto *label = warning.findChild<QLabel *>(QStringLiteral("hyperlinkLabel"));
        const QString url = QString::fromLatin1(MultipleClickersWarning::supportPageUrl);
        QVERIFY(url.startsWith(QLatin1String("https://")));
        QVERIFY(label->text().contains(QStringLiteral("<a href=\"%1\">%1</a>").arg(url)));
        // The signal carries a different address on purpose: the dialog has to open its own
        // constant and ignore what the label hands over.
        emit label->linkActivated(QStringLiteral("https://elsewhere.example/"));
        // The handler is registered for the whole process and recorder is a local, so it is
        // removed before the comparison, which would leave the function on failure.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(url)});
    }

    // Shown only when a check finds something: a check that finds nothing
    // shows nothing; one that finds something shows the form filled.
    void shownOnlyWithFindings()
    {
        MultipleClickersWarning warning(test->settings.get(), &registrations, &roster);
        QCOMPARE(warning.windowTitle(), QStringLiteral("Duplicate Clicker Warning"));
        QSignalSpy mainWin(&warning, &MultipleClickersWarning::on_mainWinShown);
        warning.setShowInitiator(0);
        warning.setStartPolling(false);
        warning.setProperty("displayWin", true);
        QCOMPARE(mainWin.count(), 1);
        QVERIFY(!warning.isVisible());

        warning.setShowInitiator(1);
        // Setting true again starts a second check, because the first one found nothing and put
        // displayWin back to false.
        warning.setProperty("displayWin", true);
        QVERIFY(warning.isVisible());
        QCOMPARE(tableRows(warning).size(), 3);
        const auto *table = warning.findChild<QTableWidget *>(QStringLiteral("table"));
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Session Name"));
        const auto *label = warning.findChild<QLabel *>(QStringLiteral("warning"));
        QVERIFY(label->font().bold());
        QVERIFY(label->text().startsWith(QStringLiteral("Warning!")));
        QCOMPARE(warning.findChild<QDialogButtonBox *>()->standardButtons(), QDialogButtonBox::Close);
        QCOMPARE(mainWin.count(), 1);
    }

    void stateRunsTheCheck()
    {
        MultipleClickersWarning warning(test->settings.get(), &registrations, &roster);
        warning.setShowInitiator(0);
        warning.setStartPolling(false);
        // Declared after the dialog, so the machine and the states it owns are destroyed while the
        // dialog they refer to still exists.
        QStateMachine machine;
        auto *shown = new StateMultipleClickersWarningShown(&warning);
        auto *after = new QState;
        shown->addTransition(&warning, &MultipleClickersWarning::on_mainWinShown, after);
        machine.addState(shown);
        machine.addState(after);
        machine.setInitialState(shown);
        QSignalSpy reached(after, &QState::entered);
        machine.start();
        // start() only queues the machine's start, so the entry is awaited. Reaching "after" means
        // that entering the state ran the check, which found nothing and sent on_mainWinShown.
        QTRY_COMPARE(reached.count(), 1);
        QVERIFY(!warning.isVisible());
    }
};

QTEST_MAIN(TestMultipleClickersWarning)
#include "tst_multipleclickerswarning.moc"
