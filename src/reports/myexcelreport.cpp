#include "reports/myexcelreport.h"

#include "core/logs.h"
#include "reports/myzip.h"

#include <QDir>
#include <QFile>

#include <JlCompress.h>

#include <cstdio>

MyExcelReport::MyExcelReport(QObject *parent) : MyReport(parent) {}

MyReport::Folders MyExcelReport::folders() const
{
    return {parameters.value(QStringLiteral("ResourcePath")), parameters.value(QStringLiteral("ReportPath"))};
}

int MyExcelReport::createReport(QString reportName, QString destinationFolder, QString dataXmlPath,
                                QString outputFileName, QString outputBaseName, Progress *progress)
{
    static const QVector<NameRule> names = {
        {QStringLiteral("sessionSummary.xlsx"), QStringLiteral("sessionSummary.xlsx")},
        {QStringLiteral("Overall_Summary_Report.xlsx"), QStringLiteral("overallSummary.xlsx")},
    };
    return runReport(names, reportName, destinationFolder, dataXmlPath, outputFileName, outputBaseName,
                     QString(), progress);
}

int MyExcelReport::setupWorkingArea(QString reportType)
{
    const Folders f = folders();
    const QString package = f.workingFolder + QStringLiteral("/outrepaired");
    const int code = copyTemplate(reportType, QStringLiteral("./Resources/ExcelReport_xyz"), f,
                                  QStringLiteral("the files used to create Excel xml files:"));
    if (code != 0)
        return code;
    QDir(package).removeRecursively();
    QDir().mkpath(package);
    const QStringList parts =
        JlCompress::extractDir(f.templateFolder + QStringLiteral("/Archive.zip.xlsx"), package);
    BXDEBUG << "the files used to create Excel Hive:" << parts;
    return 0;
}

int MyExcelReport::createReportDefinitionFile(Progress *progress)
{
    return definitionTransform(folders(), progress);
}

int MyExcelReport::processDefault(QString line, QString, Progress *progress)
{
    return defaultStep(folders(), line, QString(), progress);
}

int MyExcelReport::processNumberOfQuestions(QString line, QString, Progress *progress)
{
    return perQuestionStep(folders(), line, progress);
}

int MyExcelReport::processCOPY_CMD(QString line, Progress *progress)
{
    return copyStep(folders(), line, QString(), progress);
}

int MyExcelReport::deliver(QString outputFileName, QString)
{
    return zipResult(outputFileName);
}

int MyExcelReport::zipResult(QString outputFileName)
{
    const QString package = folders().workingFolder + QStringLiteral("/outrepaired");
    const QString target =
        parameters.value(QStringLiteral("TemWhereToPutTheReport")) + QLatin1Char('/') + outputFileName;
    auto failed = [&target](const QString &partial) {
        if (!partial.isEmpty())
            QFile::remove(partial);
        appendError(QStringLiteral("Error: deliver = %1\n").arg(target));
        return deliveryFailed;
    };
    if (!QDir(package).exists())
        return failed(QString());
    const QString partial = reserveNameBeside(target, false);
    if (partial.isEmpty())
        return failed(QString());
    const int zipped = MyZip::zipFolder(QString(), partial, QDir(package).absolutePath());
    if (zipped != 0) {
        BXWARNING << "zip of" << package << "failed:" << zipped;
        return failed(partial);
    }
    // rename() replaces the old report in one step; it is never missing.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
        return failed(partial);
    return 0;
}

int MyExcelReport::moveFolder(QString, QString)
{
    return 0;
}
