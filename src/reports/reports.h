#pragma once

#include "reports/datalayer/reportdata.h"
#include "reports/datalayer/sessionreportentry.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class BallotixSettings;
class BallotixVariables;
class CourseGradebook;
class MultipleClickersWarning;
class MyExcelReport;
class MyHtmlReport;
class Progress;
class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

// The gradebook's "Report Settings" dialog. Next runs the whole generation
// inside its slot: sessions and destination asked, the data files written,
// one engine run per report, the data files archived, one report offered
// for opening. The run lets events through (the progress dialog), so while
// it lasts the gradebook is disabled, cannot be closed, and the reports
// action starts nothing.
class Reports : public QDialog
{
    Q_OBJECT
public:
    // (parent, caption, starting folder) -> the chosen folder, empty when cancelled.
    using FolderChooser = std::function<QString(QWidget *, const QString &, const QString &)>;
    // (parent, caption, starting folder, filter) -> the chosen file, empty when cancelled.
    using FileChooser = std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;

    Reports(BallotixSettings *settings, BallotixVariables *variables, MultipleClickersWarning *warning,
            CourseGradebook *gradebook, QWidget *parent = nullptr);
    ~Reports() override;

    // The platform's dialogs and the system clock unless set; the clock
    // names the archived data files and is handed to the builders.
    void setFolderChooser(FolderChooser chooser) { chooseFolder = std::move(chooser); }
    void setFileChooser(FileChooser chooser) { chooseFile = std::move(chooser); }
    void setClock(ReportData::Clock value) { clock = std::move(value); }

    int callCreateExcelReport(QString reportName, QString destinationFolder, QString dataXmlPath,
                              QString outputFileName, QString outputBaseName);
    int callCreateHtmlReport(QString reportName, QString destinationFolder, QString dataXmlPath,
                             QString outputFileName, QString outputBaseName);
    QString createAndSetReportPath();
    int createSessionSummaryExcelReport(const QStringList &builderList, const QString &destination);
    int createSessionSummaryHtmlReport(const QStringList &builderList, const QString &destination);
    int createStudentSummaryExcelReport(const QStringList &builderList, const QString &destination);
    int createStudentSummaryHtmlReport(const QStringList &builderList, const QString &destination);
    void removeOldXmlFiles();
    int selectSessions(QList<int> &sessions);
    QString getStudentAttributes();
    QString selectReportToOpen(QString destination, int format);

    bool isRunning() const { return running; }

    // What one run hands each report's generation, and what it leaves.
    struct Run;

    // The form. The reports' boxes are made from the table of reports
    // (reports.cpp); these name the boxes of the first four.
    QLabel *reportLabel = nullptr;
    QCheckBox *overallSummary = nullptr;
    QCheckBox *sessionSummary = nullptr;
    QCheckBox *studentSummary = nullptr;
    QCheckBox *questionDetail = nullptr;
    QLabel *questionNote = nullptr;
    QLabel *label = nullptr;
    QCheckBox *studentName = nullptr;
    QCheckBox *studentID = nullptr;
    QCheckBox *clickerID = nullptr;
    QLabel *label_3 = nullptr;
    QRadioButton *excelRadioButton = nullptr;
    QRadioButton *htmlRadioButton = nullptr;
    QButtonGroup *formatButtonGroup = nullptr;
    QFrame *line = nullptr;
    QPushButton *selectAll = nullptr;
    QPushButton *unselectAll = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    Progress *progress = nullptr;
    QString coursePath;
    QString reportsPath;
    // The reports of the last run.
    QList<SessionReportEntry> sessionReports;
    QList<SessionReportEntry> studentReports;

public slots:
    void displayReportsWindow();
    void reportFormatChanged(int format);
    void selectAllButtonClicked();
    void unselectAllButtonClicked();
    void okButtonClicked();
    void cancelButtonClicked();
    void studentInfoCheckBoxClicked(bool bChecked);
    // A report only made as CSV (the question detail), ticked or not: the
    // other reports and the format are off while it is ticked.
    void questionDetailCheckBoxClicked(bool pVarChecked);

protected:
    void changeEvent(QEvent *event) override;

private:
    class RunGuard;

    void buildForm();
    void retranslate();
    void generate();
    int runEngine(bool excel, const QString &reportName, const QString &destination, const QString &dataPath,
                  const QString &outputFileName, const QString &outputBaseName);
    int createSessionSummaryReport(bool excel, const QStringList &builderList, const QString &destination);
    int createStudentSummaryReport(bool excel, const QStringList &builderList, const QString &destination);
    // Keeps a failed engine run's message for the run's error box.
    void recordFailure(bool excel, const QString &outputFileName, int result, int code, const QString &text);
    void showFailures(bool excel);

    BallotixSettings *settings;
    BallotixVariables *variables;
    MultipleClickersWarning *warning;
    CourseGradebook *gradebook;
    std::unique_ptr<MyExcelReport> excelReport;
    std::unique_ptr<MyHtmlReport> htmlReport;

    bool savedStudentName = false;
    bool savedStudentID = false;
    bool savedClickerID = false;
    // By row of the table of reports: its box, its note (or null) and its
    // tick as last run.
    QVector<QCheckBox *> reportBoxes;
    QVector<QLabel *> reportNotes;
    QVector<bool> savedReports;
    int format = 0;

    bool running = false;
    // The built messages of the run's failed engine runs.
    QStringList failures;
    FolderChooser chooseFolder;
    FileChooser chooseFile;
    ReportData::Clock clock;
};
