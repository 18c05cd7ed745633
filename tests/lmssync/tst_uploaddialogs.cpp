// The score upload's session choice and options over a real three-session
// course, and the transmission report, on a real X server: the checks at
// Next, the tables built and the signal at Upload, Cancel and Back, the
// modes kept for the next upload; the report's rows, sorting and short
// rows. Screenshots of each dialog.

#include "../gradebook/coursefixture.h"
#include "../reports/choicedriver.h"
#include "coursestudents.h"
#include "lmssync/transmissionreport.h"
#include "lmssync/uploadcustomization.h"
#include "lmssync/uploadsessiondata.h"
#include "polling/actionlist.h"
#include "polling/warning/multipleclickerswarning.h"
#include "reports/dlexportdata.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

// Finds the button box by its object name and clicks its Ok button, whatever text that button
// carries; on the session list it reads Next. Neither lookup is checked, so the dialog passed in
// must own a child named buttonBox with an Ok button.
void clickOk(QDialog *dialog)
{
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
}

QStringList column(QTableWidget *table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << (table->item(r, c) ? table->item(r, c)->text() : QStringLiteral("<none>"));
    return texts;
}

} // namespace

class TestUploadDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<CourseFixture> course;
    std::unique_ptr<CourseGradebook> gradebook;
    // The action list gets a raw pointer to this, so it is declared first and destroyed later.
    // cleanup() does not reset it; init() replaces it once the old list is gone.
    std::unique_ptr<BallotixVariables> actionVariables;
    std::unique_ptr<ActionList> actions;
    CourseStudents students;
    std::unique_ptr<MultipleClickersWarning> warning;
    std::unique_ptr<UploadSessionData> dialog;
    // Owns the steps of one test function, so none outlives it.
    std::unique_ptr<QObject> steps;

    // Looks the action up by its number on every call, because init() builds a new list for each
    // test. value() gives null for an unknown number, and the callers use the result unchecked.
    QAction *syncScores() const { return actions->actions.value(29); }

private slots:
    void initTestCase()
    {
        // A directory already set in the environment wins; otherwise the screenshots go below the
        // current directory.
        if (!qEnvironmentVariableIsSet("BALLOTIX_SCREENSHOT_DIR"))
            qputenv("BALLOTIX_SCREENSHOT_DIR",
                    (QDir::currentPath() + QStringLiteral("/screenshots")).toUtf8());
    }
    void init()
    {
        // The order matters: the course files must exist before the gradebook loads them, and the
        // dialog takes raw pointers to the objects built before it.
        course = std::make_unique<CourseFixture>();
        course->writeCourse();
        gradebook = course->makeGradebook();
        QVERIFY(gradebook->load());
        actionVariables = std::make_unique<BallotixVariables>();
        actions = std::make_unique<ActionList>(actionVariables.get());
        // The student double is a plain member that lives through all test functions, so its load
        // counter has to be set back by hand.
        students.loads = 0;
        // The same double is passed for two of the constructor's parameters, so one counter serves
        // both.
        warning =
            std::make_unique<MultipleClickersWarning>(course->settings.get(), &students, &students, nullptr);
        dialog = std::make_unique<UploadSessionData>(actions.get(), course->settings.get(),
                                                     &course->variables, warning.get(), gradebook.get());
        // Starting from enabled, a later disabled state can be put down to the upload.
        syncScores()->setEnabled(true);
        steps = std::make_unique<QObject>();
    }
    void cleanup()
    {
        // The steps go first, so that one still waiting for a dialog that did not open cannot act
        // on a later test. The dialog goes before the warning, gradebook, actions and course it
        // points to.
        steps.reset();
        dialog.reset();
        warning.reset();
        gradebook.reset();
        actions.reset();
        course.reset();
    }

    void form()
    {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Upload Scores to LMS"));
        QCOMPARE(dialog->label->text(), QStringLiteral("Select the session(s) to upload."));
        QCOMPARE(dialog->buttonBox->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Next"));
        // Built directly and not shown. With zero for both number arguments it must start with
        // eachSession and totalPoints checked.
        UploadCustomization options(dialog.get(), actions.get(), 0, 0, nullptr);
        QCOMPARE(options.windowTitle(), QStringLiteral("Upload Scores to LMS"));
        QCOMPARE(options.label->text(), QStringLiteral("Customize your uploaded data."));
        QCOMPARE(options.PointsGroupBox->title(), QStringLiteral("Points Uploaded"));
        QCOMPARE(options.buttonBox->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Upload"));
        QVERIFY(options.eachSession->isChecked());
        QVERIFY(options.totalPoints->isChecked());
    }

    // What Next says for the course's roster source and the ticks; past
    // Next the options dialog opens (and is cancelled here).
    void next_data()
    {
        // Qt Test runs next() once per row, with init() and cleanup() around each, so no tick or
        // mode carries over from one row to the next. Expected box texts have three parts split by
        // bars, and an empty part keeps its bar.
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("optionsShown");
        // A session is ticked here, so the refusal comes from the roster file and not from an
        // empty selection.
        QTest::newRow("Canvas without its roster file")
            << 4u << QStringList{"Week 1"} << QStringList{"||File roster_canvas.csv not found"} << false;
        QTest::newRow("General, nothing ticked")
            << 1u << QStringList() << QStringList{"Upload Session Data|No session selected to upload|"}
            << false;
        QTest::newRow("CMS 0 as General, nothing ticked")
            << 0u << QStringList() << QStringList{"Upload Session Data|No session selected to upload|"}
            << false;
        QTest::newRow("General, no roster check") << 1u << QStringList{"Quiz"} << QStringList() << true;
        QTest::newRow("CMS 0, no roster check") << 0u << QStringList{"Week 2"} << QStringList() << true;
    }
    void next()
    {
        QFETCH(unsigned, cms);
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, boxes);
        QFETCH(bool, optionsShown);
        course->settings->setCms(cms);
        // Bob's two remotes: the warning opens for a General roster.
        ModalStep::when<MultipleClickersWarning>([](MultipleClickersWarning *shown) { shown->reject(); },
                                                 steps.get());
        QSignalSpy started(dialog.get(), &UploadSessionData::onStartUploadingScores);
        bool stillOpen = false;
        // The steps are set up before the display call below, which returns after the dialogs have
        // closed. The outcomes are therefore collected in local variables and compared after that
        // call.
        ModalStep::when<UploadSessionData>(
            [&](UploadSessionData *list) {
                QCOMPARE(column(list->table, 0), (QStringList{"Quiz", "Week 2", "Week 1"}));
                for (const QString &tick : ticks)
                    tickSession(list->table, tick);
                {
                    // The answerer lives just for the click on Next, so the boxes it has seen are
                    // the ones that click raised.
                    MessageBoxAnswerer answerer;
                    clickOk(list);
                    QCOMPARE(answerer.seen, boxes);
                }
                // A refused Next leaves the list open, and the step must then close it or the
                // display call would not return. After an accepted Next the list is already
                // hidden.
                stillOpen = list->isVisible();
                if (stillOpen)
                    list->reject();
            },
            steps.get());
        bool shown = false;
        ModalStep::when<UploadCustomization>(
            [&](UploadCustomization *options) {
                shown = true;
                options->buttonBox->button(QDialogButtonBox::Cancel)->click();
            },
            steps.get());
        dialog->displayUploadSessionDataWindow();
        // Exactly one of two outcomes is allowed: the list stayed open, or the options dialog
        // appeared.
        QCOMPARE(stillOpen, !optionsShown);
        QCOMPARE(shown, optionsShown);
        QCOMPARE(started.size(), 0);
        QVERIFY(syncScores()->isEnabled());
        // CMS 0 is stored as type 1; other values are kept, so 4 stays 4.
        QCOMPARE(dialog->lmsType, cms == 0 ? 1u : cms);
    }

    // Upload builds the score export's tables from the rows ticked (by
    // session index, whatever the sort) and the modes chosen, signals
    // once and disables Sync Scores; the next upload opens with those modes,
    // and Cancel there builds nothing.
    void uploadAndRememberedModes()
    {
        // Without the duplicate remotes: no warning to answer.
        writeFile(course->course + QStringLiteral("/SessionData/RemoteID.csv"), "\"#1A2B3C4D\",\"AB02\"\n");
        // init() loaded the course before the remote file was rewritten, so it has to be loaded
        // again.
        QVERIFY(gradebook->load());
        QSignalSpy started(dialog.get(), &UploadSessionData::onStartUploadingScores);
        ModalStep::when<UploadSessionData>(
            [&](UploadSessionData *list) {
                // Sorting before ticking shows that the selection follows the session and not its
                // row.
                list->table->sortItems(1, Qt::AscendingOrder);
                tickSession(list->table, QStringLiteral("Week 1"));
                tickSession(list->table, QStringLiteral("Quiz"));
                saveScreenshot(*list, QStringLiteral("upload-sessions"));
                clickOk(list);
            },
            steps.get());
        ModalStep::when<UploadCustomization>(
            [&](UploadCustomization *options) {
                options->aggregateSession->click();
                options->both->click();
                saveScreenshot(*options, QStringLiteral("upload-options"));
                options->buttonBox->button(QDialogButtonBox::Ok)->click();
            },
            steps.get());
        dialog->displayUploadSessionDataWindow();
        QCOMPARE(started.size(), 1);
        QVERIFY(!syncScores()->isEnabled());
        // The keys are session indexes: Quiz is 0 and Week 1 is 2. Index 1, Week 2, was not ticked
        // and must be absent.
        QCOMPARE(dialog->selectedSessions, (QMap<int, QStringList>{{0, {"Quiz"}}, {2, {"Week 1"}}}));
        QCOMPARE(dialog->sessionMode, 1);
        QCOMPARE(dialog->pointsMode, 3);

        // The expected tables come from a separate export object over the same course, called with
        // the dialog's selection and with 1 and 3, the two modes just checked.
        DLExportData exportData(course->settings.get(), &course->variables, gradebook.get());
        exportData.loadCourseData();
        QMap<int, QStringList> grades, points;
        exportData.buildUploadScoresTable(grades, points, dialog->selectedSessions, true, true, true, true, 1,
                                          3);
        // More than one row is required because row 0 is the header; without this check two empty
        // tables would also compare equal.
        QVERIFY(grades.size() > 1);
        QCOMPARE(dialog->gradeRows, grades);
        QCOMPARE(dialog->pointsRows, points);
        QCOMPARE(grades.value(0).mid(0, 4),
                 (QStringList{"Last Name", "First Name", "Student ID", "Remote ID"}));

        // The first upload left the action disabled. It is enabled again so that the check after
        // Cancel means something.
        syncScores()->setEnabled(true);
        bool reopened = false;
        ModalStep::when<UploadSessionData>(
            [&](UploadSessionData *list) {
                // Index 2 is Week 1, ticked in the first upload. The modes are remembered, but the
                // ticks are not.
                QCOMPARE(list->sessionItems.value(2)->checkState(), Qt::Unchecked);
                list->selectAllButtonClicked();
                clickOk(list);
            },
            steps.get());
        ModalStep::when<UploadCustomization>(
            [&](UploadCustomization *options) {
                // The remembered modes are read before the next click changes them. That click on
                // totalPoints is followed by Cancel, so pointsMode must still be 3 at the end.
                reopened = options->aggregateSession->isChecked() && options->both->isChecked();
                options->totalPoints->click();
                options->buttonBox->button(QDialogButtonBox::Cancel)->click();
            },
            steps.get());
        // Drops the first upload's rows, which would otherwise hide whether Cancel built new ones.
        dialog->gradeRows.clear();
        dialog->displayUploadSessionDataWindow();
        QVERIFY(reopened);
        // The spy covers both displays, so a count still at 1 means the cancelled one sent no
        // signal.
        QCOMPARE(started.size(), 1);
        QVERIFY(syncScores()->isEnabled());
        QVERIFY(dialog->gradeRows.isEmpty());
        QCOMPARE(dialog->pointsMode, 3);
    }

    // Bob's two remotes answered in one session: the first display warns
    // (initiator 5); Back triggers action 33, whose list comes back with the
    // session ticked before and no second check; a normal display after it
    // checks again and starts with nothing ticked.
    void backWithoutASecondCheck()
    {
        QAction *uploadAction = actions->actions.value(33);
        QVERIFY(uploadAction);
        // Back triggers the action while the first display call is still running. The queued
        // connection delays the second display until the event loop runs again, after the step
        // that answers it has been set up.
        connect(uploadAction, &QAction::triggered, dialog.get(),
                &UploadSessionData::displayUploadSessionDataWindow, Qt::QueuedConnection);
        QSignalSpy triggered(uploadAction, &QAction::triggered);
        bool warned = false;
        ModalStep::when<MultipleClickersWarning>(
            [&](MultipleClickersWarning *shown) {
                warned = shown->showInitiator() == UploadSessionData::uploadInitiator &&
                         !shown->foundStudents.isEmpty();
                shown->reject();
            },
            steps.get());
        ModalStep::when<UploadSessionData>(
            [&](UploadSessionData *list) {
                tickSession(list->table, QStringLiteral("Week 2"));
                clickOk(list);
            },
            steps.get());
        ModalStep::when<UploadCustomization>(
            [&](UploadCustomization *options) { options->backButton->click(); }, steps.get());
        QSignalSpy started(dialog.get(), &UploadSessionData::onStartUploadingScores);
        dialog->displayUploadSessionDataWindow();
        QVERIFY(warned);
        // The load counter stands for the number of checks: 1 after the first display, still 1
        // after Back, and 2 after the normal display at the end.
        QCOMPARE(students.loads, 1);
        QCOMPARE(triggered.size(), 1);

        auto ticked = [](UploadSessionData *list) {
            QStringList names;
            for (QTableWidgetItem *item : qAsConst(list->sessionItems))
                if (item->checkState() == Qt::Checked)
                    names << item->text();
            return names;
        };
        // The placeholder differs from every expected result, so a list that did not open cannot
        // pass. This matters most for the last comparison, which expects an empty list.
        QStringList tickedAfterBack{QStringLiteral("<not shown>")};
        ModalStep::when<UploadSessionData>(
            [&](UploadSessionData *list) {
                tickedAfterBack = ticked(list);
                saveScreenshot(*list, QStringLiteral("upload-sessions-after-back"));
                list->reject();
            },
            steps.get());
        // Runs the event loop until the queued display has opened the list and its step has stored
        // the ticks.
        QTRY_COMPARE(tickedAfterBack, QStringList{QStringLiteral("Week 2")});
        QCOMPARE(students.loads, 1);
        QCOMPARE(started.size(), 0);

        // The normal display checks again, so the warning needs a new step to close it.
        ModalStep::when<MultipleClickersWarning>([](MultipleClickersWarning *shown) { shown->reject(); },
                                                 steps.get());
        QStringList tickedAfterOpening{QStringLiteral("<not shown>")};
        ModalStep::when<UploadSessionData>(
            [&](UploadSessionData *list) {
                tickedAfterOpening = ticked(list);
                list->reject();
            },
            steps.get());
        dialog->displayUploadSessionDataWindow();
        QCOMPARE(students.loads, 2);
        QCOMPARE(tickedAfterOpening, QStringList());
    }

    void noSessions()
    {
        // Removes the session files and then reloads, which leaves a course without sessions.
        for (const QString &file : QDir(course->course + QStringLiteral("/SessionData"))
                                       .entryList({QStringLiteral("L*.xml")}, QDir::Files))
            QVERIFY(QFile::remove(course->course + QStringLiteral("/SessionData/") + file));
        QVERIFY(gradebook->load());
        // Must exist before the display call, since the message box opens inside it. No step is
        // set up for the list, because the call should end at the box.
        MessageBoxAnswerer answerer;
        dialog->displayUploadSessionDataWindow();
        QCOMPARE(answerer.seen, QStringList{"Upload Session Data|No session data to upload|"});
    }

    void reportRows()
    {
        TransmissionReport report;
        QCOMPARE(report.windowTitle(), QStringLiteral("Transmission Report"));
        QTableWidget *table = report.table();
        // The first field of each row is not what the table shows: column 0 holds the row's
        // position counted from 0, so "1", "2", "3" appear as 0, 1, 2. The other five fields go to
        // columns 1 to 5 unchanged.
        report.rows = {
            {"1", "Student(s) not enrolled in LMS", "", "Week 1", "zz09", "10.00"},
            {"2", "Uploaded score less than existing score in LMS", "BIO", "Week 2", "ab02", "3.00"},
            {"3", "Generic Error", "", "Quiz", "mc03", ""}};
        ModalStep::when<TransmissionReport>(
            [&](TransmissionReport *shown) {
                saveScreenshot(*shown, QStringLiteral("transmission-report"));
                shown->buttons()->button(QDialogButtonBox::Close)->click();
            },
            steps.get());
        report.displayTransmissionReportWindow();
        QCOMPARE(column(table, 0), (QStringList{"0", "1", "2"}));
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c)
            headers << table->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"#", "Transmission Issue", "LMS Course", "Ballotix Session",
                                       "Student ID", "Score"}));
        // Starts at column 1 because column 0 differs from the stored field.
        for (int r = 0; r < 3; ++r)
            for (int c = 1; c < 6; ++c)
                QCOMPARE(table->item(r, c)->text(), report.rows.at(r).at(c));

        // A header click sorts the rows; each cell keeps its row's position.
        QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(table->horizontalHeader()->sectionViewportPosition(4) + 5, 5));
        // The IDs were zz09, ab02, mc03 at positions 0, 1, 2. Sorted ascending they read ab02,
        // mc03, zz09, so column 0 becomes 1, 2, 0.
        QCOMPARE(column(table, 4), (QStringList{"ab02", "mc03", "zz09"}));
        QCOMPARE(column(table, 0), (QStringList{"1", "2", "0"}));
        // Each cell carries its row's original position as status tip, and it must still agree
        // with column 0 after the sort.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 6; ++c)
                QCOMPARE(table->item(r, c)->statusTip(), table->item(r, 0)->text());

        // A second, shorter display shows only its rows; a short row empty cells.
        report.rows = {{"1", "Generic Error", "x"}};
        // Filled without showing the dialog, while the table is still sorted by the click above.
        // The two surplus rows must go, and numbering starts again at 0.
        report.fillTable();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(column(table, 0), QStringList{"0"});
        QCOMPARE(column(table, 1), QStringList{"Generic Error"});
        QCOMPARE(column(table, 2), QStringList{"x"});
        // The row has three fields, so columns 3 to 5 have no data. They must still hold items, as
        // the text is read without a null check.
        for (int c = 3; c < 6; ++c)
            QCOMPARE(table->item(0, c)->text(), QString());
    }
};

// Creates the application object and runs the private slots. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestUploadDialogs)
#include "tst_uploaddialogs.moc"
