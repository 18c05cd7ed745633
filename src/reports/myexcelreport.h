#pragma once

#include "reports/myreport.h"

// An XLSX workbook: the template's sample workbook supplies the parts no
// step writes, the steps write the rest into the package folder, and the
// folder is zipped into the destination.
class MyExcelReport : public MyReport
{
    Q_OBJECT
public:
    explicit MyExcelReport(QObject *parent = nullptr);

    // One workbook of a run of several of the same report.
    struct Job
    {
        QString destinationFolder;
        QString dataXmlPath;
        QString outputFileName;
        QString outputBaseName;
    };
    struct Outcome
    {
        // As createReport returns it.
        int status = 0;
        int code = 0;
        QString errorText;
    };
    // The workbooks of jobs, each as createReport makes it, on up to
    // workers threads side by side: the template extracted once, its
    // compiled stylesheets shared, one transform context, data parse and
    // package folder per worker. The main thread alone shows the progress
    // and takes Stop, which ends the run as between the reports of one at a
    // time: what was delivered stays, nothing more is. An outcome per job,
    // in the jobs' order; the class-wide error is the first failure's.
    QVector<Outcome> createReports(const QString &reportName, const QVector<Job> &jobs, int workers,
                                   Progress *progress);

    int createReport(QString reportName, QString destinationFolder, QString dataXmlPath,
                     QString outputFileName, QString outputBaseName, Progress *progress) override;
    int setupWorkingArea(QString reportType) override;
    int createReportDefinitionFile(Progress *progress) override;
    int processDefault(QString line, QString text, Progress *progress) override;
    int processCOPY_CMD(QString line, Progress *progress) override;
    // Zips the package under a free name beside the target and renames it
    // over the target when complete; 0 or -40.
    int zipResult(QString outputFileName) override;
    int moveFolder(QString outputFileName, QString outputBaseName) override;
    int processNumberOfQuestions(QString line, QString text, Progress *progress) override;

protected:
    static const QVector<NameRule> &excelNames();
    int deliver(QString outputFileName, QString outputBaseName) override;
    Folders folders() const override;

private:
    int extractTemplate(const QString &reportType);
};
