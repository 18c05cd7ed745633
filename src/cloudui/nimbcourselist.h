#pragma once

#include "engine/vote/webservercourse.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class BallotixNimbManager;
class BallotixSettings;
class Controller;
class QCloseEvent;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

// The course list's form, built in code.
struct Ui_NimbCourseList
{
    QLabel *lblMessage = nullptr;
    QLabel *lblSelectOrCreate = nullptr;
    QComboBox *courseList = nullptr;
    QLabel *lblError = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// After a sign-in: pick one of the account's cloud courses that is not
// archived ("Continue" closes with `GoOn`), or ask for a new one ("Create
// New Course" closes with `Create`): LoginNimbPollingAccount's NextAction.
class NimbCourseList : public QDialog
{
    Q_OBJECT
public:
    NimbCourseList(const QList<WebServerCourse> &courses, const QStringList &names, Controller *controller,
                   BallotixSettings *settings, BallotixNimbManager *manager, QWidget *parent = nullptr);
    ~NimbCourseList() override;

    // The first entry of the choice, which picks no course.
    static QString noCourseText();

    int nextAction() const { return m_nextAction; }
    // A copy of the course "Continue" picked; empty before.
    const WebServerCourse &chosenCourse() const { return m_chosen; }

public slots:
    void createNewCourseClicked();
    void cancelClicked();
    void continueClicked();
    void handleCurrentIndexChanged(const QString &text);
    void forgotPasswordClicked(const QString &link);
    bool isConnectedToNetwork();
    void textChanged(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui_NimbCourseList *ui;
    QPushButton *m_continue;
    BallotixSettings *m_settings;
    BallotixNimbManager *m_manager;
    Controller *m_controller;
    int m_nextAction;
    QList<WebServerCourse> m_courses;
    QStringList m_names;
    WebServerCourse m_chosen;
};
