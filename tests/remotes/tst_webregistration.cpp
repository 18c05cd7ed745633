/*
 * Runs the registration dialog modally against a course folder built anew for each test, then
 * checks its tables, buttons and result members. init() writes the roster and points the settings
 * at it before a test builds its dialog. show() opens the dialog and runs the test's callback from
 * a timer inside the dialog's own event loop. Checks in the callback see the open dialog, while
 * those after show() see what it left behind. A test that needs another roster or course type
 * changes it before opening the dialog.
 */
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "remotes/sync/irosterstudentlist.h"
#include "remotes/sync/webregistration.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Reads column 0 in display order. Each row must have an item there, since item() returns null for
// an unset cell.
QStringList rowsOf(const QTableWidget *table)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 0)->text();
    return rows;
}

} // namespace

class TestWebRegistration : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    // The settings are built on a raw pointer to this object, so it is made before them and
    // released after them.
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    LMSRosterStudentList roster;
    QString course;

    // Shows the registration; `act` runs while the dialog is open.
    void show(WebRegistration &dialog, const QString &id, const QString &studentId, const QString &last,
              const QString &first, const std::function<void()> &act)
    {
        // Set before act() runs, so that a timer tick inside an event loop started by act() cannot
        // run the step twice.
        bool acted = false;
        // Acts once the dialog itself is the modal window (after any message box).
        QTimer poll;
        connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (acted || QApplication::activeModalWidget() != &dialog)
                return;
            acted = true;
            act();
            // A step may leave the dialog open, or a failed QCOMPARE may return early from the
            // callback. Closing it here lets showUnmatchedRegistration() return instead of hanging
            // the test.
            if (dialog.isVisible())
                dialog.reject();
        });
        // Started first because the next call blocks until the dialog closes.
        poll.start(5);
        dialog.showUnmatchedRegistration(id, studentId, last, first);
        // Without this, a dialog that never became modal would skip the callback's checks and
        // still pass.
        QVERIFY(acted);
    }

private slots:
    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        clsGlobalSettingsXml::resetFirstRead();
        course = QDir::current().absoluteFilePath(QStringLiteral("Classes/Chem"));
        QVERIFY(QDir().mkpath(course + QStringLiteral("/SessionData")));
        // Three Anns and two Smiths, with Ann Smith in both groups, so first-name, last-name and
        // full matches overlap.
        writeFile(course + QStringLiteral("/roster.txt"),
                  "! Lastname, Firstname, StudentID\r\nZed, Ann, s1\r\nAdams, Ann, s2\r\nSmith, Carl, s3\r\n"
                  "Smith, Ann, s4\r\nBrown, Dee, s5\r\n");
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        settings->setCurrentCoursePath(course);
        // Type 1 goes with the roster.txt written above; the tests that set 4 or 2 expect a
        // different file to be read.
        settings->setCms(1);
    }
    void cleanup()
    {
        settings.reset();
        variables.reset();
        folder.reset();
    }

    void nameMatchesComeFirst()
    {
        WebRegistration dialog(settings.get(), &roster);
        show(dialog, QStringLiteral("0012AB34"), QStringLiteral("x9"), QStringLiteral("Smith"),
             QStringLiteral("ann"), [&] {
                 // The registration appears as it was sent, with the lower-case "ann" and the ID
                 // x9 that is not in the roster.
                 QCOMPARE(rowsOf(dialog.registrations()), QStringList{"ann Smith (x9)"});
                 QCOMPARE(dialog.registrations()->currentRow(), 0);
                 // Every student once: a full match is not listed again as a last-name match.
                 QStringList rows = rowsOf(dialog.roster());
                 // Sorting drops the dialog's own order, so this compares only which students are
                 // listed and how often.
                 rows.sort();
                 QCOMPARE(rows, (QStringList{"Ann Adams (s2)", "Ann Smith (s4)", "Ann Zed (s1)",
                                             "Carl Smith (s3)", "Dee Brown (s5)"}));
                 // The first first-name match is the current student.
                 QCOMPARE(dialog.roster()->currentItem()->text(), QStringLiteral("Ann Zed (s1)"));
                 saveScreenshot(dialog, QStringLiteral("webregistration"));
                 dialog.accept_()->click();
             });
        QVERIFY(dialog.m_accepted);
        QCOMPARE(dialog.m_registrationId, QStringLiteral("0012AB34"));
        // The ID comes from the current roster row, Ann Zed, and not from the x9 sent with the
        // registration.
        QCOMPARE(dialog.m_matchedStudentId, QStringLiteral("s1"));
        QVERIFY(rowsOf(dialog.registrations()).isEmpty());
    }

    // One row per button with the flags expected after its click. Ignore and cancel leave the same
    // flags, both false.
    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("ignoreAll");
        QTest::newRow("accept another student") << "accept" << true << false;
        QTest::newRow("ignore") << "ignore" << false << false;
        QTest::newRow("cancel") << "cancel" << false << false;
        QTest::newRow("ignore all") << "ignoreAll" << false << true;
    }
    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(bool, accepted);
        QFETCH(bool, ignoreAll);
        WebRegistration dialog(settings.get(), &roster);
        // An earlier Accept's result does not carry over.
        dialog.m_accepted = true;
        show(dialog, QStringLiteral("0012AB34"), QString(), QStringLiteral("Lee"), QStringLiteral("Ann"),
             [&] {
                 const QList<QTableWidgetItem *> dee =
                     dialog.roster()->findItems(QStringLiteral("Dee Brown (s5)"), Qt::MatchExactly);
                 // Guards the at(0) below; a failure leaves only the callback, and show() then
                 // closes the dialog.
                 QCOMPARE(dee.size(), 1);
                 // Dee Brown shares neither name with Ann Lee, so getting s5 back shows that
                 // accepting uses the selected row and not a name match.
                 dialog.roster()->setCurrentItem(dee.at(0));
                 // Any name not listed falls through to ignoreAll(), so a new data row needs its
                 // own branch here.
                 QPushButton *b = button == QLatin1String("accept")   ? dialog.accept_()
                                  : button == QLatin1String("ignore") ? dialog.ignore()
                                  : button == QLatin1String("cancel") ? dialog.cancel()
                                                                      : dialog.ignoreAll();
                 b->click();
             });
        QCOMPARE(dialog.m_accepted, accepted);
        QCOMPARE(dialog.m_ignoreAll, ignoreAll);
        if (accepted)
            QCOMPARE(dialog.m_matchedStudentId, QStringLiteral("s5"));
    }

    void acceptWithoutARosterMatchesNothing()
    {
        // Replaces the roster from init() with a lone "!" heading line, which yields no students.
        writeFile(course + QStringLiteral("/roster.txt"), "! nobody yet\r\n");
        WebRegistration dialog(settings.get(), &roster);
        show(dialog, QStringLiteral("0012AB34"), QString(), QStringLiteral("Lee"), QStringLiteral("Ann"),
             [&] {
                 QCOMPARE(dialog.roster()->rowCount(), 0);
                 dialog.accept_()->click();
             });
        QVERIFY(!dialog.m_accepted);
        // The dialog still closes as accepted here, so result() alone does not tell whether a
        // student was matched; m_accepted does.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void readsTheRosterOfTheCourseType()
    {
        settings->setCms(4);
        // The roster.txt from init() is still there, so seeing only these two students shows which
        // file was read. The ID shown is the fourth column, c1 rather than 11 or u1, and the
        // quoted "Lee, Ann" must stay one field.
        writeFile(course + QStringLiteral("/roster_canvas.csv"),
                  "Student,ID,SIS User ID,SIS Login ID,Section \n \tPoints Possible,\"\",\"\"\n"
                  "\"Lee, Ann\",11,u1,c1,\"A, B\"\n\"Brown, Dee\",12,u2,c2,My Course\n");
        WebRegistration dialog(settings.get(), &roster);
        show(dialog, QStringLiteral("0012AB34"), QString(), QStringLiteral("Lee"), QStringLiteral("Ann"),
             [&] {
                 QStringList rows = rowsOf(dialog.roster());
                 rows.sort();
                 QCOMPARE(rows, (QStringList{"Ann Lee (c1)", "Dee Brown (c2)"}));
                 QCOMPARE(dialog.roster()->currentItem()->text(), QStringLiteral("Ann Lee (c1)"));
                 dialog.accept_()->click();
             });
        QVERIFY(dialog.m_accepted);
        QCOMPARE(dialog.m_matchedStudentId, QStringLiteral("c1"));
    }

    void missingRosterFileIsReported()
    {
        settings->setCms(2);
        // Must exist before the dialog runs: a message box left open would stay the active modal
        // window and the step would never start.
        MessageBoxAnswerer boxes;
        WebRegistration dialog(settings.get(), &roster);
        show(dialog, QStringLiteral("0012AB34"), QString(), QStringLiteral("Lee"), QStringLiteral("Ann"),
             [&] { QCOMPARE(dialog.roster()->rowCount(), 0); });
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen.at(0).endsWith(QStringLiteral("||File gb_export.csv not found")));
    }

    // Markup in an ID has to be escaped, so "<b>" reaches the label as "&lt;b&gt;", while the
    // dialog's own tags stay live.
    void idShowsAsText()
    {
        WebRegistration dialog(settings.get(), &roster);
        show(dialog, QStringLiteral("<b>12</b>&"), QString(), QStringLiteral("Lee"), QStringLiteral("Ann"),
             [&] {
                 QVERIFY(
                     dialog.textLabel()->text().contains(QStringLiteral("#&lt;b&gt;12&lt;/b&gt;&amp; was")));
                 QVERIFY(dialog.textLabel()->text().contains(QStringLiteral("<i>may</i>")));
             });
    }
};

QTEST_MAIN(TestWebRegistration)
#include "tst_webregistration.moc"
