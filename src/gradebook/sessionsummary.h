#pragma once

#include <QDialog>
#include <QString>

class BallotixSettings;
class clsLectures;
class clsSession;
class Controller;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The summary dialog's form, built in code.
struct Ui_SessionSummary
{
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *label_8 = nullptr;
    QLabel *courseTitle = nullptr;
    QLineEdit *sessionName = nullptr;
    QLabel *nmberOfStudents = nullptr;
    QLabel *numberOfQuestions = nullptr;
    QLabel *sessionDate = nullptr;
    QLabel *sessionTime = nullptr;
    QLabel *classAverage = nullptr;
    QLabel *totalPointsAvail = nullptr;
    QPushButton *deleteSession = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// "Session Summary": one session's figures, its name to edit and the
// deletion of the whole session (on the cloud service first when it ran
// there, then its file). The name is written on Done; a write the file did
// not take keeps the dialog open.
class SessionSummary : public QDialog
{
    Q_OBJECT
public:
    SessionSummary(Controller *controller, const QString &courseTitle, BallotixSettings *settings,
                   clsLectures *lectures, int sessionIndex, bool sessionDeleted, QWidget *parent = nullptr);
    ~SessionSummary() override;

    // Writes the edited name when it differs from the stored one; true when
    // this dialog wrote a new name.
    bool renameSession();
    bool isSessionDeleted() const { return sessionDeleted; }

    Ui_SessionSummary &form() { return *ui; }

public slots:
    void deleteButtonClicked();
    void accept() override;

private:
    clsSession *session() const;
    bool writeName();
    void showWriteFailure(const QString &message);

    Ui_SessionSummary *ui;
    QPushButton *doneButton = nullptr;
    Controller *controller;
    QString courseTitle;
    BallotixSettings *settings;
    clsLectures *lectures;
    int sessionIndex;
    bool sessionDeleted;
    bool renamed = false;
    QString sessionNameText;
};
