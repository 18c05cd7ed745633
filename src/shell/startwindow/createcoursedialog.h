#pragma once

#include "core/coursefolder.h"
#include "core/lmstype.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

class QDir;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QDialogButtonBox;

// Asks for a new course's name, checks it and makes the course folder with
// "Images", "SessionData" (holding an empty "RemoteID.csv"), "Html" and the
// template "roster.txt". A name that cannot become a folder, or a folder that
// cannot be made, is an input error shown in the dialog.
class CreateCourseDialog : public QDialog
{
    Q_OBJECT
public:
    enum CreateCourseErrorType {
        Created = 0,
        BlankName = 1,
        NameTooLong = 2,
        CourseExists = 3,
        NameNotUsable = 4,
        NameTooLongForFolder = 5,
        FolderNotCreated = 6
    };
    static constexpr int maxNameLength = 255;
    // Characters the name field refuses while typing.
    static inline const QString refusedCharacters = QStringLiteral("%/!{}@#=.:+]^[()&\"'*$");
    static inline const QString rosterFileName = lmsRosterFile(LMSGeneral);

    CreateCourseDialog(QDir *classesDir, QWidget *parent = nullptr);
    ~CreateCourseDialog() override;

    QString getCourseName() const { return courseName; }
    // The twelve lines of the new course's "roster.txt".
    static QStringList rosterTemplate();
    // Why a trimmed name cannot be a course folder in classesDir, or Created.
    static CreateCourseErrorType checkCourseName(const QDir &classesDir, const QString &name);

    QLineEdit *nameField() const { return courseLine; }
    QLabel *errorLabel() const { return errorText; }
    QPushButton *createButton() const { return create; }
    QPushButton *cancelButton() const { return cancel; }

public slots:
    void createButtonClicked();
    void cancelButtonClicked();
    void courseLineModified(const QString &text);
    CreateCourseErrorType createNewCourse();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QMap<int, QString> messages;
    const QString imagesFolder = QStringLiteral("Images");
    const QString sessionDataFolder = QLatin1String(CourseFolder::sessionData);
    const QString htmlFolder = QStringLiteral("Html");
    QDir *classesDir;
    QLabel *courseLabel;
    QLineEdit *courseLine;
    QLabel *hintText;
    QLabel *errorText;
    QPushButton *create;
    QPushButton *cancel;
    QDialogButtonBox *buttons;
    QVBoxLayout *layout;
    QString courseName;
};
