#pragma once

#include "core/lmstype.h"

#include <QDialog>
#include <QMap>
#include <QString>

class BallotixSettings;
class BallotixVariables;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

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
    bool getSelectedCourse(QString &courseMap, QString &sectionMap);

    bool loggedOut = false;
    bool cancelled = false;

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
    bool selected = false;
    QString courseMap;
    QString sectionMap;
};
