#pragma once

#include <QDialog>
#include <QString>
#include <QUuid>

class BallotixNimbManager;
class Controller;
class ErrResp;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTextBrowser;

// The privacy dialog's form, built in code.
struct Ui_CanadianPrivacyPolicy
{
    QLabel *headingLabel = nullptr;
    QLabel *introLabel = nullptr;
    QCheckBox *agreeCheckBox = nullptr;
    QLabel *agreeLabel = nullptr;
    QTextBrowser *textBrowser = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// The additional terms an institution asks its instructors to accept before
// an account is created or changed for it. The constructor fetches the
// institution's policy text into the opener's error record; the opener runs
// the dialog only when that record reports no failure, then reads
// isAccepted, which only Accept sets.
class CanadianPrivacyPolicy : public QDialog
{
    Q_OBJECT
public:
    // action: the word of the title ("create", "edit"); empty gives "create".
    CanadianPrivacyPolicy(BallotixNimbManager *manager, const QUuid &institutionId, const QString &action,
                          ErrResp &err, QWidget *parent = nullptr);
    ~CanadianPrivacyPolicy() override;

    bool isAccepted() const { return m_accepted; }
    // The institution's "privacyPolicyText", empty without one.
    QString getInstitutionPrivacyPolicy(const QString &institutionId, ErrResp &err);

public slots:
    void agreeCheckBoxChanged(int state);
    void acceptButtonClicked();
    void cancelButtonClicked();

private:
    Ui_CanadianPrivacyPolicy *ui;
    BallotixNimbManager *m_manager;
    Controller *m_controller;
    QPushButton *m_acceptButton;
    QPushButton *m_cancelButton;
    bool m_accepted = false;
    QUuid m_institutionId;
};
