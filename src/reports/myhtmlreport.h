#pragma once

#include "reports/myreport.h"

// A set of HTML pages: a main page and a page folder beside it, assembled
// in the working folder and moved into the destination.
class MyHtmlReport : public MyReport
{
    Q_OBJECT
public:
    explicit MyHtmlReport(QObject *parent = nullptr);

    int createReport(QString reportName, QString destinationFolder, QString dataXmlPath,
                     QString outputFileName, QString outputBaseName, Progress *progress) override;
    int setupWorkingArea(QString reportType) override;
    int createReportDefinitionFile(Progress *progress) override;
    int processDefault(QString line, QString text, Progress *progress) override;
    int processCOPY_CMD(QString line, Progress *progress) override;
    int zipResult(QString outputFileName) override;
    // Moves the page and the folder under free names beside their targets,
    // then renames them over the targets; the old folder goes only after.
    // 0 or -40.
    int moveFolder(QString outputFileName, QString outputBaseName) override;
    int processNumberOfQuestions(QString line, QString text, Progress *progress) override;

    static bool moveRecursively(QString source, QString destination);

protected:
    int deliver(QString outputFileName, QString outputBaseName) override;
    Folders folders() const override;
};
