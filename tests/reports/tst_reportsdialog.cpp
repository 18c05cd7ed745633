// The report dialog over a loaded course: its form and choices, the checks
// before a run, and whole runs through the real builders, templates and
// engine. The folder and file dialogs are answered through the dialog's
// choosers, the session chooser is the real one, and the opener is caught by
// a URL handler.

#include "gradebook/coursefixture.h"
#include "reports/choicedriver.h"
#include "reports/datalayer/sessionreportentry.h"
#include "reports/listsessions.h"
#include "reports/myreport.h"
#include "reports/progress.h"
#include "reports/reports.h"
#include "support/messageboxanswerer.h"
#include "support/screenshots.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>

// Records what the desktop was asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Filled by open() in the order the requests arrive; init() empties it so each test counts its
    // own.
    QList<QUrl> urls;
public slots:
    // Has to stay a slot, since QDesktopServices finds the handler by its name "open" through the
    // meta-object.
    void open(const QUrl &url) { urls << url; }
};

// Each test gets a fresh course from init(), calls makeDialog() once the course stands as it wants
// it, and then drives the modal dialog through openAnd(). The choosers write what they were asked
// into the call lists and return the prepared answers, so a test sets the answers first and
// compares the lists afterwards.
class TestReportsDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<CourseFixture> course;
    // Reports holds a plain pointer to this gradebook, so it has to outlive the dialog.
    std::unique_ptr<CourseGradebook> gradebook;
    std::unique_ptr<Reports> reports;
    // One entry per call, as "caption|start folder".
    QStringList folderCalls;
    // Starts as destination() in each test; empty plays the user cancelling.
    QString folderAnswer;
    // One entry per call, as "caption|folder|filter".
    QStringList fileCalls;
    QString fileAnswer;
    // Runs while the folder chooser is being answered, which is a known point inside a run: the
    // choices are accepted and the reports are not yet built.
    std::function<void()> whenFolderAsked;
    int choosersShown = 0;
    // A member rather than a local because the handler is registered from initTestCase() to
    // cleanupTestCase().
    UrlCatcher catcher;
    // Owns the steps waiting for a dialog, so none outlives its test.
    std::unique_ptr<QObject> steps;
    // The engine's table as built; a test may point a report at a missing template.
    QMap<QString, QString> templates;

    // Loads the gradebook before the dialog is built over it. A test that moves the course must do
    // so before this call, because the paths are taken from the course and its settings.
    void makeDialog()
    {
        gradebook = course->makeGradebook();
        QVERIFY(gradebook->load());
        reports =
            std::make_unique<Reports>(course->settings.get(), &course->variables, nullptr, gradebook.get());
        reports->progress->setShowDelay(1);
        // The call is recorded first, then the hook runs, then the answer is read, so a hook could
        // still change the answer.
        reports->setFolderChooser([this](QWidget *, const QString &caption, const QString &start) {
            folderCalls << caption + QLatin1Char('|') + start;
            if (whenFolderAsked)
                whenFolderAsked();
            return folderAnswer;
        });
        reports->setFileChooser(
            [this](QWidget *, const QString &caption, const QString &folder, const QString &filter) {
                fileCalls << caption + QLatin1Char('|') + folder + QLatin1Char('|') + filter;
                return fileAnswer;
            });
        // A fixed time makes the archive names predictable: 14 March 2024, 9:15:02 becomes
        // "_03_14_2024_09_15_02". It also puts two runs in the same second, which threeReports()
        // relies on.
        reports->setClock([] { return QDateTime(QDate(2024, 3, 14), QTime(9, 15, 2)); });
    }

    // Opens the dialog and runs act once it is up; returns when it closed.
    void openAnd(std::function<void(Reports *)> act)
    {
        // Must be registered before displayReportsWindow(), which blocks until the dialog closes.
        ModalStep::when<Reports>(
            [act](Reports *dialog) {
                act(dialog);
                // A failed QVERIFY or QCOMPARE in act returns from act alone, so this still closes
                // the dialog and lets the blocking call return. After a finished run the dialog is
                // already hidden and is left as it is.
                if (dialog->isVisible())
                    dialog->reject();
            },
            steps.get());
        reports->displayReportsWindow();
    }
    // The Ok button carries the text "Next". The click is synchronous: when it returns, the run
    // has finished, been refused or been cancelled, so the caller can check the outcome on its
    // next line.
    static void next(Reports *dialog) { dialog->buttonBox->button(QDialogButtonBox::Ok)->click(); }
    // The session chooser, when it comes, ticks every session and goes on.
    void chooseAllSessions()
    {
        // Call this before openAnd(), because the chooser appears while next() is still on the
        // stack. One registration serves one run, so threeReports() repeats it for its second.
        ModalStep::when<ListSessions>(
            [this](ListSessions *chooser) {
                ++choosersShown;
                chooser->selectAllButtonClicked();
                chooser->nextButtonClicked();
            },
            steps.get());
    }
    static void tick(Reports *dialog, std::initializer_list<QCheckBox *> boxes)
    {
        // An opening ticks Student Name and Overall Summary, and click() toggles, so without this
        // a wanted box that was already ticked would be switched off. Clicking rather than
        // setChecked() also sends the clicked signal, as a user would.
        dialog->unselectAllButtonClicked();
        for (QCheckBox *box : boxes)
            box->click();
    }
    // Worked out from the course path at each call, so it follows a renamed course; a folderAnswer
    // stored earlier does not.
    QString destination() const { return course->course + QStringLiteral("/Reports"); }
    // Sorted by name, and empty for a folder that does not exist, so tests that care about the
    // folder itself check it separately.
    QStringList files(const QString &folder, const QString &pattern) const
    {
        return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        // Requests to open local files go to the catcher, so no desktop program starts during the
        // tests.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        MyReport::initParameters();
        // Copied once the engine has filled its table; init() puts this copy back, which undoes
        // the entry oneFailedReportOfThree() replaces.
        templates = MyReport::parameters;
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        steps = std::make_unique<QObject>();
        course = std::make_unique<CourseFixture>();
        course->writeCourse();
        folderCalls.clear();
        fileCalls.clear();
        folderAnswer = destination();
        fileAnswer.clear();
        // A hook may capture locals of a test that has returned, as in aRunGuardsTheGradebook(),
        // so it must not be carried into the next one.
        whenFolderAsked = nullptr;
        choosersShown = 0;
        catcher.urls.clear();
        MyReport::parameters = templates;
    }
    void cleanup()
    {
        // Torn down from the user to the used: waiting steps first, then the dialog, then the
        // gradebook it points to, and last the course whose settings and variables the dialog was
        // given.
        steps.reset();
        reports.reset();
        gradebook.reset();
        course.reset();
    }

    void form()
    {
        makeDialog();
        openAnd([](Reports *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("Reports"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Report Settings"));
            QCOMPARE(dialog->buttonBox->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Next"));
            QCOMPARE(dialog->questionDetail->text(), QStringLiteral("Question Detail Report"));
            QCOMPARE(dialog->questionNote->text(), QStringLiteral(" (only available in CSV format)"));
            QCOMPARE(dialog->questionNote->font().pointSize(),
                     dialog->questionDetail->font().pointSize() - 1);
            QCOMPARE(dialog->formatButtonGroup->id(dialog->excelRadioButton), 0);
            QCOMPARE(dialog->formatButtonGroup->id(dialog->htmlRadioButton), 1);
            // Equal limits mean the window cannot be resized.
            QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
            QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
            // The picture is taken after the window has really been shown.
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            saveScreenshot(*dialog, QStringLiteral("reports-opened"));
            dialog->questionDetail->click();
            saveScreenshot(*dialog, QStringLiteral("reports-question-detail"));
        });
    }

    // Whatever was chosen last, an opening shows Student Name, Overall
    // Summary and Excel.
    void openingResetsTheChoices()
    {
        makeDialog();
        openAnd([](Reports *dialog) {
            dialog->selectAllButtonClicked();
            dialog->htmlRadioButton->click();
            dialog->questionDetail->click();
        });
        // From here on the folder dialog counts as cancelled, so the second opening reaches it
        // without building anything.
        folderAnswer.clear();
        openAnd([](Reports *dialog) {
            dialog->selectAllButtonClicked();
            // Unticks the session summary that Select All has just ticked. With it on, the run
            // would ask for sessions, and no step waits here to answer that chooser.
            dialog->sessionSummary->click();
            next(dialog); // runs to the folder dialog, cancelled
        });
        openAnd([](Reports *dialog) {
            QVERIFY(dialog->studentName->isChecked());
            QVERIFY(dialog->overallSummary->isChecked());
            for (QCheckBox *box : {dialog->studentID, dialog->clickerID, dialog->sessionSummary,
                                   dialog->studentSummary, dialog->questionDetail})
                QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
            QVERIFY(dialog->excelRadioButton->isChecked());
            QVERIFY(dialog->excelRadioButton->isEnabled() && dialog->sessionSummary->isEnabled());
        });
    }

    void selectAllDeselectAndQuestionDetail()
    {
        makeDialog();
        openAnd([](Reports *dialog) {
            const QList<QCheckBox *> six{dialog->studentName,    dialog->studentID,
                                         dialog->clickerID,      dialog->overallSummary,
                                         dialog->sessionSummary, dialog->studentSummary};
            // Puts the form in its locked state first, so that Select All has to release the
            // summaries as well as tick them.
            dialog->questionDetail->click();
            dialog->selectAll->click();
            for (QCheckBox *box : six)
                QVERIFY2(box->isChecked() && box->isEnabled(), qPrintable(box->objectName()));
            QVERIFY(!dialog->questionDetail->isChecked());
            // Question detail excludes the three summaries and both formats: they are cleared or
            // disabled, while the student information stays as chosen. A second click enables them
            // again.
            dialog->questionDetail->click();
            for (QCheckBox *box : {dialog->overallSummary, dialog->sessionSummary, dialog->studentSummary})
                QVERIFY(!box->isChecked() && !box->isEnabled());
            QVERIFY(!dialog->excelRadioButton->isEnabled() && !dialog->htmlRadioButton->isEnabled());
            QVERIFY(dialog->studentID->isChecked());
            dialog->questionDetail->click();
            for (QCheckBox *box : {dialog->overallSummary, dialog->sessionSummary, dialog->studentSummary})
                QVERIFY(box->isEnabled());
            QVERIFY(dialog->excelRadioButton->isEnabled() && dialog->htmlRadioButton->isEnabled());
            dialog->unselectAll->click();
            for (QCheckBox *box : six)
                QVERIFY(!box->isChecked());
        });
    }

    void validation_data()
    {
        // Holds object names, which validation() looks up with findChild().
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("sessionsAsked");
        // Student information is ticked here, but no report type.
        QTest::newRow("nothing") << QStringList{"studentName"} << true << false;
        QTest::newRow("student summary, no information") << QStringList{"studentSummary"} << true << false;
        QTest::newRow("question detail, no information") << QStringList{"questionDetail"} << true << false;
        // The overall and session summaries go ahead without student information, unlike the two
        // reports refused above; the session summary then asks for sessions.
        QTest::newRow("overall, no information") << QStringList{"overallSummary"} << false << false;
        QTest::newRow("session, no information") << QStringList{"sessionSummary"} << false << true;
        QTest::newRow("student summary with a name")
            << QStringList{"studentSummary", "studentName"} << false << false;
    }
    void validation()
    {
        QFETCH(QStringList, ticked);
        QFETCH(bool, refused);
        QFETCH(bool, sessionsAsked);
        makeDialog();
        // Ends an accepted run at the folder dialog, so no row builds a report and the form should
        // still be open in each case.
        folderAnswer.clear();
        MessageBoxAnswerer answerer;
        // A chooser that comes is cancelled.
        ModalStep::when<ListSessions>(
            [this](ListSessions *chooser) {
                ++choosersShown;
                chooser->reject();
            },
            steps.get());
        openAnd([&](Reports *dialog) {
            dialog->unselectAllButtonClicked();
            for (const QString &name : ticked)
                dialog->findChild<QCheckBox *>(name)->click();
            next(dialog);
            QVERIFY(dialog->isVisible());
            for (const QString &name : ticked)
                QVERIFY(dialog->findChild<QCheckBox *>(name)->isChecked());
        });
        QCOMPARE(
            answerer.seen,
            refused ? QStringList{"Report Settings|Please select student information and a report type. Then "
                                  "try again.|"}
                    : QStringList());
        QCOMPARE(choosersShown, sessionsAsked ? 1 : 0);
        // The folder is asked for after the checks and the session chooser. "overall, no
        // information" is neither refused nor asked for sessions, giving 1 call; "session, no
        // information" stops at its cancelled chooser, giving 0.
        QCOMPARE(folderCalls.size(), refused || sessionsAsked ? 0 : 1);
    }

    void questionDetailAlone()
    {
        makeDialog();
        chooseAllSessions();
        // Shows that the folder found below was made by this run.
        QVERIFY(!QDir(course->course + "/Reports/CSV").exists());
        openAnd([this](Reports *dialog) {
            tick(dialog, {dialog->studentID, dialog->questionDetail});
            next(dialog);
            QVERIFY(!dialog->isVisible());
            // Reset after the run.
            QVERIFY(!dialog->questionDetail->isChecked());
            QVERIFY(dialog->overallSummary->isEnabled() && dialog->excelRadioButton->isEnabled());
        });
        QCOMPARE(choosersShown, 1);
        QCOMPARE(folderCalls,
                 QStringList{"Select Destination Folder for Report File(s)|" + course->course + "/Reports"});
        // The CSV files land under the course's own Reports folder, one per session, in name
        // order.
        QCOMPARE(files(course->course + "/Reports/CSV", "*.csv"),
                 (QStringList{"Quiz.csv", "Week_1.csv", "Week_2.csv"}));
        QVERIFY(QDir(destination() + "/xmlDataArchive").exists());
        QVERIFY(fileCalls.isEmpty());
    }

    void folderCancelledKeepsTheDialogOpen()
    {
        makeDialog();
        chooseAllSessions();
        folderAnswer.clear();
        bool stayed = false;
        openAnd([&](Reports *dialog) {
            tick(dialog, {dialog->studentID, dialog->questionDetail});
            next(dialog);
            // Read inside the step, because openAnd() rejects a dialog that is still open as soon
            // as the step returns.
            stayed = dialog->isVisible();
        });
        QVERIFY(stayed);
        // The CSV folder is made before the destination is asked for, so a cancelled run leaves it
        // behind, empty.
        QVERIFY(QDir(course->course + "/Reports/CSV").exists());
        QVERIFY(files(course->course + "/Reports/CSV", "*.csv").isEmpty());
    }

    // No chooser, a bar of range 0, one entry per session with empty names,
    // the opener handed the chosen file's URL even through "#" and "%".
    void overallAloneOpensTheChosenReport()
    {
        // In a URL "#" starts a fragment and "%" an escape, so a path pasted in unencoded would be
        // cut short or misread.
        const QString bio = QDir::current().absoluteFilePath(QStringLiteral("Classes/Bio #1 100%"));
        QVERIFY(QDir().rename(course->course, bio));
        // The fixture and the settings must both learn the new path before makeDialog(), and
        // folderAnswer is set again because init() stored the old one.
        course->course = bio;
        course->settings->setCurrentCoursePath(bio);
        folderAnswer = destination();
        fileAnswer = destination() + QStringLiteral("/Overall_Summary_Report.xlsx");
        makeDialog();
        MessageBoxAnswerer answerer;
        // Counts a chooser that should not come, so the check below has something to fail on.
        ModalStep::when<ListSessions>([this](ListSessions *) { ++choosersShown; }, steps.get());
        openAnd([this](Reports *dialog) {
            tick(dialog, {dialog->overallSummary});
            next(dialog);
        });
        QCOMPARE(answerer.seen, QStringList());
        QCOMPARE(choosersShown, 0);
        // With the minimum also 0, Qt shows a busy bar instead of a percentage.
        QCOMPARE(reports->progress->progressBar->maximum(), 0);
        QCOMPARE(reports->sessionReports.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(reports->sessionReports.at(i).sessionIndex, i);
            QVERIFY(reports->sessionReports.at(i).reportFileName.isEmpty());
            QVERIFY(reports->sessionReports.at(i).dataFileName.isEmpty());
        }
        QVERIFY(QFile::exists(fileAnswer));
        QCOMPARE(fileCalls, QStringList{"Report File(s)|" + destination() + "|Report Files (*.xlsx)"});
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.at(0), QUrl::fromLocalFile(fileAnswer));
        QCOMPARE(catcher.urls.at(0).toLocalFile(), fileAnswer);
        // Three slashes come before a local path; a fourth would mean the path's leading slash was
        // added twice.
        QVERIFY(catcher.urls.at(0).toString().startsWith("file:///"));
        QVERIFY(!catcher.urls.at(0).toString().startsWith("file:////"));
    }

    void threeReports_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("xlsx") << false;
        QTest::newRow("html") << true;
    }
    // Overall, session and student summaries in one run; the data files go to
    // the archive under the run's time, and a second run in the same second
    // leaves the clashing data files where they are.
    void threeReports()
    {
        QFETCH(bool, html);
        makeDialog();
        MessageBoxAnswerer answerer;
        const QString suffix = html ? QStringLiteral(".htm") : QStringLiteral(".xlsx");
        // The same dialog, clock and destination serve both runs, which makes the second run's
        // archive names equal the first's.
        for (int run = 0; run < 2; ++run) {
            chooseAllSessions();
            openAnd([html](Reports *dialog) {
                dialog->selectAllButtonClicked();
                if (html)
                    dialog->htmlRadioButton->click();
                next(dialog);
            });
        }
        QVERIFY2(answerer.seen.isEmpty(), qPrintable(answerer.seen.join('\n')));
        const QStringList reportsMade = files(destination(), "*" + suffix);
        QVERIFY2(reportsMade.contains("Overall_Summary_Report" + suffix), qPrintable(reportsMade.join(',')));
        QVERIFY(reportsMade.contains("Student_Summary_Report" + suffix));
        QCOMPARE(reportsMade.filter(QStringLiteral("Session_Report")).size(), 3);
        // Still three after two runs: the list is built anew for a run, not added to.
        QCOMPARE(reports->sessionReports.size(), 3);
        for (const SessionReportEntry &entry : qAsConst(reports->sessionReports))
            QVERIFY(reportsMade.contains(entry.reportFileName));
        const QStringList archived = files(destination() + "/xmlDataArchive", "*.xml");
        QVERIFY2(archived.contains("Overall_Summary_Report_03_14_2024_09_15_02.xml"),
                 qPrintable(archived.join(',')));
        QVERIFY(archived.contains("Student_Summary_Report_03_14_2024_09_15_02.xml"));
        // Three and not six, because the second run's session files could not be moved in; they
        // are counted beside the reports just below.
        QCOMPARE(archived.filter("Session_Report").size(), 3);
        // The second run's data files found their names taken.
        QVERIFY(QFile::exists(destination() + "/Overall_Summary_Report.xml"));
        QCOMPARE(files(destination(), "Session_Report*.xml").size(), 3);
        // The finished reports were offered once per run.
        QCOMPARE(fileCalls.size(), 2);
        QVERIFY(fileCalls.at(0).endsWith(html ? "|Report Files (*.htm)" : "|Report Files (*.xlsx)"));
    }

    void stopDuringTheSessionData()
    {
        makeDialog();
        chooseAllSessions();
        // Posted with a zero timer, so the stop arrives when the run next processes events, after
        // the folder has been accepted, and not inside the chooser.
        whenFolderAsked = [this] { QTimer::singleShot(0, reports->progress, &Progress::stopButtonClicked); };
        MessageBoxAnswerer answerer;
        openAnd([](Reports *dialog) {
            dialog->selectAllButtonClicked();
            next(dialog);
        });
        QVERIFY(reports->progress->stopped);
        QVERIFY(files(destination(), "*.xlsx").isEmpty());
        QVERIFY(!QDir(destination() + "/xmlDataArchive").exists());
        QVERIFY(fileCalls.isEmpty());
        QCOMPARE(answerer.seen, QStringList());
        // A stopped run has to let go of the gradebook just like a finished one, or later reloads
        // would stay refused.
        QVERIFY(!gradebook->isHeld());
    }

    // The student summary's template is missing: one box names it, the
    // others are delivered, no report is offered.
    void oneFailedReportOfThree()
    {
        // Replaces one entry of the shared table, so the student summary alone fails in the .xlsx
        // run.
        MyReport::parameters[QStringLiteral("studentSummary.xlsx")] =
            QDir::current().absoluteFilePath(QStringLiteral("missing.zip"));
        makeDialog();
        chooseAllSessions();
        MessageBoxAnswerer answerer;
        openAnd([](Reports *dialog) {
            dialog->selectAllButtonClicked();
            next(dialog);
        });
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(answerer.seen.at(0).startsWith("Excel Report Error|Student_Summary_Report.xlsx\nError: "
                                                "createExcelReport("),
                 qPrintable(answerer.seen.at(0)));
        // The error text appears once, not wrapped again on its way up to the box.
        QCOMPARE(answerer.seen.at(0).count("Error: createExcelReport("), 1);
        QVERIFY(QFile::exists(destination() + "/Overall_Summary_Report.xlsx"));
        QVERIFY(!QFile::exists(destination() + "/Student_Summary_Report.xlsx"));
        QCOMPARE(files(destination(), "Session_Report*.xlsx").size(), 3);
        QVERIFY(fileCalls.isEmpty());
    }

    // While a run lets events through it holds the course: a reload or a
    // release asked for meanwhile leaves the loaded sessions alone and the
    // reload follows the run; the reports action opens nothing.
    void aRunGuardsTheGradebook()
    {
        makeDialog();
        // These flags start at the opposite of what is expected, so the test also fails if the
        // timer below does not fire.
        bool running = false;
        bool held = false;
        bool reloaded = true;
        bool sameLectures = false;
        bool progressEnabled = false;
        bool reopened = true;
        // Kept for comparing addresses during the run; it must not be used after the reload, which
        // may replace the object.
        const clsLectures *before = gradebook->loadedLectures();
        // Created after makeDialog(), so the first load is not counted.
        QSignalSpy loads(gradebook.get(), &CourseGradebook::loaded);
        whenFolderAsked = [&] {
            // Runs from the event loop while the run is under way; calling straight from the
            // chooser would not show that the run lets events through.
            QTimer::singleShot(0, reports.get(), [&] {
                running = reports->isRunning();
                held = gradebook->isHeld();
                progressEnabled = reports->progress->isEnabled();
                gradebook->clearLoadedData();
                // While the gradebook is held, load() returns false and the request is kept for
                // later.
                reloaded = gradebook->load();
                sameLectures = gradebook->loadedLectures() == before;
                // Returns at once rather than running the dialog again.
                reports->displayReportsWindow();
                // The dialog is hidden during a run, so a visible one here would mean the call had
                // opened it again.
                reopened = reports->isVisible();
            });
        };
        openAnd([](Reports *dialog) {
            tick(dialog, {dialog->overallSummary});
            next(dialog);
        });
        QVERIFY(running);
        QVERIFY(held);
        QVERIFY(progressEnabled);
        QVERIFY(!reloaded);
        QVERIFY(sameLectures);
        QVERIFY(!reopened);
        QVERIFY(!reports->isRunning());
        QVERIFY(!gradebook->isHeld());
        // The reload asked for during the run, once it ended.
        QCOMPARE(loads.count(), 1);
        QCOMPARE(loads.at(0).at(0).toBool(), true);
        QVERIFY(gradebook->loadedLectures());
    }
};

// Supplies main() with the application object and runs the private slots, taking rows from the
// slots ending in "_data". The moc include is needed because the Q_OBJECT classes are declared in
// a source file.
QTEST_MAIN(TestReportsDialog)
#include "tst_reportsdialog.moc"
