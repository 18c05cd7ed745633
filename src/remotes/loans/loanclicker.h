#pragma once

#include "polling/states/stateservices.h"
#include "remotes/remoteidfilehandler.h"
#include "sessions/sessionloans.h"

#include <QDialog>
#include <QMap>
#include <QString>

class BallotixIdValidator;
class BallotixSettings;
class CaptureBaseCodeModel;
class Controller;
class IDesignStyle;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QRadioButton;
class QToolButton;
class VoteEventsQtSignals;

// "Loan Clicker": lends a spare remote to a roster student, for the term (a
// line in the course's "RemoteID.csv") or for the running session (kept in
// the meeting's SessionLoans, which the session file is written from). While
// it is open during a session the base station captures remote IDs into its
// field. Shown by the loan action and hidden again. GUI thread only.
class LoanClicker : public QDialog, public ILoanedRemotes
{
    Q_OBJECT
public:
    // One temporary loan: the student-list text and the borrower.
    using TemporaryLoan = SessionLoans::Loan;

    // Item data of each student-list entry: the roster's student ID, first
    // and last name, so the choice is known whatever the list shows.
    enum StudentRoles { StudentIDRole = Qt::UserRole, FirstNameRole, LastNameRole };

    LoanClicker(BallotixSettings *settings, Controller *controller, CaptureBaseCodeModel *captureModel,
                VoteEventsQtSignals *voteEvents, IDesignStyle *style, SessionLoans *loans,
                QWidget *parent = nullptr);
    ~LoanClicker() override;

    // ILoanedRemotes
    void setSessionActive(bool active) override;
    void resetTemporaryRemoteIDs() override;
    void restoreTemporaryRemoteIDs(bool keep, const QMap<QString, QString> &loans) override;

    // The borrower's student ID of a remote on loan, loans made here first.
    bool getLoanedStudent(const QString &remoteID, QString &studentID) const;

    bool loadData();
    void updateStudentInfo(const QString &student);
    void updateTemporaryRemoteID();

    const QMap<QString, TemporaryLoan> &temporaryLoans() const { return loans->loans(); }
    bool isCapturing() const { return m_capturing; }

    QLineEdit *remoteIDField() const { return remoteIDLineEdit; }
    QComboBox *studentList() const { return studentComboBox; }
    QRadioButton *temporaryButton() const { return temporaryRadioButton; }
    QRadioButton *permanentButton() const { return permanentRadioButton; }
    QToolButton *transmitButton() const { return transmitToolButton; }
    QLabel *temporaryReason() const { return reasonTemporaryDisabled; }
    QDialogButtonBox *buttons() const { return cancelSaveBox; }

public slots:
    void displayLoanClicker();
    void saveClicked();
    void reject() override;
    bool validateRemoteID(const QString &text) const;
    void captureRemoteIDSlot(QString code, QString clickerID);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum Assignment { Cancelled = 0, NoChange = 1, Assign = 2, AssignAfterDelete = 3 };

    void buildForm();
    void retranslate();
    QString transmitToolTip() const;
    bool checkInput();
    int checkAssignment();
    int checkTemporaryAssignment();
    int secondRemoteBox(int onAssign, const QString &firstRemote, const QString &duration);
    bool confirmTakeover(const QString &ownerName);
    void noChangeBox();
    void writeFailedBox();
    QMessageBox *makeBox(const QString &text, const QString &informative);
    void showAgain();
    QString coursePath() const;

    BallotixSettings *settings;
    Controller *controller;
    CaptureBaseCodeModel *captureModel;
    IDesignStyle *style;
    SessionLoans *loans;
    BallotixIdValidator *idChecker;
    RemoteIDFileHandler registrations;

    QString m_remoteID;
    QString m_student;
    QString m_firstName;
    QString m_lastName;
    QString m_studentID;
    QString m_studentName;
    bool m_capturing = false;

    QLabel *label = nullptr;
    QLineEdit *remoteIDLineEdit = nullptr;
    QToolButton *transmitToolButton = nullptr;
    QLabel *characterCode = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *studentComboBox = nullptr;
    QLabel *label_3 = nullptr;
    QRadioButton *temporaryRadioButton = nullptr;
    QRadioButton *permanentRadioButton = nullptr;
    QLabel *reasonTemporaryDisabled = nullptr;
    QToolButton *helpToolButton = nullptr;
    QDialogButtonBox *cancelSaveBox = nullptr;
};
