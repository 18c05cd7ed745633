#pragma once

#include "core/coursefolder.h"

#include <QDir>
#include <QObject>
#include <QString>

class QApplication;

// The application folder layout: "Classes" for the courses, "Resources" with
// the first-run files, and the trash "Resources/DeletedCourses". All folders
// are relative to the working folder, which is the application folder.
class CourseModel : public QObject
{
    Q_OBJECT
public:
    // Lays the folders out; when that fails, shows the disk-write failure box
    // and ends the process with exit code -1.
    explicit CourseModel(QApplication *application);
    // Waits for the first-run files still being written.
    ~CourseModel() override;

    // Creates what is missing of the layout; false when a folder could not be
    // created.
    bool createFolderStructure();
    // Moves the course folder courseName from "Classes" into the trash under
    // the first free name (N, N_1, N_2, ...), returned through trashName.
    bool eliminate(const QString &courseName, QString &trashName);
    QDir getClassesDir() const;
    QString getTrashPath() const;

private:
    void copyFirstRunFiles();

    QApplication *application;
    const QString classesFolderName = QStringLiteral("Classes");
    const QString trashFolderName = QStringLiteral("DeletedCourses");
    const QString imagesFolderName = QStringLiteral("Images");
    const QString sessionDataFolderName = QLatin1String(CourseFolder::sessionData);
    QDir baseDir;
    QDir classesDir;
    QDir trashDir;
};
