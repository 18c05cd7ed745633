// The export wizard on a real X server over a real course: the session list
// and its boxes, the roster checks, the options dialog with Back, Cancel and
// remembered modes, the duplicate-remote check run once per export, and a
// file that cannot be written. Screenshots of the list and the options.

#include "choicedriver.h"
#include "core/lmsmanagement.h"
#include "core/lmstype.h"
#include "core/modalbox.h"
#include "exportfixture.h"
#include "polling/actionlist.h"
#include "polling/warning/iregisteredstudents.h"
#include "polling/warning/multipleclickerswarning.h"
#include "remotes/remoteidfilehandler.h"
#include "reports/exportcustomization.h"
#include "reports/exportsessiondata.h"
#include "support/messageboxanswerer.h"
#include "support/readonlyfolder.h"
#include "support/screenshots.h"
#include "support/testfiles.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The course's registrations and roster for the duplicate-remote warning,
// counting the checks that read them.
class CourseStudents : public IRemoteIDRegistrations, public IRosterSource
{
public:
    void clear() override { handler.clear(); }
    void loadRegisteredStudents(const QString &course) override
    {
        // Counts the call before the handler does its work, so a load that finds nothing still
        // counts. The tests compare this number with 1 to show that the second display ran no
        // second check.
        ++loads;
        handler.loadRegisteredStudents(course);
    }
    void addRosterStudent(const QString &first, const QString &last, const QString &id) override
    {
        handler.addRosterStudent(CardData(first, last, id));
    }
    bool getRemoteIDsOfStudent(const QString &id, QStringList *ids) override
    {
        // A null list answers false: the test on ids short-circuits before the pointer is
        // dereferenced for the handler, which takes the list itself.
        return ids && handler.getRemoteIDsOfStudent(id, *ids);
    }
    QList<RosterStudent> rosterStudents(const QString &course, unsigned type) override
    {
        // The list getter below takes neither course nor type, so the shared list has to be
        // brought to this course and type first; the order of the two calls matters.
        LMSManagement::updateLoanClickerStudentList(course, type);
        QList<RosterStudent> students;
        for (const LMSEntry &e : LMSManagement::getLoanClickerStudentList())
            students << RosterStudent{e.firstName, e.lastName, e.studentId};
        return students;
    }
    // The fixture object outlives the single tests, so init() sets this back to 0 before each one.
    int loads = 0;

private:
    RemoteIDFileHandler handler;
};

// Presses the list's OK button, which carries the text "Next". click() runs directly connected
// slots before it returns, so a caller can look at the dialog's state right after it.
void clickNext(QDialog *dialog)
{
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
}

void clickExport(ExportCustomization *options)
{
    options->buttonBox->button(QDialogButtonBox::Ok)->click();
}

} // namespace

// Drives the real dialogs from inside their modal loops. A test first registers its ModalStep
// lambdas, then calls displayExportSessionDataWindow(), and checks the results once that call has
// returned. The steps hand over what they saw through captured locals, which therefore have to
// outlive the display.
class TestExportSessionData : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExportCourse> course;
    std::unique_ptr<CourseGradebook> gradebook;
    // The action list is built on a plain pointer to these variables. cleanup() destroys the list
    // but leaves the variables, and init() replaces them only when no list refers to them any
    // more.
    std::unique_ptr<BallotixVariables> actionVariables;
    std::unique_ptr<ActionList> actions;
    CourseStudents students;
    // Created without a parent, so the test owns it and cleanup() deletes it, after the dialog
    // that was given the pointer.
    MultipleClickersWarning *warning = nullptr;
    std::unique_ptr<ExportSessionData> dialog;
    QString file;
    int chooserCalls = 0;

    // Takes the members as they are at the call, so the gradebook and the warning have to be set
    // before it. A test that replaces the gradebook has to build the dialog anew.
    void makeDialog()
    {
        dialog = std::make_unique<ExportSessionData>(actions.get(), course->settings.get(),
                                                     &course->variables, warning, gradebook.get());
        dialog->setSaveFileChooser(
            [this](QWidget *, const QString &caption, const QString &, const QString &filter) {
                // Counted before the caption and filter are compared, so a cancelled choice counts
                // as well. A wrong caption or filter yields an empty path, just like a cancel, and
                // the tests that expect a written file then fail.
                ++chooserCalls;
                return caption == QLatin1String("Save Export File") &&
                               filter == QLatin1String("Csv Files (*.csv)")
                           ? file
                           : QString();
            });
    }

private slots:
    void init()
    {
        course = std::make_unique<ExportCourse>();
        gradebook = course->loadedGradebook();
        QVERIFY(gradebook);
        actionVariables = std::make_unique<BallotixVariables>();
        actions = std::make_unique<ActionList>(actionVariables.get());
        // The same object is passed twice because it plays both parts, the registrations and the
        // roster source.
        warning = new MultipleClickersWarning(course->settings.get(), &students, &students, nullptr);
        file = QDir::current().absoluteFilePath(QStringLiteral("export.csv"));
        chooserCalls = 0;
        students.loads = 0;
        makeDialog();
    }
    void cleanup()
    {
        // The dialog goes first because it was built on plain pointers to the warning, the
        // gradebook, the actions and the course's settings. The course, which holds those
        // settings, goes last.
        dialog.reset();
        delete warning;
        warning = nullptr;
        gradebook.reset();
        actions.reset();
        course.reset();
    }

    void form()
    {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Session Data"));
        QCOMPARE(dialog->label->text(), QStringLiteral("Select session(s) to export."));
        QCOMPARE(dialog->buttonBox->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Next"));
        // Equal minimum and maximum sizes mean that the window cannot be resized.
        QCOMPARE(dialog->minimumSize(), QSize(509, 476));
        QCOMPARE(dialog->maximumSize(), QSize(509, 476));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    // Ticks kept through sorting, options chosen, the file written; a second
    // export opens the options with the first one's modes and Cancel there
    // keeps them and writes nothing.
    void exportRemembersTheModes()
    {
        // Read inside the step but compared after the display: a failed QCOMPARE in a lambda
        // returns from the lambda only, not from the test.
        QString formatShown;
        ModalStep::when<ExportSessionData>(
            [&](ExportSessionData *list) {
                formatShown = list->lblExportFormat->text();
                // Sorting before ticking moves the rows, so the sessions are ticked by name, not
                // by row number. The selection checked further down must still come out as
                // sessions 0 and 1.
                list->table->sortItems(0, Qt::AscendingOrder);
                tickSession(list->table, QStringLiteral("Week 1"));
                tickSession(list->table, QStringLiteral("=SUM(A1)"));
                saveScreenshot(*list, QStringLiteral("export-sessions"));
                clickNext(list);
            },
            this);
        ModalStep::when<ExportCustomization>(
            [&](ExportCustomization *options) {
                QVERIFY(options->eachSession->isChecked());
                QVERIFY(options->totalPoints->isChecked());
                // These two clicks are what make sessionMode 1 and pointsMode 3 below; the dialog
                // opened with each session and total points.
                options->aggregateSession->click();
                options->both->click();
                saveScreenshot(*options, QStringLiteral("export-options"));
                clickExport(options);
            },
            this);
        // Has to exist before the display starts, because the success box opens within that call
        // and would otherwise wait for an answer.
        MessageBoxAnswerer written;
        dialog->displayExportSessionDataWindow();
        QCOMPARE(written.seen, QStringList{"Export Session Data|The scores were exported to " +
                                           QDir::toNativeSeparators(file) + ".|"});
        QCOMPARE(formatShown, QStringLiteral("General"));
        QCOMPARE(dialog->selectedSessions.keys(), (QList<int>{0, 1}));
        QCOMPARE(dialog->sessionMode, 1);
        QCOMPARE(dialog->pointsMode, 3);
        // Aggregate mode with both kinds of points gives two score columns after the four student
        // columns, however many sessions were ticked; here it was two.
        QCOMPARE(
            TestFiles::readAll(file).split('\n').value(0),
            QByteArray("\"Last Name\",\"First Name\",\"Student ID\",\"Remote ID\",\"Aggregate Performance\","
                       "\"Aggregate Participation\""));
        QCOMPARE(TestFiles::readAll(file).split('\n').value(4),
                 QByteArray("\"Zed\",\"Ann\",\"ZA01\",\"1A2B3C4D\",\"1.00\",\"13.00\""));

        // The first export's file has to go, or the check at the end could not tell that the
        // cancelled export wrote nothing.
        QVERIFY(QFile::remove(file));
        bool shownAgain = false;
        ModalStep::when<ExportSessionData>(
            [&](ExportSessionData *list) {
                // A new display starts without ticks.
                QCOMPARE(list->sessionItems.value(0)->checkState(), Qt::Unchecked);
                // Something must be ticked for Next to go on to the options; with no session
                // selected it only shows a box.
                list->selectAllButtonClicked();
                clickNext(list);
            },
            this);
        ModalStep::when<ExportCustomization>(
            [&](ExportCustomization *options) {
                // Read before the click on eachSession, which changes the very state under test.
                // That click makes the cancel meaningful: the changed choice must not reach the
                // remembered modes.
                shownAgain = options->aggregateSession->isChecked() && options->both->isChecked();
                options->eachSession->click();
                options->buttonBox->button(QDialogButtonBox::Cancel)->click();
            },
            this);
        dialog->displayExportSessionDataWindow();
        QVERIFY(shownAgain);
        QCOMPARE(dialog->sessionMode, 1);
        QCOMPARE(dialog->pointsMode, 3);
        QVERIFY(!QFile::exists(file));
        // Still the one call of the first export: Cancel in the options ends the run before a save
        // file is asked for.
        QCOMPARE(chooserCalls, 1);
    }

    // The course has a student with two remotes in one session: the first
    // display shows the warning and waits for it; Back from the options
    // triggers the export action and the list comes back with the ticks of
    // Next; a later export starts unticked again.
    void backReturnsToTheListWithoutASecondCheck()
    {
        // "ZA01" and "za01" differ only in case and count as one student, who so holds remotes
        // 1A2B3C4D and 33333333. Student sj02 has a single remote. The file can be written after
        // init() because the registrations are loaded during the display.
        writeFile(course->course + QStringLiteral("/SessionData/RemoteID.csv"),
                  "\"#1A2B3C4D\",\"ZA01\"\n\"#33333333\",\"za01\"\n\"#22222222\",\"sj02\"\n");
        QAction *exportAction = actions->actions.value(32);
        QVERIFY(exportAction);
        // As the machine does: the action shows the list once this display
        // has returned.
        connect(exportAction, &QAction::triggered, dialog.get(),
                &ExportSessionData::displayExportSessionDataWindow, Qt::QueuedConnection);
        // Spies on the signal itself, so the count is right as soon as the display returns,
        // although the queued slot has not run by then.
        QSignalSpy triggered(exportAction, &QAction::triggered);
        bool warned = false;
        ModalStep::when<MultipleClickersWarning>(
            [&](MultipleClickersWarning *shown) {
                warned = shown->showInitiator() == 3 && !shown->foundStudents.isEmpty();
                // Rejecting the warning does not end the export; the session list still opens, and
                // the next step depends on that.
                shown->reject();
            },
            this);
        ModalStep::when<ExportSessionData>(
            [&](ExportSessionData *list) {
                tickSession(list->table, QStringLiteral("Week 4"));
                clickNext(list);
            },
            this);
        ModalStep::when<ExportCustomization>(
            [&](ExportCustomization *options) { options->backButton->click(); }, this);
        dialog->displayExportSessionDataWindow();
        QVERIFY(warned);
        QCOMPARE(students.loads, 1);
        QCOMPARE(triggered.count(), 1);
        // Back leaves this flag set for the display that is still queued. That display uses it up,
        // as the check after it shows, so the check is skipped for one display only.
        QVERIFY(dialog->skipMultipleClickersCheck);
        QVERIFY(!QFile::exists(file));

        QStringList ticked;
        bool listAgain = false;
        // Shared by two displays, so it empties the list of ticks first; otherwise "Week 4" from
        // the first reading would still be there in the second. It ends by rejecting the list, so
        // no options dialog follows.
        auto readTicks = [&](ExportSessionData *list) {
            listAgain = true;
            ticked.clear();
            for (int row = 0; row < list->table->rowCount(); ++row)
                if (list->table->item(row, 0)->checkState() == Qt::Checked)
                    ticked << list->table->item(row, 0)->text();
            if (!ticked.isEmpty())
                saveScreenshot(*list, QStringLiteral("export-back-keeps-ticks"));
            list->reject();
        };
        // Registered before QTRY_VERIFY, which spins the event loop and so delivers the queued
        // display. Until then the second list has not been opened.
        ModalStep::when<ExportSessionData>(readTicks, this);
        QTRY_VERIFY(listAgain);
        QCOMPARE(ticked, QStringList{"Week 4"});
        QCOMPARE(students.loads, 1);
        QVERIFY(!dialog->skipMultipleClickersCheck);

        listAgain = false;
        // The last display is called directly, so the action must no longer be able to open the
        // list as well.
        disconnect(exportAction, &QAction::triggered, dialog.get(), nullptr);
        // With the skip flag used up the duplicate check runs again, so the warning needs a step
        // of its own before the list appears.
        ModalStep::when<MultipleClickersWarning>([](MultipleClickersWarning *shown) { shown->reject(); },
                                                 this);
        ModalStep::when<ExportSessionData>(readTicks, this);
        dialog->displayExportSessionDataWindow();
        QVERIFY(listAgain);
        QCOMPARE(ticked, QStringList());
    }

    void boxesOfTheList_data()
    {
        // The column type has to match the values exactly, hence the unsigned literals such as 4u
        // in the rows.
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<bool>("rosterFile");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("nothing ticked")
            << 1u << true << QStringList{"Export Session Data|No session selected to export|"};
        QTest::newRow("CMS 0 passes as General")
            << 0u << true << QStringList{"Export Session Data|No session selected to export|"};
        // Two boxes in order: the first comes at display and is answered with Import Roster, the
        // second when Next is pressed while the roster file is still missing.
        QTest::newRow("Canvas without roster")
            << 4u << false
            << QStringList{
                   "Roster not found.|There is no roster file present for the LMS selected in settings. "
                   "Please check your settings to ensure you have selected the correct LMS. To manually "
                   "import your roster, select Import Roster. Click OK to close this window.|",
                   "||File roster_canvas.csv not found"};
        QTest::newRow("Canvas with roster")
            << 4u << true << QStringList{"Export Session Data|No session selected to export|"};
    }
    // Next refuses and the list stays open; a missing roster is warned of
    // at display (its Import Roster asks for the import) and refused by Next.
    void boxesOfTheList()
    {
        QFETCH(unsigned, cms);
        QFETCH(bool, rosterFile);
        QFETCH(QStringList, boxes);
        course->settings->setCms(cms);
        // Types 0 and 1 work without a roster file, so one is written for higher types only.
        if (rosterFile && cms > 1)
            writeFile(course->course + QLatin1Char('/') + LMSManagement::getFileName(cms), "Student,ID\n");
        MessageBoxAnswerer answerer({QStringLiteral("Import Roster")});
        QSignalSpy imports(dialog.get(), &ExportSessionData::rosterImportRequested);
        bool stayedOpen = false;
        ModalStep::when<ExportSessionData>(
            [&](ExportSessionData *list) {
                clickNext(list);
                // Read straight after the click and before reject(), which would hide the list in
                // either case.
                stayedOpen = list->isVisible();
                list->reject();
            },
            this);
        dialog->displayExportSessionDataWindow();
        QVERIFY(stayedOpen);
        QCOMPARE(answerer.seen, boxes);
        // One request when the file is missing, none otherwise. Asking for the import does not end
        // the display, since the list step still runs in that row.
        QCOMPARE(imports.count(), rosterFile ? 0 : 1);
        // A stored 0 comes out as 1: the dialog works with the General type instead of carrying
        // the 0 along.
        QCOMPARE(dialog->lmsType, cms == 0 ? 1u : cms);
        QCOMPARE(chooserCalls, 0);
    }

    // Every type of the one list has a layout: a type left out would export
    // nothing and say nothing.
    void everyTypeWritesItsLayout_data()
    {
        QTest::addColumn<unsigned>("cms");
        // The rows are taken from the program's own table, so a type added there is tested without
        // a change here.
        for (const LMSTypeName &entry : lmsTypeNames)
            QTest::newRow(entry.code) << unsigned(entry.type);
    }
    void everyTypeWritesItsLayout()
    {
        QFETCH(unsigned, cms);
        course->settings->setCms(cms);
        // General and the types without a roster file name have no file to create; for the others
        // a heading line is enough to get past the roster check.
        if (cms != LMSGeneral && !LMSManagement::getFileName(cms).isEmpty())
            writeFile(course->course + QLatin1Char('/') + LMSManagement::getFileName(cms), "Student,ID\n");
        ModalStep::when<ExportSessionData>(
            [&](ExportSessionData *list) {
                list->selectAllButtonClicked();
                clickNext(list);
            },
            this);
        ModalStep::when<ExportCustomization>([&](ExportCustomization *options) { clickExport(options); },
                                             this);
        MessageBoxAnswerer answerer;
        dialog->displayExportSessionDataWindow();
        QCOMPARE(answerer.seen, QStringList{"Export Session Data|The scores were exported to " +
                                            QDir::toNativeSeparators(file) + ".|"});
        QCOMPARE(dialog->lmsType, cms);
        // A lone heading line would give a count of 1, so this asks for at least one further line.
        QVERIFY(TestFiles::readAll(file).count('\n') > 1);
    }

    // Escape answers the missing-roster box with OK, as the program's boxes
    // all answer it, while Import Roster stays its default button.
    void rosterNotFoundAnswersEscapeWithOk()
    {
        // Installed before the display, so that the rule is in force when the box opens.
        ModalBox::installEscapeRule();
        course->settings->setCms(4);
        QSignalSpy imports(dialog.get(), &ExportSessionData::rosterImportRequested);
        QString defaultText;
        QString clicked;
        bool closedByEscape = false;
        QTimer escape;
        // The box opens inside the display call, which does not return until it is answered, so a
        // timer looks for it from within the box's own event loop. No modal widget, another box,
        // or one not yet exposed just means trying again 10 ms later.
        connect(&escape, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->windowTitle() != QLatin1String("Roster not found.") ||
                !QTest::qWaitForWindowExposed(box, 0))
                return;
            // Stopped before anything that may process events, so that a further tick cannot
            // handle the same box twice.
            escape.stop();
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            saveScreenshot(*box, QStringLiteral("export-roster-not-found"));
            connect(box, &QMessageBox::buttonClicked, this,
                    [&clicked](QAbstractButton *button) { clicked = button->text(); });
            QTest::keyClick(box, Qt::Key_Escape);
            closedByEscape = !box->isVisible();
            // If Escape left the box open, the display would never return. Closing it here turns a
            // hang into a failed check on closedByEscape.
            if (!closedByEscape)
                box->done(QMessageBox::Cancel);
        });
        escape.start(10);
        bool listShown = false;
        ModalStep::when<ExportSessionData>(
            [&](ExportSessionData *list) {
                listShown = true;
                list->reject();
            },
            this);
        dialog->displayExportSessionDataWindow();
        // Covers the case where the box never appeared and the timer is still running.
        escape.stop();
        QVERIFY(closedByEscape);
        QCOMPARE(defaultText, QStringLiteral("Import Roster"));
        QCOMPARE(clicked, QStringLiteral("OK"));
        QCOMPARE(imports.count(), 0);
        QVERIFY(listShown);
    }

    void courseWithoutSessions()
    {
        for (const QString &name : QDir(course->course + QStringLiteral("/SessionData")).entryList({"*.xml"}))
            QVERIFY(QFile::remove(course->course + QStringLiteral("/SessionData/") + name));
        // The dialog has to go before the next line, since the assignment destroys the gradebook
        // it points to.
        dialog.reset();
        gradebook = course->loadedGradebook();
        QVERIFY(gradebook);
        warning = nullptr;
        makeDialog();
        MessageBoxAnswerer answerer;
        // No ModalStep is registered here: the display must show its box and return without
        // opening the list, which nothing would close.
        dialog->displayExportSessionDataWindow();
        QCOMPARE(answerer.seen, QStringList{"Export Session Data|No session data to export|"});
        QVERIFY(!dialog->isVisible());
    }

    // A file the folder refuses is reported and the old file kept; a
    // cancelled save dialog writes nothing and says nothing.
    void failedWrites_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("unwritable") << false << QStringList{"Export Session Data|Error writing to disk|"};
        QTest::newRow("cancelled") << true << QStringList{};
    }
    void failedWrites()
    {
        QFETCH(bool, cancelled);
        QFETCH(QStringList, boxes);
        QVERIFY(QDir().mkpath(QStringLiteral("locked")));
        const QString locked = QDir::current().absoluteFilePath(QStringLiteral("locked"));
        file = cancelled ? QString() : locked + QStringLiteral("/UploadFile.csv");
        // Written in both rows, so that a cancelled export is also shown to leave an existing file
        // alone.
        writeFile(locked + QStringLiteral("/UploadFile.csv"), "old\n");
        ModalStep::when<ExportSessionData>(
            [&](ExportSessionData *list) {
                list->selectAllButtonClicked();
                clickNext(list);
            },
            this);
        ModalStep::when<ExportCustomization>([&](ExportCustomization *options) { clickExport(options); },
                                             this);
        MessageBoxAnswerer answerer;
        {
            // The block limits the read-only state to the display; the old file is read back after
            // it.
            ReadOnlyFolder readOnly(locked, {QDir::currentPath()});
            dialog->displayExportSessionDataWindow();
        }
        QCOMPARE(answerer.seen, boxes);
        QCOMPARE(TestFiles::readAll(locked + QStringLiteral("/UploadFile.csv")), QByteArray("old\n"));
        QCOMPARE(chooserCalls, 1);
    }

    void optionsStartFromTheRememberedModes_data()
    {
        QTest::addColumn<int>("sessionMode");
        QTest::addColumn<int>("pointsMode");
        // Object names of the radio buttons expected to be on, separated by blanks.
        QTest::addColumn<QString>("checked");
        QTest::newRow("first export") << 0 << 0 << "eachSession totalPoints";
        QTest::newRow("aggregate, both") << 1 << 3 << "aggregateSession both";
        QTest::newRow("performance") << 0 << 1 << "eachSession performancePoints";
        // Any session mode but 0 in these rows selects the aggregate button, so 2 looks the same
        // as 1.
        QTest::newRow("participation") << 2 << 2 << "aggregateSession participationPoints";
        // An unknown points mode checks none of the points buttons, yet it is still handed back
        // unchanged below.
        QTest::newRow("unknown points mode") << 0 << 9 << "eachSession";
    }
    void optionsStartFromTheRememberedModes()
    {
        QFETCH(int, sessionMode);
        QFETCH(int, pointsMode);
        QFETCH(QString, checked);
        // Never shown: the constructor alone has to set the buttons from the two modes.
        ExportCustomization options(dialog.get(), actions.get(), sessionMode, pointsMode, nullptr);
        QStringList on;
        for (QRadioButton *button : options.findChildren<QRadioButton *>())
            if (button->isChecked())
                on << button->objectName();
        // Both lists are sorted, so the order in which the buttons are found or named does not
        // matter.
        on.sort();
        QStringList expected = checked.split(QLatin1Char(' '));
        expected.sort();
        QCOMPARE(on, expected);
        QCOMPARE(options.windowTitle(), QStringLiteral("Export Session Data"));
        QCOMPARE(options.buttonBox->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Export"));
        QVERIFY(options.isModal());
        // All start at values that cannot pass, false and -1, so the checks hold only if
        // getSelection() really fills them in.
        bool flags[4] = {false, false, false, false};
        int sessions = -1;
        int points = -1;
        QVERIFY(options.getSelection(flags[0], flags[1], flags[2], flags[3], sessions, points));
        QVERIFY(flags[0] && flags[1] && flags[2] && flags[3]);
        // Without a click the modes come back as given. Session mode 2 stays 2, although clicking
        // the aggregate button gives 1.
        QCOMPARE(sessions, sessionMode);
        QCOMPARE(points, pointsMode);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestExportSessionData)
#include "tst_exportsessiondata.moc"
