#pragma once

#include "core/lmstype.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

class BallotixSettings;
class BallotixVariables;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

// A course chosen in the course list: the course map "id|name" and the
// section map (the section id or empty).
struct LmsCourseChoice
{
    bool selected = false;
    QString courseMap;
    QString sectionMap;

    // Copies the choice out and returns true when a course was chosen.
    bool copyTo(QString &courseMapOut, QString &sectionMapOut) const;
};

// The course list's form, built in code.
struct Ui_LMSSelectCourse
{
    QLabel *label = nullptr;
    QListWidget *lstCourse = nullptr;
    QFrame *line = nullptr;
    QPushButton *logOut = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// The LMS's course list: one course or section is chosen. A key is the
// course id, or the course id, " - " and a section id; the choice comes out
// as the course map "id|name" and the section map (the section id or empty),
// written to the course settings at once with storeInSettings.
class LMSSelectCourse : public QDialog
{
    Q_OBJECT
public:
    // lmsType is not used: every LMS's list reads alike.
    LMSSelectCourse(LMSType lmsType, BallotixSettings *settings, BallotixVariables *variables,
                    QMap<QString, QString> courseList, bool storeInSettings, QWidget *parent = nullptr);
    ~LMSSelectCourse() override;

    // Copies the choice out and returns true when a course was chosen.
    bool getSelectedCourse(QString &courseMap, QString &sectionMap)
    {
        return choice.copyTo(courseMap, sectionMap);
    }

    bool loggedOut = false;
    bool cancelled = false;

    // The course step of every log-in, over the course list its own client
    // fetched. choose: the instructor picks in the list, run as a modal child
    // of parent; its choice goes to *chosen and its logged-out and cancelled
    // ends to the flags.
    static void choose(LMSType type, BallotixSettings *settings, BallotixVariables *variables,
                       const QMap<QString, QString> &courses, bool storeInSettings, QWidget *parent,
                       LmsCourseChoice *chosen, bool *loggedOut, bool *cancelled);
    // The stored course ("SelectedCourseMapForLMS" split at "|") when courses
    // has its id, part 0, as a key; else none, and a box parented to dialog
    // says the course is missing (the reason as informative text, or as
    // detailed text with detailedReason).
    static QStringList storedCourse(const BallotixSettings *settings, const QMap<QString, QString> &courses,
                                    QDialog *dialog, bool detailedReason = false);

private slots:
    void selectButtonClicked();
    void logOutButtonClicked();
    void cancelButtonClicked();

private:
    Ui_LMSSelectCourse *ui;
    BallotixSettings *settings;
    BallotixVariables *variables;
    QMap<QString, QString> courseList;
    bool storeInSettings = false;
    LmsCourseChoice choice;
};
