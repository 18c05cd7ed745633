/*
 * Lays out the application folder below the working folder and moves deleted courses into its
 * trash. The constructor runs createFolderStructure, which makes the folders level by level and
 * then has copyFirstRunFiles fill in the files a first start needs; if a folder cannot be made,
 * the constructor ends the process. The same step sets classesDir and trashDir, from which
 * eliminate later builds both ends of its move, so the layout has to succeed first.
 */
#include "core/coursemodel.h"

#include "core/logs.h"
#include "core/savefilewrite.h"
#include "core/showdiskwritefailure.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdlib>
#include <vector>

namespace {

// Pairs a file built into the program's resources with its place on disk.
struct FirstRunFile
{
    // Appended to the working path as it stands, so it has to begin with a slash.
    const char *destination;
    const char *resource;
    // True sends the bytes through withCrLf. Binary files need false, because every newline byte
    // in them would be changed.
    bool text;
};

// Config.xml is shared with other installations, hence written with CR LF.
const FirstRunFile firstRunFiles[] = {
    {"/Resources/Config.xml", ":/LMS/Config/resources/Deployment/LMSFiles/Config.xml", true},
    {"/Resources/seedDemographics.sqlite", ":/resources/Deployment/SqlFiles/seedDemographics.sqlite", false},
    {"/QuickStartGuide.pdf", ":/resources/Deployment/CommonFiles/QuickStartGuide.pdf", false},
    {"/UserGuide.pdf", ":/resources/Deployment/CommonFiles/UserGuide.pdf", false},
};

// Existing CR LF pairs are reduced to LF first; otherwise the second replacement would turn them
// into CR CR LF. For example "a\r\nb\n" becomes "a\nb\n" and then "a\r\nb\r\n".
QByteArray withCrLf(QByteArray data)
{
    data.replace("\r\n", "\n");
    data.replace("\n", "\r\n");
    return data;
}

} // namespace

// An empty QDir path means the current folder, so the working folder must be set before this
// object is built. The list can use classesFolderName because the header declares it ahead of
// classesDir.
CourseModel::CourseModel(QApplication *application)
    : QObject(nullptr), application(application), baseDir(QString()),
      classesDir(QDir(QString()).absolutePath() + QStringLiteral("/") + classesFolderName),
      trashDir(QDir(QString()).absolutePath() + QStringLiteral("/Resources"))
{
    if (createFolderStructure())
        return;

    showDiskWriteFailure(nullptr, tr("Error writing to disk"), tr("Unable to create course sub-folders."),
                         QDir(QString()).absolutePath());
    BXDEBUG << "An error occurred in creating classes and trash folder. Exiting application";
    writeErrorLog(QtFatalMsg, QStringLiteral("CourseModel::CourseModel(): Ops: An error occurred in creating "
                                             "classes and trash folder. Exiting application!"));
    std::exit(-1);
}

// Stops at the first folder that cannot be created and leaves the earlier ones in place. Folders
// that exist are accepted, so a repeated call only adds what is missing.
bool CourseModel::createFolderStructure()
{
    const QString workingPath = QDir(QString()).absolutePath();

    classesDir.setPath(workingPath + QStringLiteral("/") + classesFolderName);
    if (!classesDir.exists()) {
        BXDEBUG << "Going to create classes folder";
        if (!QDir(workingPath).mkdir(classesFolderName)) {
            BXDEBUG << "Error creating directory" << classesFolderName;
            writeErrorLog(
                QtFatalMsg,
                QStringLiteral("CourseModel::createFolderStructure(): Ops: Error creating directory %1")
                    .arg(classesFolderName));
            return false;
        }
        BXDEBUG << "Directory " << classesFolderName << "created!";
    } else {
        BXDEBUG << "Classes folder already existes";
    }

    // trashDir points at Resources only for this step: mkdir creates a single level, so the parent
    // must exist before the trash folder inside it.
    trashDir.setPath(workingPath + QStringLiteral("/Resources"));
    if (!trashDir.exists() && !QDir(workingPath).mkdir(QStringLiteral("Resources"))) {
        BXDEBUG << "failed to create Resource folder";
        writeErrorLog(
            QtFatalMsg,
            QStringLiteral("CourseModel::createFolderStructure(): Ops: failed to create Resource folder"));
        return false;
    }

    const QDir resourcesDir = trashDir;
    trashDir.setPath(resourcesDir.absolutePath() + QStringLiteral("/") + trashFolderName);
    BXDEBUG << trashDir.absolutePath();
    if (!trashDir.exists() && !QDir(resourcesDir.absolutePath()).mkdir(trashFolderName)) {
        BXDEBUG << "failed to create trash folder";
        writeErrorLog(
            QtFatalMsg,
            QStringLiteral("CourseModel::createFolderStructure(): Ops: failed to create trash folder %1")
                .arg(trashFolderName));
        return false;
    }

    // Only once every folder is there: a failure above ends the process,
    // which must not cut a copy short.
    copyFirstRunFiles();

    // The result does not depend on this. On a second call baseDir is already inside the classes
    // folder, and failing to go deeper is no error.
    if (baseDir.cd(classesFolderName))
        BXDEBUG << "Moved inside the classes folder";
    return true;
}

CourseModel::~CourseModel() = default;

// A first start only: the files are copied in line, before anything can
// change the layout they are written into.
void CourseModel::copyFirstRunFiles()
{
    const QString workingPath = QDir(QString()).absolutePath();
    for (const FirstRunFile &entry : firstRunFiles) {
        const QString destination = workingPath + QLatin1String(entry.destination);
        // A file already there is left alone, so a changed Config.xml survives a restart.
        if (QFile::exists(destination))
            continue;
        QFile resource(QLatin1String(entry.resource));
        // A resource that cannot be opened is passed over, and the remaining files are still
        // copied.
        if (!resource.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = entry.text ? withCrLf(resource.readAll()) : resource.readAll();
        // Written whole or not at all, so a failed copy is tried again at the
        // next start instead of leaving a truncated file behind.
        QSaveFile out(destination);
        if (out.open(QIODevice::WriteOnly))
            writeAndCommit(out, data);
    }
}

bool CourseModel::eliminate(const QString &courseName, QString &trashName)
{
    // Set before the checks, so a refused call hands back the original name. After a failed move
    // it holds the name that was tried.
    trashName = courseName;
    // Only a plain folder name of "Classes": anything else would move a folder
    // from elsewhere, or the classes folder itself, into the trash.
    if (courseName.isEmpty() || courseName == QLatin1String(".") || courseName == QLatin1String("..") ||
        courseName.contains(QLatin1Char('/')) || courseName.contains(QLatin1Char('\\'))) {
        BXDEBUG << "Refusing to move" << courseName << "to trash: not a course folder name";
        writeErrorLog(
            QtFatalMsg,
            QStringLiteral("CourseModel::eliminate(): Ops: Error moving %1 to trash").arg(courseName));
        return false;
    }
    // With Math and Math_1 already in the trash, Math is taken, Math_1 is tried and taken, n
    // becomes 2 and Math_2 is used.
    if (trashDir.exists(trashName)) {
        trashName = courseName + QStringLiteral("_1");
        BXDEBUG << "new Name" << trashName;
        // Anchored at the end so that only the counter is replaced: a course named Lab_3 goes from
        // Lab_3_1 to Lab_3_2.
        static const QRegularExpression suffix(QStringLiteral("_\\d+$"));
        int n = 1;
        while (trashDir.exists(trashName)) {
            BXDEBUG << "searching for a name:" << trashName << " - " << n;
            ++n;
            trashName.replace(suffix, QStringLiteral("_") + QString::number(n));
        }
    }
    BXDEBUG << "Folder" << trashName << "free in trash folder!";

    const QString from = classesDir.absolutePath() + QStringLiteral("/") + courseName;
    const QString to = trashDir.absolutePath() + QStringLiteral("/") + trashName;
    if (QDir().rename(from, to)) {
        BXDEBUG << "Correctly moved folder" << courseName << "to trash";
        return true;
    }
    BXDEBUG << "Error moving" << courseName << "to trash";
    writeErrorLog(QtFatalMsg,
                  QStringLiteral("CourseModel::eliminate(): Ops: Error moving %1 to trash").arg(courseName));
    return false;
}

QDir CourseModel::getClassesDir() const
{
    return classesDir;
}

QString CourseModel::getTrashPath() const
{
    return trashDir.absolutePath();
}
