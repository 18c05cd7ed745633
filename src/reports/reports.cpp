/*
 * Shows the report settings dialog, checks the choice and makes the ticked reports one after
 * another. A single table, reportRows, describes each report, and the form, the checks, the
 * progress total and the run all loop over it by index. okButtonClicked saves the choice and calls
 * generate, which asks for sessions and a folder, fills a Run and passes it to each row's run
 * function; these call a data builder, and then mostly come back to the dialog to have an Excel or
 * HTML engine turn the data into a report. Failures are collected on the way and shown once at the
 * end.
 */
#include "reports/reports.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "gradebook/model/coursegradebook.h"
#include "polling/warning/multipleclickerswarning.h"
#include "reports/datalayer/dloverallsummary.h"
#include "reports/datalayer/dlquestionsummary.h"
#include "reports/datalayer/dlsessionsummary.h"
#include "reports/datalayer/dlstudentsummary.h"
#include "reports/listsessions.h"
#include "reports/myexcelreport.h"
#include "reports/myhtmlreport.h"
#include "reports/progress.h"
#include "sessions/clslectures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// What one pass of generate hands to the run functions. It lives on generate's stack and owns none
// of the objects it points to. The weight and the counts have to be set before any row's steps
// function is called, since the progress total is worked out from them.
struct Reports::Run
{
    Reports *dialog = nullptr;
    CourseGradebook *gradebook = nullptr;
    BallotixSettings *settings = nullptr;
    BallotixVariables *variables = nullptr;
    Progress *progress = nullptr;
    ReportData::Clock clock;
    bool excel = true;
    QList<int> sessions;
    // In the form built by getStudentAttributes, such as "@name, @StudentId, ", or empty when no
    // student information is ticked.
    QString attributes;
    QString destination;
    // Always the course's own Reports/CSV folder, whatever destination the user picks.
    QString csvFolder;
    QString courseName;
    // Progress steps per student row, and the course's counts (taken only
    // when a ticked report asks for them).
    int weight = 0;
    int sessionCount = 0;
    int questionTotal = 0;
    // The engine's result of the last report that ran one.
    int rc = 1;
    // Stopped where the rest of the run is left out.
    bool abandoned = false;
};

namespace {

// These two must match the start of the data files' names, because removeOldXmlFiles finds the
// files to archive by them. overallBase also names the overall report's template, data file and
// output; sessionBase is used for the matching alone.
const QString overallBase = QStringLiteral("Overall_Summary_Report");
const QString sessionBase = QStringLiteral("Session_Report");

// Makes the one report on the whole course. It relies on its phase in reportRows: by the time it
// runs, a session summary of the same run has already filled sessionReports with the files to
// link.
void runOverallSummary(Reports::Run &run)
{
    // Without session reports from this run the builder still gets one entry per session, with the
    // session's index and empty file names. No loaded lectures counts as no sessions.
    if (run.dialog->sessionReports.isEmpty()) {
        clsLectures *lectures = run.gradebook->loadedLectures();
        const int count = lectures ? lectures->sessions.size() : 0;
        for (int i = 0; i < count; ++i)
            run.dialog->sessionReports.append(SessionReportEntry{i, QString(), QString()});
    }
    DLOverallSummary builder(run.settings, run.variables, run.gradebook, run.dialog);
    builder.setClock(run.clock);
    const QString dataPath = run.destination + QLatin1Char('/') + overallBase + QStringLiteral(".xml");
    builder.setSessionReports(run.dialog->sessionReports);
    builder.generateXMLForCourse(dataPath, run.courseName, run.progress);
    const QString suffix = run.excel ? QStringLiteral(".xlsx") : QStringLiteral(".htm");
    run.rc = run.excel ? run.dialog->callCreateExcelReport(overallBase + suffix, run.destination, dataPath,
                                                           overallBase + suffix, overallBase)
                       : run.dialog->callCreateHtmlReport(overallBase + suffix, run.destination, dataPath,
                                                          overallBase + suffix, overallBase);
}

// Has the builder write the data files first and then makes a report from each name it put in
// files. Stop can arrive in either half, so stopped is read twice: once to leave out the reports,
// and once more to mark the run as abandoned, which makes generate return without the later
// reports, the archiving or the offer to open a file.
void runSessionSummary(Reports::Run &run)
{
    BXDEBUG << run.attributes << "generating session xml files started...";
    QStringList files;
    DLSessionSummary builder(run.gradebook);
    builder.setClock(run.clock);
    run.rc = builder.generateSessionSummaryXMLsForCourse(&files, run.destination + QLatin1Char('/'),
                                                         run.courseName, run.sessions, run.attributes,
                                                         run.progress, run.weight);
    if (!run.progress->stopped)
        run.rc = run.excel ? run.dialog->createSessionSummaryExcelReport(files, run.destination)
                           : run.dialog->createSessionSummaryHtmlReport(files, run.destination);
    if (run.progress->stopped) {
        BXDEBUG << "generating session report has been canceled";
        run.abandoned = true;
    }
}

// Same two steps as the session summary, data files and then reports, but for students. The rc
// left in the run is that of the reports, not of the builder.
void runStudentSummary(Reports::Run &run)
{
    DLStudentSummary builder(run.settings, run.variables, run.gradebook, run.dialog);
    builder.setClock(run.clock);
    QStringList files;
    run.rc = builder.generateStudentSummaryReport(&files, run.destination + QLatin1Char('/'), run.courseName,
                                                  run.attributes, run.progress, run.weight);
    run.rc = run.excel ? run.dialog->createStudentSummaryExcelReport(files, run.destination)
                       : run.dialog->createStudentSummaryHtmlReport(files, run.destination);
}

// Writes CSV files only, so no engine runs and run.rc keeps its starting value of 1. That is why
// generate offers no report to open after it.
void runQuestionDetail(Reports::Run &run)
{
    DLQuestionSummary builder(run.gradebook);
    builder.generateQuestionSummaryCSVsForCourse(run.csvFolder + QLatin1Char('/'), run.sessions,
                                                 run.attributes, run.progress);
}

// One row per report, in the dialog's order: everything the dialog, its
// checks, its progress and its run know of a report. A new report is one
// row here (with its run), its template and its data builder.
struct ReportRow
{
    // Also the text by which generate logs the report.
    const char *objectName;
    const char *text;            // the box's text, in the Reports context
    const char *note;            // a note beside the box, or null
    QCheckBox *Reports::*box;    // the form's name for the box, or null
    QLabel *Reports::*noteLabel; // the form's name for the note, or null
    bool tickedOnOpen;
    // Only made as CSV: while ticked the other reports and the format are
    // off; not in Select All, and unticked again after a run and at every
    // opening.
    bool csvOnly;
    bool needsSessions;    // the session choice is asked first
    bool needsStudentInfo; // refused without a student information box ticked
    bool countsSessions;   // the progress total needs the course's counts
    // Runs after the reports of a lower phase (the overall summary links the
    // session reports of the same run).
    int phase;
    // The start of its data files' names, archived after every run; null
    // for none.
    const QString *dataFiles;
    // The report's share of the progress bar. It should agree with the steps its builder and
    // engine add, or the bar ends early or late.
    int (*steps)(const Reports::Run &);
    void (*run)(Reports::Run &);
};

// A row's position is its index in reportBoxes, reportNotes and savedReports and its line in the
// form. As an example of steps, a session summary with weight 3, 4 sessions and 20 questions
// counts (3 + 8) * 4 + 6 * 20 = 164. For the data file names only addresses are stored, so it does
// not matter whether DLStudentSummary::reportName, defined elsewhere, is constructed before this
// table.
const ReportRow reportRows[] = {
    {"overallSummary", QT_TRANSLATE_NOOP("Reports", "Overall Summary"), nullptr, &Reports::overallSummary,
     nullptr, true, false, false, false, false, 1, &overallBase,
     [](const Reports::Run &run) { return run.sessionCount; }, runOverallSummary},
    {"sessionSummary", QT_TRANSLATE_NOOP("Reports", "Session Summary"), nullptr, &Reports::sessionSummary,
     nullptr, false, false, true, false, true, 0, &sessionBase,
     [](const Reports::Run &run) { return (run.weight + 8) * run.sessionCount + 6 * run.questionTotal; },
     runSessionSummary},
    {"studentSummary", QT_TRANSLATE_NOOP("Reports", "Student Summary"), nullptr, &Reports::studentSummary,
     nullptr, false, false, false, true, true, 0, &DLStudentSummary::reportName,
     [](const Reports::Run &) { return 6; }, runStudentSummary},
    {"questionDetail", QT_TRANSLATE_NOOP("Reports", "Question Detail Report"),
     QT_TRANSLATE_NOOP("Reports", " (only available in CSV format)"), &Reports::questionDetail,
     &Reports::questionNote, false, true, true, true, false, 0, nullptr,
     [](const Reports::Run &) { return 0; }, runQuestionDetail},
};
const int reportCount = int(sizeof reportRows / sizeof reportRows[0]);

} // namespace

// A run lets events through; until it ends the course gradebook is held, so
// no reload or close pulls the course from under the builders: a reload
// asked for meanwhile follows the run.
class Reports::RunGuard
{
public:
    // Hold and release have to stay paired, so the guard is made only once nothing more can be
    // cancelled by the user, and its scope is the rest of generate.
    explicit RunGuard(Reports *reports) : reports(reports)
    {
        reports->running = true;
        reports->gradebook->hold();
        reports->progress->setEnabled(true);
        reports->setEnabled(true);
    }
    // Runs on every way out of generate after the guard is made, the early return of an abandoned
    // run included. Without it the dialog could not be opened again, as displayReportsWindow
    // returns while running is set.
    ~RunGuard()
    {
        reports->running = false;
        reports->gradebook->release();
    }
    // A copy would release the gradebook a second time for one hold.
    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;

private:
    Reports *reports;
};

// The form has to be built first, as everything after it uses its widgets. The dialog makes both
// engines once and keeps them for all its runs.
Reports::Reports(BallotixSettings *settings, BallotixVariables *variables, MultipleClickersWarning *warning,
                 CourseGradebook *gradebook, QWidget *parent)
    : QDialog(parent), settings(settings), variables(variables), warning(warning), gradebook(gradebook),
      excelReport(std::make_unique<MyExcelReport>()), htmlReport(std::make_unique<MyHtmlReport>())
{
    buildForm();
    // The progress window is window-modal and so blocks the window it belongs to. That is the
    // parent where there is one, because this dialog is already closed by accept() when the
    // progress window appears.
    progress = new Progress(settings, variables, parent ? parent : this);
    // generate compares the checked id with 1 for HTML, and reportFormatChanged stores it. Without
    // these calls QButtonGroup would hand out negative ids of its own.
    formatButtonGroup->setId(excelRadioButton, 0);
    formatButtonGroup->setId(htmlRadioButton, 1);
    excelRadioButton->setChecked(true);

    connect(formatButtonGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            &Reports::reportFormatChanged);
    // The OK button's click is connected, not the box's accepted signal, so pressing it does not
    // close the dialog by itself. A refused choice leaves the dialog open, and generate calls
    // accept() when the run is certain.
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &Reports::okButtonClicked);
    connect(selectAll, &QPushButton::clicked, this, &Reports::selectAllButtonClicked);
    connect(unselectAll, &QPushButton::clicked, this, &Reports::unselectAllButtonClicked);
    connect(studentName, &QCheckBox::clicked, this, &Reports::studentInfoCheckBoxClicked);
    connect(studentID, &QCheckBox::clicked, this, &Reports::studentInfoCheckBoxClicked);
    // Connected to clicked, which setChecked does not emit: the boxes can be reset from code
    // without running the slot that turns the other reports off.
    for (int i = 0; i < reportCount; ++i)
        if (reportRows[i].csvOnly)
            connect(reportBoxes.at(i), &QCheckBox::clicked, this, &Reports::questionDetailCheckBoxClicked);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // createAndSetReportPath and selectReportToOpen ask the user through these two members, so
    // putting another function in one replaces the file dialog without touching those methods.
    // Whatever stands here has to return an empty string for a cancelled choice, as the callers
    // test for that.
    chooseFolder = [](QWidget *parent, const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    };
    chooseFile = [](QWidget *parent, const QString &caption, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };
    BXDEBUG << "Reports: course folder" << gradebook->getCurrentCoursePath();
}

// Defined here, where MyExcelReport and MyHtmlReport are complete types; the unique_ptr members
// need that to delete the engines.
Reports::~Reports() = default;

// Creates the widgets without texts, which retranslate sets at the end, so one place serves both
// the first display and a change of language. The report part comes entirely from reportRows: a
// new row gets its box, note and place in the tab order with no change here.
void Reports::buildForm()
{
    setObjectName(QStringLiteral("Reports"));
    resize(431, 388);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    auto named = [](QWidget *widget, const char *name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };

    auto *layout = new QVBoxLayout(this);
    reportLabel = new QLabel(this);
    layout->addWidget(named(reportLabel, "reportLabel"));
    auto *reportsGrid = new QGridLayout;
    for (int i = 0; i < reportCount; ++i) {
        const ReportRow &row = reportRows[i];
        auto *box = new QCheckBox(this);
        named(box, row.objectName);
        reportBoxes.append(box);
        // One entry per row even without a note, so that both lists can be read with the row's
        // index.
        reportNotes.append(nullptr);
        // Points the named member, such as sessionSummary, at the same box that the list holds.
        // Rows with a null member are reached through the list alone.
        if (row.box)
            this->*row.box = box;
        if (!row.note) {
            reportsGrid->addWidget(box, i, 0);
            continue;
        }
        // A smaller box with its note beside it, across both columns.
        QFont boxFont = box->font();
        boxFont.setPointSize(11);
        box->setFont(boxFont);
        auto *note = new QLabel(this);
        reportNotes.last() = note;
        QFont noteFont = boxFont;
        noteFont.setPointSize(boxFont.pointSize() - 1);
        note->setFont(noteFont);
        if (row.noteLabel)
            this->*row.noteLabel = note;
        auto *noteRow = new QHBoxLayout;
        noteRow->addWidget(box);
        noteRow->addWidget(note);
        noteRow->addStretch();
        reportsGrid->addLayout(noteRow, i, 0, 1, 2);
    }
    // Sized once here; displayReportsWindow and okButtonClicked then write to it by index without
    // checking.
    savedReports = QVector<bool>(reportCount, false);
    layout->addLayout(reportsGrid);

    label = new QLabel(this);
    layout->addWidget(named(label, "label"));
    studentName = new QCheckBox(this);
    studentID = new QCheckBox(this);
    clickerID = new QCheckBox(this);
    layout->addWidget(named(studentName, "studentName"));
    layout->addWidget(named(studentID, "studentID"));
    layout->addWidget(named(clickerID, "clickerID"));

    label_3 = new QLabel(this);
    layout->addWidget(named(label_3, "label_3"));
    excelRadioButton = new QRadioButton(this);
    htmlRadioButton = new QRadioButton(this);
    formatButtonGroup = new QButtonGroup(this);
    formatButtonGroup->setObjectName(QStringLiteral("formatButtonGroup"));
    formatButtonGroup->addButton(excelRadioButton);
    formatButtonGroup->addButton(htmlRadioButton);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(named(excelRadioButton, "excelRadioButton"));
    formatRow->addWidget(named(htmlRadioButton, "htmlRadioButton"));
    formatRow->addStretch();
    layout->addLayout(formatRow);

    line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(named(line, "line"));

    auto *buttonRow = new QHBoxLayout;
    selectAll = new QPushButton(this);
    unselectAll = new QPushButton(this);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonRow->addWidget(named(selectAll, "selectAll"));
    buttonRow->addWidget(named(unselectAll, "unselectAll"));
    buttonRow->addStretch();
    buttonRow->addWidget(named(buttonBox, "buttonBox"));
    layout->addLayout(buttonRow);
    // The dialog keeps to the size its layout asks for and follows it when translated texts are
    // longer or shorter; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The reports made in either format in a row, then the student
    // information; a CSV-only box keeps its place of creation.
    QWidget *previous = nullptr;
    for (int i = 0; i < reportCount; ++i) {
        if (reportRows[i].csvOnly)
            continue;
        if (previous)
            setTabOrder(previous, reportBoxes.at(i));
        previous = reportBoxes.at(i);
    }
    // Needs at least one row that is not CSV-only, otherwise previous is still null at this point.
    setTabOrder(previous, studentName);
    setTabOrder(studentName, studentID);
    setTabOrder(studentID, clickerID);
    setTabOrder(clickerID, excelRadioButton);
    setTabOrder(excelRadioButton, htmlRadioButton);
    setTabOrder(htmlRadioButton, selectAll);
    setTabOrder(selectAll, unselectAll);
    retranslate();
}

// Sets every visible text, so it can run again at any time; it needs all widgets of buildForm to
// exist.
void Reports::retranslate()
{
    setWindowTitle(tr("Report Settings"));
    reportLabel->setText(tr("Select the reports to be generated."));
    for (int i = 0; i < reportCount; ++i) {
        // QT_TRANSLATE_NOOP in the table only marks the string for the translation tools. The
        // lookup happens here, so the text follows the current language and not the one in force
        // when the table was built.
        reportBoxes.at(i)->setText(tr(reportRows[i].text));
        if (reportNotes.at(i))
            reportNotes.at(i)->setText(tr(reportRows[i].note));
    }
    label->setText(tr("Select the student information to be included in the reports."));
    studentName->setText(tr("Student Name"));
    studentID->setText(tr("Student ID"));
    clickerID->setText(tr("Clicker ID"));
    label_3->setText(tr("Select the format"));
    excelRadioButton->setText(tr("Excel"));
    htmlRadioButton->setText(tr("HTML"));
    selectAll->setText(tr("Select All"));
    unselectAll->setText(tr("Deselect"));
    // Only the label changes: the button is still found as QDialogButtonBox::Ok.
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Next"));
}

// Qt sends LanguageChange when a translator is installed or removed. The event still goes on to
// QDialog, as the base class has work of its own to do with it.
void Reports::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Opens the dialog with the default choice and blocks until it is closed. A whole run takes place
// inside exec(), since okButtonClicked is called from its event loop: accept() hides the dialog,
// but exec() returns only after generate has finished. During a run the dialog is therefore not
// visible, and only the running flag keeps it from being opened twice.
void Reports::displayReportsWindow()
{
    // Opened again from inside a run (its events) or while already open.
    if (running || isVisible())
        return;
    if (warning) {
        warning->setShowInitiator(4);
        if (warning->isMultipleClickersInSession()) {
            warning->fillTable();
            warning->open();
            warning->execLocalLoop();
        } else {
            warning->clearSessionData();
        }
    }
    // The saved values are set first and cancelButtonClicked then copies them to the widgets, so
    // each opening starts from the same ticks: the student name and the rows with tickedOnOpen.
    savedStudentName = true;
    savedStudentID = savedClickerID = false;
    for (int i = 0; i < reportCount; ++i)
        savedReports[i] = reportRows[i].tickedOnOpen;
    // Set by hand because checking a radio button from code does not emit buttonClicked, so
    // reportFormatChanged is not called.
    format = 0;
    cancelButtonClicked();
    excelRadioButton->setChecked(true);
    if (exec() != QDialog::Accepted)
        cancelButtonClicked();
}

// Only keeps the id. generate reads the format from the button group itself, so this value does
// not decide how a report is made.
void Reports::reportFormatChanged(int value)
{
    format = value;
}

// Puts the boxes back to the saved choice and enables them all. Besides a cancelled dialog it
// serves as the starting point for opening, Select All, Deselect and the end of a CSV run.
// CSV-only boxes are unticked whatever was saved, because a ticked one has to go with disabled
// other boxes. The chosen format is left as it is.
void Reports::cancelButtonClicked()
{
    studentName->setChecked(savedStudentName);
    studentID->setChecked(savedStudentID);
    clickerID->setChecked(savedClickerID);
    for (int i = 0; i < reportCount; ++i) {
        reportBoxes.at(i)->setChecked(!reportRows[i].csvOnly && savedReports.at(i));
        reportBoxes.at(i)->setEnabled(true);
    }
    excelRadioButton->setEnabled(true);
    htmlRadioButton->setEnabled(true);
}

void Reports::selectAllButtonClicked()
{
    // A ticked CSV-only report has the other boxes disabled. Resetting first unticks it and
    // enables them, so the ticks set below cannot stand beside it.
    cancelButtonClicked();
    for (QCheckBox *box : {studentName, studentID, clickerID})
        box->setChecked(true);
    for (int i = 0; i < reportCount; ++i)
        if (!reportRows[i].csvOnly)
            reportBoxes.at(i)->setChecked(true);
}

// Takes the same way through cancelButtonClicked as Select All, so a CSV-only report is unticked
// and the format buttons are usable again even though the loop below skips its box.
void Reports::unselectAllButtonClicked()
{
    cancelButtonClicked();
    for (QCheckBox *box : {studentName, studentID, clickerID})
        box->setChecked(false);
    for (int i = 0; i < reportCount; ++i)
        if (!reportRows[i].csvOnly)
            reportBoxes.at(i)->setChecked(false);
}

void Reports::studentInfoCheckBoxClicked(bool) {}

// Keeps a CSV-only report and the others apart. Ticking it unticks and disables every other report
// and disables both format buttons; unticking it enables them again but does not bring back the
// earlier ticks. The student information stays usable, as this report needs it too.
void Reports::questionDetailCheckBoxClicked(bool pVarChecked)
{
    for (int i = 0; i < reportCount; ++i) {
        if (reportRows[i].csvOnly)
            continue;
        if (pVarChecked)
            reportBoxes.at(i)->setChecked(false);
        reportBoxes.at(i)->setEnabled(!pVarChecked);
    }
    excelRadioButton->setEnabled(!pVarChecked);
    htmlRadioButton->setEnabled(!pVarChecked);
}

// Joins a marker for each ticked box, each with its own ", " behind it. Name and clicker ID give
// "@name, @RemoteId, ", with the separator at the end as well; no ticks give an empty string. The
// builders receive this string as it is.
QString Reports::getStudentAttributes()
{
    QString attributes;
    if (studentName->isChecked())
        attributes += QStringLiteral("@name, ");
    if (studentID->isChecked())
        attributes += QStringLiteral("@StudentId, ");
    if (clickerID->isChecked())
        attributes += QStringLiteral("@RemoteId, ");
    return attributes;
}

// Adds the sessions picked in the chooser and returns the size of the list, so the caller has to
// pass an empty one for the result to mean what was picked.
int Reports::selectSessions(QList<int> &sessions)
{
    ListSessions chooser(nullptr, settings, variables, gradebook, parentWidget());
    chooser.displayListSessionsWindow();
    chooser.accept();
    // Left in any other way than by its Next button, the chooser adds nothing; the result is then
    // 0 and generate stops.
    if (chooser.clickedButtonName == QLatin1String("nextButtonClicked"))
        sessions.append(chooser.selectedSessions.keys());
    return sessions.size();
}

// Asks for the destination and stores it in reportsPath, where removeOldXmlFiles later looks for
// the data files. coursePath is stored too, for selectReportToOpen. After a cancelled choice both
// the result and reportsPath are empty, so the caller must not go on to the archiving.
QString Reports::createAndSetReportPath()
{
    coursePath = gradebook->getCurrentCoursePath();
    const QString reports = coursePath + QStringLiteral("/Reports");
    // Created before the question, so that the folder dialog can start in it.
    if (!QDir(reports).exists())
        QDir().mkpath(reports);
    reportsPath = reports;
    reportsPath = chooseFolder(this, tr("Select Destination Folder for Report File(s)"), reportsPath);
    BXDEBUG << "reportsPath" << reportsPath << "destFolder(" << reportsPath << ")";
    return reportsPath;
}

// Saves the choice and checks it before anything is asked or written. When it is refused the
// dialog stays open with the user's ticks unchanged.
void Reports::okButtonClicked()
{
    BXDEBUG << "okButtonClicked() started...";
    // Entries left from an earlier run would keep runOverallSummary from building its own list and
    // make it link reports that do not belong to this run.
    sessionReports.clear();
    studentReports.clear();
    savedStudentName = studentName->isChecked();
    savedStudentID = studentID->isChecked();
    savedClickerID = clickerID->isChecked();
    const bool anyInfo = savedStudentName || savedStudentID || savedClickerID;
    bool anyReport = false;
    bool lacksInfo = false;
    for (int i = 0; i < reportCount; ++i) {
        savedReports[i] = reportBoxes.at(i)->isChecked();
        anyReport = anyReport || savedReports.at(i);
        // Student information is demanded only by the rows that need it. The overall summary alone
        // passes without any, while the student summary or the question detail report without any
        // is refused.
        lacksInfo = lacksInfo || (savedReports.at(i) && reportRows[i].needsStudentInfo && !anyInfo);
    }
    if (!anyReport || lacksInfo) {
        QMessageBox box(QMessageBox::Information, tr("Report Settings"),
                        tr("Please select student information and a report type. Then try again."),
                        QMessageBox::Ok, this, Qt::Sheet);
        box.setWindowModality(Qt::WindowModal);
        box.exec();
        return;
    }
    generate();
}

// The order of steps matters. All questions to the user come before accept() and the guard, so
// cancelling one returns to a dialog that is still open. The counts come before the progress
// total, the session reports before the overall summary, and the archiving after all reports,
// because the engines read the data files that it moves away.
void Reports::generate()
{
    const int chosenFormat = formatButtonGroup->checkedId();
    // Takes a pointer to one of ReportRow's bool fields and tells whether a ticked report has it
    // set.
    auto ticked = [this](auto flag) {
        for (int i = 0; i < reportCount; ++i)
            if (savedReports.at(i) && reportRows[i].*flag)
                return true;
        return false;
    };
    Run run;
    run.dialog = this;
    run.gradebook = gradebook;
    run.settings = settings;
    run.variables = variables;
    run.progress = progress;
    run.clock = clock;
    // Anything but the HTML id counts as Excel.
    run.excel = chosenFormat != 1;
    run.csvFolder = gradebook->getCurrentCoursePath() + QStringLiteral("/Reports/CSV");
    run.courseName = settings->getCourseName().trimmed();
    if (ticked(&ReportRow::needsSessions)) {
        // Asked once and shared by all ticked reports that need sessions.
        if (selectSessions(run.sessions) == 0)
            return;
    }
    run.attributes = getStudentAttributes();
    run.destination = createAndSetReportPath();
    if (!QDir(run.csvFolder).exists())
        QDir().mkpath(run.csvFolder);
    if (run.destination.isEmpty())
        return;

    // From here on events are let through while the reports are made, so the course has to be held
    // until the method ends.
    RunGuard guard(this);
    failures.clear();
    // Hides the dialog at once; the method goes on and exec() returns after it.
    accept();

    const bool anyInfo = savedStudentName || savedStudentID || savedClickerID;
    // One step for every ten people, in whole numbers: 45 roster entries and 3 unregistered
    // devices give 48 / 10 = 4, and fewer than ten give 0. Without student information no rows are
    // written for them and the weight is 0.
    run.weight = anyInfo
                     ? (gradebook->getUnregisteredRemoteIDs().size() +
                        gradebook->getUnregisteredAppIDs().size() + gradebook->getRosterEntries().size()) /
                           10
                     : 0;
    if (ticked(&ReportRow::countsSessions)) {
        DLSessionSummary counter(gradebook);
        counter.countSessionsAndQuestions(run.sessionCount, run.questionTotal);
    }
    int maxProgress = 0;
    QVector<int> order;
    for (int i = 0; i < reportCount; ++i) {
        if (!savedReports.at(i))
            continue;
        maxProgress += reportRows[i].steps(run);
        order.append(i);
    }
    // A stable sort keeps the table's order within a phase. With overall, session and student
    // summary ticked, the indices 0, 1, 2 become 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [](int a, int b) { return reportRows[a].phase < reportRows[b].phase; });

    // Also clears stopped, so a Stop from an earlier run cannot end this one.
    progress->displayProgressWindow(maxProgress);
    for (const int i : qAsConst(order)) {
        BXDEBUG << "generating" << reportRows[i].objectName;
        reportRows[i].run(run);
        if (run.abandoned)
            return;
    }

    removeOldXmlFiles();
    progress->hideProgressWindow();

    // hideProgressWindow leaves stopped as it was, so it still tells here whether the user ended
    // the run. A stopped run shows no error box and offers nothing to open.
    if (!progress->stopped)
        showFailures(run.excel);
    // run.rc speaks only for the last report that ran an engine; failures covers the ones before
    // it. Both have to be good before a report is offered.
    if (run.rc == 0 && failures.isEmpty() && !progress->stopped)
        selectReportToOpen(run.destination, chosenFormat);

    BXDEBUG << "okButtonClicked() done";
    // Unticks the CSV-only report and enables what it had turned off.
    if (ticked(&ReportRow::csvOnly))
        cancelButtonClicked();
}

// The single way to an engine for reports made one at a time. It returns the engine's result and
// notes a failure, but shows nothing, so that one bad report does not halt the others with a box.
int Reports::runEngine(bool excel, const QString &reportName, const QString &destination,
                       const QString &dataPath, const QString &outputFileName, const QString &outputBaseName)
{
    // The cast gives both branches a common type; two unrelated pointer types would not compile in
    // a conditional expression.
    MyReport *engine = excel ? static_cast<MyReport *>(excelReport.get()) : htmlReport.get();
    BXDEBUG << "report" << outputFileName;
    const int result =
        engine->createReport(reportName, destination, dataPath, outputFileName, outputBaseName, progress);
    // After Stop a non-zero result is expected and is not noted as a failure.
    if (result != 0 && !progress->stopped) {
        int code = 0;
        const QString text = engine->getLastError(code);
        recordFailure(excel, outputFileName, result, code, text);
    }
    return result;
}

// Logs the message and keeps it, headed by the file name, for showFailures. A non-empty list also
// keeps generate from offering a report to open.
void Reports::recordFailure(bool excel, const QString &outputFileName, int result, int code,
                            const QString &text)
{
    // The error text goes in last, because each arg() call looks for markers in the whole string:
    // a "%2" inside the text would otherwise be replaced by a later value.
    const QString message = (excel ? QStringLiteral("Error: createExcelReport(%1)\nerror(%2)\n%3\n")
                                   : QStringLiteral("Error: createHtmlReport(%1)\nerror(%2)\n%3\n"))
                                .arg(result)
                                .arg(code)
                                .arg(text);
    BXWARNING << message;
    failures.append(outputFileName + QLatin1Char('\n') + message);
}

int Reports::callCreateExcelReport(QString reportName, QString destinationFolder, QString dataXmlPath,
                                   QString outputFileName, QString outputBaseName)
{
    return runEngine(true, reportName, destinationFolder, dataXmlPath, outputFileName, outputBaseName);
}

int Reports::callCreateHtmlReport(QString reportName, QString destinationFolder, QString dataXmlPath,
                                  QString outputFileName, QString outputBaseName)
{
    return runEngine(false, reportName, destinationFolder, dataXmlPath, outputFileName, outputBaseName);
}

// Called after the last report. Each entry ends with a line break and is joined by another, which
// leaves an empty line between two reports.
void Reports::showFailures(bool excel)
{
    if (failures.isEmpty())
        return;
    // One box for the run, each failed report with its message.
    QMessageBox box(QMessageBox::Critical, excel ? tr("Excel Report Error") : tr("Html Report Error"),
                    failures.join(QLatin1Char('\n')), QMessageBox::Ok);
    // Error texts and file names may contain characters that look like markup; as plain text they
    // are shown unchanged.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Each entry is a file name base and a session number parted by "|": "A|3" gives the data file
// A.xml, the output A.xlsx or A.htm and the number 3. Without a bar the number is 0. The result is
// the first non-zero one, not the largest: 0, 5, 2 return 5.
int Reports::createSessionSummaryReport(bool excel, const QStringList &builderList,
                                        const QString &destination)
{
    QVector<MyExcelReport::Job> jobs;
    for (const QString &entry : builderList) {
        const QStringList parts = entry.split(QLatin1Char('|'));
        const QString base = parts.value(0).trimmed();
        const QString output = base + (excel ? QStringLiteral(".xlsx") : QStringLiteral(".htm"));
        const QString dataFile = base + QStringLiteral(".xml");
        // Noted before the report is made and whatever comes of it, so the overall summary gets an
        // entry for every session of the run.
        sessionReports.append(SessionReportEntry{parts.value(1).toInt(), output, dataFile});
        jobs.append({destination, destination + QLatin1Char('/') + dataFile, output, base});
    }
    int worst = 0;
    if (!excel) {
        // HTML reports are made one after another by the same engine, and a failure does not keep
        // the next from being tried.
        for (const MyExcelReport::Job &job : qAsConst(jobs)) {
            const int result = runEngine(false, QStringLiteral("sessionSummary.htm"), destination,
                                         job.dataXmlPath, job.outputFileName, job.outputBaseName);
            if (result != 0 && worst == 0)
                worst = result;
        }
        return worst;
    }
    // The workbooks are independent: made side by side, one worker a core.
    const QVector<MyExcelReport::Outcome> outcomes = excelReport->createReports(
        QStringLiteral("sessionSummary.xlsx"), jobs, QThread::idealThreadCount(), progress);
    // The outcomes are matched to the jobs by index, so createReports has to return them in the
    // order of the jobs.
    for (int i = 0; i < outcomes.size(); ++i) {
        const MyExcelReport::Outcome &outcome = outcomes.at(i);
        if (outcome.status == 0)
            continue;
        // These workbooks do not pass through runEngine, so their failures are recorded here,
        // under the same condition that the run was not stopped.
        if (!progress->stopped)
            recordFailure(true, jobs.at(i).outputFileName, outcome.status, outcome.code, outcome.errorText);
        if (worst == 0)
            worst = outcome.status;
    }
    return worst;
}

// Makes one report for each base name, in order and in either format. Here an entry is the bare
// name, without the "|" and number of the session entries. As there, all are tried and the first
// non-zero result is returned.
int Reports::createStudentSummaryReport(bool excel, const QStringList &builderList,
                                        const QString &destination)
{
    int worst = 0;
    for (const QString &base : builderList) {
        const QString output = base + (excel ? QStringLiteral(".xlsx") : QStringLiteral(".htm"));
        const QString dataFile = base + QStringLiteral(".xml");
        const int result = runEngine(
            excel, excel ? QStringLiteral("studentSummary.xlsx") : QStringLiteral("studentSummary.htm"),
            destination, destination + QLatin1Char('/') + dataFile, output, base);
        studentReports.append(SessionReportEntry{0, output, dataFile});
        if (result != 0 && worst == 0)
            worst = result;
    }
    return worst;
}

// This and the next three methods only fix the format; the run functions choose between them by
// run.excel.
int Reports::createSessionSummaryExcelReport(const QStringList &builderList, const QString &destination)
{
    return createSessionSummaryReport(true, builderList, destination);
}

int Reports::createSessionSummaryHtmlReport(const QStringList &builderList, const QString &destination)
{
    return createSessionSummaryReport(false, builderList, destination);
}

int Reports::createStudentSummaryExcelReport(const QStringList &builderList, const QString &destination)
{
    return createStudentSummaryReport(true, builderList, destination);
}

int Reports::createStudentSummaryHtmlReport(const QStringList &builderList, const QString &destination)
{
    return createStudentSummaryReport(false, builderList, destination);
}

// Moves the data files out of the destination folder into its xmlDataArchive subfolder, with the
// time added to their names; nothing is deleted. Needs the reportsPath set by
// createAndSetReportPath, so it has to run before selectReportToOpen changes it.
void Reports::removeOldXmlFiles()
{
    QDir folder(reportsPath);
    QStringList patterns;
    // The patterns come from all rows and not just the ticked ones, so data files that an
    // abandoned run left in the same folder are moved as well.
    for (const ReportRow &row : reportRows)
        if (row.dataFiles)
            patterns.append(*row.dataFiles + QStringLiteral("*.xml"));
    const QStringList files =
        folder.entryList(patterns, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    const QString archive = reportsPath + QStringLiteral("/xmlDataArchive");
    if (!QDir(archive).exists())
        QDir().mkdir(archive);
    // Taken once, so all files of a run carry the same time. Without an AM/PM part "hh" counts to
    // 23, which keeps morning and afternoon runs apart.
    const QString stamp = ReportData::now(clock).toString(QStringLiteral("_MM_dd_yyyy_hh_mm_ss"));
    for (const QString &file : files) {
        QString name = file;
        name.remove(QStringLiteral(".xml"));
        name += stamp + QStringLiteral(".xml");
        BXDEBUG << "archiving" << reportsPath + QLatin1Char('/') + file << "as" << name;
        // A name taken (a run in the same second) leaves the file in place.
        if (!QFile::rename(reportsPath + QLatin1Char('/') + file, archive + QLatin1Char('/') + name))
            BXWARNING << "data file left in place:" << file;
    }
}

// Lets the user pick one of the finished reports, starting in the destination folder and showing
// only files of the chosen format, and hands it to the program the desktop has set for it. Returns
// the picked path even if opening fails, or an empty string when nothing was picked.
QString Reports::selectReportToOpen(QString destination, int chosenFormat)
{
    // Sets the member back from the chosen destination to the course's own folder; the destination
    // comes in as a parameter and is not affected.
    reportsPath = coursePath + QStringLiteral("/Reports");
    const QString filter = chosenFormat == 1 ? tr("Report Files (*.htm)") : tr("Report Files (*.xlsx)");
    const QString path = chooseFile(this, tr("Report File(s)"), destination, filter);
    if (path.isEmpty())
        return path;
    // From the path itself, so "#" and "%" in a folder name stay part of it.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (!QDesktopServices::openUrl(url)) {
        QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("Error openUrl") + url.toString(),
                        QMessageBox::Ok);
        box.exec();
    }
    return path;
}
