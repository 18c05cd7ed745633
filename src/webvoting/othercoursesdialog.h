#pragma once

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QListWidget;

// The instructor's other courses on a service, each with a box to check;
// "Disable Course(s)" asks the service to remove the checked ones. The
// current course (compared with its exact name) is not offered.
class OtherCoursesDialog : public QDialog
{
    Q_OBJECT
public slots:
    void deleteClicked();

protected:
    OtherCoursesDialog(const QString &objectName, QWidget *parent);
    // Fills the list; called by the dialog of the service once it can ask.
    void listCourses(const QStringList &names, const QString &currentCourse);
    virtual void deleteCourse(const QString &name) = 0;

    QListWidget *courseList;
    QDialogButtonBox *buttonBox;
};
