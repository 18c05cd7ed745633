/*
 * Builds an HTML report as a main page, top.htm, and a folder of further pages, _files, then moves
 * both to the destination. The steps come from the base class; the overrides add the folders and a
 * filename parameter through which the pages learn the delivered base name. Delivery first stages
 * both parts under reserved names beside their targets and then swaps them in by rename. The
 * working folder is removed after a successful delivery, so each report starts by extracting its
 * template again.
 */
#include "reports/myhtmlreport.h"

#include "core/logs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Unlike QFile::rename, rename() replaces an existing file, and also an empty folder, but it does
// not cross file systems.
bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

MyHtmlReport::MyHtmlReport(QObject *parent) : MyReport(parent) {}

// Both paths come from the shared parameters, with no folder per worker, so two HTML reports must
// not run at once.
MyReport::Folders MyHtmlReport::folders() const
{
    return {parameters.value(QStringLiteral("HtmlResourcePath")),
            parameters.value(QStringLiteral("HtmlReportPath"))};
}

int MyHtmlReport::createReport(QString reportName, QString destinationFolder, QString dataXmlPath,
                               QString outputFileName, QString outputBaseName, Progress *progress)
{
    static const QVector<NameRule> names = {
        {QStringLiteral("sessionSummary.htm"), QStringLiteral("sessionSummary.htm")},
        {QStringLiteral("Overall_Summary_Report.htm"), QStringLiteral("overallSummary.htm")},
        {QStringLiteral("studentSummary.htm"), QStringLiteral("studentSummary.htm")},
    };
    // The base name is passed twice: for delivery, and as the step text that becomes the filename
    // parameter.
    return runReport(names, reportName, destinationFolder, dataXmlPath, outputFileName, outputBaseName,
                     outputBaseName, progress);
}

int MyHtmlReport::setupWorkingArea(QString reportType)
{
    const Folders f = folders();
    const int code = copyTemplate(reportType, QStringLiteral("./Resources/HtmlReport_xyz"), f,
                                  QStringLiteral("the files used to create Html xml files:"));
    if (code != 0)
        return code;
    const QString package = f.workingFolder + QStringLiteral("/outrepaired");
    QDir(package).removeRecursively();
    // Makes the package folder and _files in one call, so the steps can write into both.
    QDir().mkpath(package + QStringLiteral("/_files"));
    return 0;
}

int MyHtmlReport::createReportDefinitionFile(Progress *progress)
{
    return definitionTransform(folders(), progress);
}

int MyHtmlReport::processDefault(QString line, QString text, Progress *progress)
{
    // The quotes make the value an XPath string literal: base name Quiz gives
    // param-filename-"Quiz".
    return defaultStep(folders(), line, QStringLiteral("param-filename-\"") + text + QLatin1Char('"'),
                       progress);
}

int MyHtmlReport::processNumberOfQuestions(QString line, QString text, Progress *progress)
{
    // The question pages link the main page by its delivered name too.
    return perQuestionStep(folders(), line, progress,
                           QStringLiteral("param-filename-\"") + text + QLatin1Char('"'));
}

int MyHtmlReport::processCOPY_CMD(QString line, Progress *progress)
{
    // Bare file names in a copy step are taken from the template folder.
    return copyStep(folders(), line, folders().templateFolder, progress);
}

int MyHtmlReport::zipResult(QString)
{
    // Pages are delivered loose, so there is nothing to zip.
    return 0;
}

int MyHtmlReport::deliver(QString outputFileName, QString outputBaseName)
{
    return moveFolder(outputFileName, outputBaseName);
}

int MyHtmlReport::moveFolder(QString outputFileName, QString outputBaseName)
{
    const QString working = folders().workingFolder;
    const QString destination = destinationFolder();
    const QString srcTopLevelHtmFile = working + QStringLiteral("/outrepaired/top.htm");
    const QString srcHtmFolder = working + QStringLiteral("/outrepaired/_files");
    const QString destTopLevelHtmFile = destination + QLatin1Char('/') + outputFileName;
    // Base name Quiz gives the folder Quiz_files next to the page.
    const QString destHtmFolder = destination + QLatin1Char('/') + outputBaseName + QStringLiteral("_files");
    BXDEBUG << "srcTopLevelHtmFile = " << srcTopLevelHtmFile;
    BXDEBUG << "destTopLevelHtmFile = " << destTopLevelHtmFile;
    BXDEBUG << "srcHtmFolder = " << srcHtmFolder;
    BXDEBUG << "destHtmFolder = " << destHtmFolder;

    QString newPage;
    QString newFolder;
    // Removes whatever is staged at that moment. A name must be cleared once its file is delivered
    // or gone.
    auto failed = [&](const QString &what) {
        if (!newPage.isEmpty())
            QFile::remove(newPage);
        if (!newFolder.isEmpty())
            QDir(newFolder).removeRecursively();
        appendError(QStringLiteral("Error: deliver = %1\n").arg(what));
        return deliveryFailed;
    };

    // Everything goes beside its target first, so a failure leaves the old
    // report as it was.
    if (QFileInfo::exists(srcTopLevelHtmFile)) {
        newPage = reserveNameBeside(destTopLevelHtmFile, false);
        // QFile::rename refuses an existing target, so the reserved file is removed first. It can
        // copy across file systems, which the later renameOver cannot, hence the two stages.
        if (newPage.isEmpty() || !QFile::remove(newPage) || !QFile::rename(srcTopLevelHtmFile, newPage)) {
            newPage.clear();
            return failed(destTopLevelHtmFile);
        }
    }
    if (QFileInfo(srcHtmFolder).isDir()) {
        newFolder = reserveNameBeside(destHtmFolder, true);
        if (newFolder.isEmpty() || !moveRecursively(srcHtmFolder, newFolder))
            return failed(destHtmFolder);
    }

    if (!newPage.isEmpty()) {
        if (!renameOver(newPage, destTopLevelHtmFile))
            return failed(destTopLevelHtmFile);
        newPage.clear();
    }
    if (!newFolder.isEmpty()) {
        QString oldFolder;
        if (QFileInfo(destHtmFolder).isDir()) {
            // The old folder is set aside because rename() cannot replace a folder that has
            // content; the reserved one is empty and gives way.
            oldFolder = reserveNameBeside(destHtmFolder, true);
            if (oldFolder.isEmpty() || !renameOver(destHtmFolder, oldFolder)) {
                if (!oldFolder.isEmpty())
                    QDir(oldFolder).removeRecursively();
                return failed(destHtmFolder);
            }
        }
        if (!renameOver(newFolder, destHtmFolder)) {
            // Puts the old folder back, so the page folder does not vanish when the swap fails.
            if (!oldFolder.isEmpty())
                renameOver(oldFolder, destHtmFolder);
            return failed(destHtmFolder);
        }
        newFolder.clear();
        if (!oldFolder.isEmpty())
            QDir(oldFolder).removeRecursively();
    }

    BXDEBUG << "srcTopFolder = " << working;
    // With the default parameters this is also the template folder, which the next
    // setupWorkingArea fills again.
    QDir(working).removeRecursively();
    return 0;
}

// Moves file by file, so it works between file systems. It stops at the first failure and leaves
// what was moved so far for the caller to clean up.
bool MyHtmlReport::moveRecursively(QString source, QString destination)
{
    const QFileInfo info(source);
    if (!info.isDir())
        return QFile::rename(source, destination);
    const QFileInfo target(destination);
    // Succeeds for an existing folder too, which the reserved top folder is.
    if (!QDir(target.absolutePath()).mkpath(target.fileName()))
        return false;
    // Hidden and system entries are listed as well, so that none is left behind.
    const QStringList entries =
        QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        if (!moveRecursively(source + QLatin1Char('/') + name, destination + QLatin1Char('/') + name))
            return false;
    }
    return true;
}
