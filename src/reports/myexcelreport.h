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
    int deliver(QString outputFileName, QString outputBaseName) override;
    Folders folders() const override;
};
