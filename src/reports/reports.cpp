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

namespace {

const QString overallBase = QStringLiteral("Overall_Summary_Report");

QString failureMessage(bool excel, int result, int code, const QString &text)
{
    return (excel ? QStringLiteral("Error: createExcelReport(%1)\nerror(%2)\n%3\n")
                  : QStringLiteral("Error: createHtmlReport(%1)\nerror(%2)\n%3\n"))
        .arg(result)
        .arg(code)
        .arg(text);
}

} // namespace

// A run lets events through; until it ends the course gradebook is held, so
// no reload or close pulls the course from under the builders: a reload
// asked for meanwhile follows the run.
class Reports::RunGuard
{
public:
    explicit RunGuard(Reports *reports) : reports(reports)
    {
        reports->running = true;
        reports->gradebook->hold();
        reports->progress->setEnabled(true);
        reports->setEnabled(true);
    }
    ~RunGuard()
    {
        reports->running = false;
        reports->gradebook->release();
    }
    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;

private:
    Reports *reports;
};

Reports::Reports(BallotixSettings *settings, BallotixVariables *variables, MultipleClickersWarning *warning,
                 CourseGradebook *gradebook, QWidget *parent)
    : QDialog(parent), settings(settings), variables(variables), warning(warning), gradebook(gradebook),
      excelReport(std::make_unique<MyExcelReport>()), htmlReport(std::make_unique<MyHtmlReport>())
{
    buildForm();
    progress = new Progress(settings, variables, parent ? parent : this);
    formatButtonGroup->setId(excelRadioButton, 0);
    formatButtonGroup->setId(htmlRadioButton, 1);
    excelRadioButton->setChecked(true);

    connect(formatButtonGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            &Reports::reportFormatChanged);
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &Reports::okButtonClicked);
    connect(selectAll, &QPushButton::clicked, this, &Reports::selectAllButtonClicked);
    connect(unselectAll, &QPushButton::clicked, this, &Reports::unselectAllButtonClicked);
    connect(studentName, &QCheckBox::clicked, this, &Reports::studentInfoCheckBoxClicked);
    connect(studentID, &QCheckBox::clicked, this, &Reports::studentInfoCheckBoxClicked);
    connect(questionDetail, &QCheckBox::clicked, this, &Reports::questionDetailCheckBoxClicked);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    chooseFolder = [](QWidget *parent, const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    };
    chooseFile = [](QWidget *parent, const QString &caption, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };
    BXDEBUG << "Reports: course folder" << gradebook->getCurrentCoursePath();
}

Reports::~Reports() = default;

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
    overallSummary = new QCheckBox(this);
    label_2 = new QLabel(this);
    sessionSummary = new QCheckBox(this);
    label_4 = new QLabel(this);
    studentSummary = new QCheckBox(this);
    label_5 = new QLabel(this);
    reportsGrid->addWidget(named(overallSummary, "overallSummary"), 0, 0);
    reportsGrid->addWidget(named(label_2, "label_2"), 0, 1);
    reportsGrid->addWidget(named(sessionSummary, "sessionSummary"), 1, 0);
    reportsGrid->addWidget(named(label_4, "label_4"), 1, 1);
    reportsGrid->addWidget(named(studentSummary, "studentSummary"), 2, 0);
    reportsGrid->addWidget(named(label_5, "label_5"), 2, 1);
    auto *detailRow = new QHBoxLayout;
    questionDetail = new QCheckBox(this);
    QFont detailFont = questionDetail->font();
    detailFont.setPointSize(11);
    questionDetail->setFont(detailFont);
    questionNote = new QLabel(this);
    QFont noteFont = detailFont;
    noteFont.setPointSize(detailFont.pointSize() - 1);
    questionNote->setFont(noteFont);
    detailRow->addWidget(named(questionDetail, "questionDetail"));
    detailRow->addWidget(named(questionNote, "questionNote"));
    detailRow->addStretch();
    reportsGrid->addLayout(detailRow, 3, 0, 1, 2);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(overallSummary, sessionSummary);
    setTabOrder(sessionSummary, studentSummary);
    setTabOrder(studentSummary, studentName);
    setTabOrder(studentName, studentID);
    setTabOrder(studentID, clickerID);
    setTabOrder(clickerID, excelRadioButton);
    setTabOrder(excelRadioButton, htmlRadioButton);
    setTabOrder(htmlRadioButton, selectAll);
    setTabOrder(selectAll, unselectAll);
    retranslate();
}

void Reports::retranslate()
{
    setWindowTitle(tr("Report Settings"));
    reportLabel->setText(tr("Select the reports to be generated."));
    overallSummary->setText(tr("Overall Summary"));
    sessionSummary->setText(tr("Session Summary"));
    studentSummary->setText(tr("Student Summary"));
    questionDetail->setText(tr("Question Detail Report"));
    questionNote->setText(tr(" (only available in CSV format)"));
    label->setText(tr("Select the student information to be included in the reports."));
    studentName->setText(tr("Student Name"));
    studentID->setText(tr("Student ID"));
    clickerID->setText(tr("Clicker ID"));
    label_3->setText(tr("Select the format"));
    excelRadioButton->setText(tr("Excel"));
    htmlRadioButton->setText(tr("HTML"));
    selectAll->setText(tr("Select All"));
    unselectAll->setText(tr("Deselect"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Next"));
}

void Reports::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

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
    savedStudentName = true;
    savedOverall = true;
    savedStudentID = savedClickerID = savedSession = savedStudent = savedQuestionDetail = false;
    format = 0;
    cancelButtonClicked();
    excelRadioButton->setChecked(true);
    if (exec() != QDialog::Accepted)
        cancelButtonClicked();
}

void Reports::reportFormatChanged(int value)
{
    format = value;
}

void Reports::cancelButtonClicked()
{
    studentName->setChecked(savedStudentName);
    studentID->setChecked(savedStudentID);
    clickerID->setChecked(savedClickerID);
    overallSummary->setChecked(savedOverall);
    sessionSummary->setChecked(savedSession);
    studentSummary->setChecked(savedStudent);
    questionDetail->setChecked(false);
    for (QWidget *widget : {static_cast<QWidget *>(overallSummary), static_cast<QWidget *>(sessionSummary),
                            static_cast<QWidget *>(studentSummary), static_cast<QWidget *>(excelRadioButton),
                            static_cast<QWidget *>(htmlRadioButton)})
        widget->setEnabled(true);
}

void Reports::selectAllButtonClicked()
{
    cancelButtonClicked();
    for (QCheckBox *box : {studentName, studentID, clickerID, overallSummary, sessionSummary, studentSummary})
        box->setChecked(true);
}

void Reports::unselectAllButtonClicked()
{
    cancelButtonClicked();
    for (QCheckBox *box : {studentName, studentID, clickerID, overallSummary, sessionSummary, studentSummary})
        box->setChecked(false);
}

void Reports::studentInfoCheckBoxClicked(bool) {}

void Reports::questionDetailCheckBoxClicked(bool pVarChecked)
{
    // The question detail exists only as CSV.
    for (QCheckBox *box : {overallSummary, sessionSummary, studentSummary}) {
        if (pVarChecked)
            box->setChecked(false);
        box->setEnabled(!pVarChecked);
    }
    excelRadioButton->setEnabled(!pVarChecked);
    htmlRadioButton->setEnabled(!pVarChecked);
}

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

int Reports::selectSessions(QList<int> &sessions)
{
    ListSessions chooser(nullptr, settings, variables, gradebook, parentWidget());
    chooser.displayListSessionsWindow();
    chooser.accept();
    if (chooser.clickedButtonName == QLatin1String("nextButtonClicked"))
        sessions.append(chooser.selectedSessions.keys());
    return sessions.size();
}

QString Reports::createAndSetReportPath()
{
    coursePath = gradebook->getCurrentCoursePath();
    const QString reports = coursePath + QStringLiteral("/Reports");
    if (!QDir(reports).exists())
        QDir().mkpath(reports);
    reportsPath = reports;
    reportsPath = chooseFolder(this, tr("Select Destination Folder for Report File(s)"), reportsPath);
    BXDEBUG << "reportsPath" << reportsPath << "destFolder(" << reportsPath << ")";
    return reportsPath;
}

void Reports::okButtonClicked()
{
    BXDEBUG << "okButtonClicked() started...";
    sessionReports.clear();
    studentReports.clear();
    savedStudentName = studentName->isChecked();
    savedStudentID = studentID->isChecked();
    savedClickerID = clickerID->isChecked();
    savedOverall = overallSummary->isChecked();
    savedSession = sessionSummary->isChecked();
    savedStudent = studentSummary->isChecked();
    savedQuestionDetail = questionDetail->isChecked();

    const bool anyInfo = savedStudentName || savedStudentID || savedClickerID;
    if ((!savedOverall && !savedSession && !savedStudent && !savedQuestionDetail) ||
        (savedStudent && !anyInfo) || (savedQuestionDetail && !anyInfo)) {
        QMessageBox box(QMessageBox::Information, tr("Report Settings"),
                        tr("Please select student information and a report type. Then try again."),
                        QMessageBox::Ok, this, Qt::Sheet);
        box.setWindowModality(Qt::WindowModal);
        box.exec();
        return;
    }
    generate();
}

void Reports::generate()
{
    const int chosenFormat = formatButtonGroup->checkedId();
    const bool excel = chosenFormat != 1;
    QList<int> sessions;
    if (savedSession || savedQuestionDetail) {
        if (selectSessions(sessions) == 0)
            return;
    }
    const QString attributes = getStudentAttributes();
    const QString csvFolder = gradebook->getCurrentCoursePath() + QStringLiteral("/Reports/CSV");
    const QString destination = createAndSetReportPath();
    if (!QDir(csvFolder).exists())
        QDir().mkpath(csvFolder);
    if (destination.isEmpty())
        return;

    RunGuard guard(this);
    failures.clear();
    accept();

    int rc = 1;
    bool shown = false;
    const QString courseName = settings->getCourseName().trimmed();
    const bool anyInfo = savedStudentName || savedStudentID || savedClickerID;
    const int weight =
        anyInfo ? (gradebook->getUnregisteredRemoteIDs().size() + gradebook->getUnregisteredAppIDs().size() +
                   gradebook->getRosterEntries().size()) /
                      10
                : 0;
    int sessionCount = 0;
    int questionTotal = 0;
    if ((savedSession && !sessions.isEmpty()) || savedStudent) {
        DLSessionSummary counter(gradebook);
        counter.countSessionsAndQuestions(sessionCount, questionTotal);
    }
    const int maxProgress =
        (savedSession && !sessions.isEmpty() ? (weight + 8) * sessionCount + 6 * questionTotal : 0) +
        (savedStudent ? 6 : 0) + (savedOverall ? sessionCount : 0);

    auto showProgress = [&] {
        if (!shown)
            progress->displayProgressWindow(maxProgress);
        shown = true;
    };

    if (savedSession && !sessions.isEmpty()) {
        BXDEBUG << "okButtonClicked() - generating session summary report started...";
        showProgress();
        BXDEBUG << attributes << "okButtonClicked() - generating session xml files started...";
        QStringList files;
        DLSessionSummary builder(gradebook);
        builder.setClock(clock);
        rc = builder.generateSessionSummaryXMLsForCourse(&files, destination + QLatin1Char('/'), courseName,
                                                         sessions, attributes, progress, weight);
        BXDEBUG << "okButtonClicked() - generating session xml files done";
        if (progress->stopped) {
            BXDEBUG << "okButtonClicked() - generating session report has been canceled";
            return;
        }
        BXDEBUG << "okButtonClicked() - generating session excel/html files started...";
        rc = excel ? createSessionSummaryExcelReport(files, destination)
                   : createSessionSummaryHtmlReport(files, destination);
        BXDEBUG << "okButtonClicked() - generating session excel/html files done";
        BXDEBUG << "okButtonClicked() - generating session summary report done";
        if (progress->stopped) {
            BXDEBUG << "okButtonClicked() - generating session report has been canceled";
            return;
        }
    }

    if (savedQuestionDetail && !sessions.isEmpty()) {
        showProgress();
        DLQuestionSummary builder(gradebook);
        builder.generateQuestionSummaryCSVsForCourse(csvFolder + QLatin1Char('/'), sessions, attributes,
                                                     progress);
        BXDEBUG << attributes;
    }

    if (savedStudent) {
        showProgress();
        DLStudentSummary builder(settings, variables, gradebook, this);
        builder.setClock(clock);
        BXDEBUG << attributes;
        QStringList files;
        rc = builder.generateStudentSummaryReport(&files, destination + QLatin1Char('/'), courseName,
                                                  attributes, progress, weight);
        rc = excel ? createStudentSummaryExcelReport(files, destination)
                   : createStudentSummaryHtmlReport(files, destination);
    }

    if (savedOverall) {
        if (sessionReports.isEmpty()) {
            clsLectures *lectures = gradebook->loadedLectures();
            const int count = lectures ? lectures->sessions.size() : 0;
            for (int i = 0; i < count; ++i)
                sessionReports.append(SessionReportEntry{i, QString(), QString()});
        }
        showProgress();
        DLOverallSummary builder(settings, variables, gradebook, this);
        builder.setClock(clock);
        const QString dataPath = destination + QLatin1Char('/') + overallBase + QStringLiteral(".xml");
        builder.setSessionReports(sessionReports);
        builder.generateXMLForCourse(dataPath, courseName, progress);
        const QString suffix = excel ? QStringLiteral(".xlsx") : QStringLiteral(".htm");
        rc = excel ? callCreateExcelReport(overallBase + suffix, destination, dataPath, overallBase + suffix,
                                           overallBase)
                   : callCreateHtmlReport(overallBase + suffix, destination, dataPath, overallBase + suffix,
                                          overallBase);
    }

    BXDEBUG << "okButtonClicked() - removeOldXmlFiles() started...";
    removeOldXmlFiles();
    BXDEBUG << "okButtonClicked() - removeOldXmlFiles() done";
    progress->hideProgressWindow();

    if (!progress->stopped)
        showFailures(excel);
    if (rc == 0 && failures.isEmpty() && !progress->stopped)
        selectReportToOpen(destination, chosenFormat);

    BXDEBUG << "okButtonClicked() done";
    if (savedQuestionDetail) {
        savedQuestionDetail = false;
        cancelButtonClicked();
    }
}

int Reports::runEngine(bool excel, const QString &reportName, const QString &destination,
                       const QString &dataPath, const QString &outputFileName, const QString &outputBaseName)
{
    MyReport *engine = excel ? static_cast<MyReport *>(excelReport.get()) : htmlReport.get();
    BXDEBUG << "report" << outputFileName;
    const int result =
        engine->createReport(reportName, destination, dataPath, outputFileName, outputBaseName, progress);
    if (result != 0 && !progress->stopped) {
        int code = 0;
        const QString text = engine->getLastError(code);
        const QString message = failureMessage(excel, result, code, text);
        BXWARNING << message;
        failures.append(outputFileName + QLatin1Char('\n') + message);
    }
    return result;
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

void Reports::showFailures(bool excel)
{
    if (failures.isEmpty())
        return;
    // One box for the run, each failed report with its message.
    QMessageBox box(QMessageBox::Critical, excel ? tr("Excel Report Error") : tr("Html Report Error"),
                    failures.join(QLatin1Char('\n')), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

int Reports::createSessionSummaryReport(bool excel, const QStringList &builderList,
                                        const QString &destination)
{
    int worst = 0;
    // The workbooks are independent: made side by side, one worker a core.
    QVector<MyExcelReport::Job> jobs;
    for (const QString &entry : builderList) {
        const QString base = entry.split(QLatin1Char('|')).value(0).trimmed();
        jobs.append({destination, destination + QLatin1Char('/') + base + QStringLiteral(".xml"),
                     base + QStringLiteral(".xlsx"), base});
    }
    const QVector<MyExcelReport::Outcome> outcomes =
        excel ? excelReport->createReports(QStringLiteral("sessionSummary.xlsx"), jobs,
                                           QThread::idealThreadCount(), progress)
              : QVector<MyExcelReport::Outcome>();
    for (int i = 0; i < builderList.size(); ++i) {
        const QStringList parts = builderList.at(i).split(QLatin1Char('|'));
        const QString base = parts.value(0).trimmed();
        const int index = parts.value(1).toInt();
        const QString output = base + (excel ? QStringLiteral(".xlsx") : QStringLiteral(".htm"));
        const QString dataFile = base + QStringLiteral(".xml");
        if (excel) {
            const MyExcelReport::Outcome &outcome = outcomes.at(i);
            sessionReports.append(SessionReportEntry{index, output, dataFile});
            if (outcome.status != 0 && !progress->stopped) {
                const QString message = failureMessage(true, outcome.status, outcome.code, outcome.errorText);
                BXWARNING << message;
                failures.append(output + QLatin1Char('\n') + message);
            }
            if (outcome.status != 0 && worst == 0)
                worst = outcome.status;
            continue;
        }
        const int result = runEngine(false, QStringLiteral("sessionSummary.htm"), destination,
                                     destination + QLatin1Char('/') + dataFile, output, base);
        sessionReports.append(SessionReportEntry{index, output, dataFile});
        if (result != 0 && worst == 0)
            worst = result;
    }
    return worst;
}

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

void Reports::removeOldXmlFiles()
{
    QDir folder(reportsPath);
    const QStringList files =
        folder.entryList({overallBase + QStringLiteral("*.xml"), QStringLiteral("Session_Report*.xml"),
                          QStringLiteral("Student_Summary_Report*.xml")},
                         QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    const QString archive = reportsPath + QStringLiteral("/xmlDataArchive");
    if (!QDir(archive).exists())
        QDir().mkdir(archive);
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

QString Reports::selectReportToOpen(QString destination, int chosenFormat)
{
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
