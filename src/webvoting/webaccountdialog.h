#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class BallotixZuPage;
class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The account form of the web-voting settings dialog and of the older cloud
// one: the instructor's e-mail, password, names and institution (looked up
// by postal code), whether the service is allowed for the current course,
// and the way to manage the other courses. What differs is the service
// behind it, which each dialog supplies.
class WebAccountDialog : public QDialog
{
    Q_OBJECT
public:
    struct Texts
    {
        QString title;
        QString heading;
        QString participation;
        QString notAllowedInfo;
        QString manage;
        // The network check's message box.
        QString networkError;
    };

    // The postal code of the last lookup.
    QString lastLookedUpCode() const { return lastCode; }

public slots:
    void lookUpSlot();
    void submitClicked();
    virtual void manageClicked() = 0;
    void allowedToggled(bool checked);

protected:
    WebAccountDialog(const Texts &texts, BallotixZuPage *page, QWidget *parent);

    // The service's side; the course name is the settings model's.
    virtual bool networkReachable(bool pureCheck) = 0;
    virtual QStringList universities(const QString &postalCode) = 0;
    virtual void storeUserInfo(const QString &email, const QString &password) = 0;
    virtual void registerInstructor(const QString &email, const QString &password, const QString &firstName,
                                    const QString &middleInitial, const QString &lastName,
                                    const QString &postalCode, const QString &university) = 0;
    virtual void deleteCurrentCourse() = 0;

    // The stored account into the fields; the postal code becomes the last
    // looked-up one.
    void fillFields(bool enabled, const QString &email, const QString &password, const QString &firstName,
                    const QString &middleInitial, const QString &lastName, const QString &postalCode);
    // The entry whose text is the name becomes current; none when none is.
    void selectUniversity(const QString &name, Qt::CaseSensitivity sensitivity);
    bool checkNetwork(bool pureCheck);
    // Runs the other courses' dialog; once it was accepted, reloads the
    // account, then refreshes the page.
    void manageCourses(QDialog &courses, const std::function<void()> &reload);
    bool validateFields();
    void refreshPage();
    void showEvent(QShowEvent *event) override;

    BallotixZuPage *page;
    QLineEdit *email;
    QLineEdit *confirmEmail;
    QLineEdit *psw;
    QLineEdit *confirmPsw;
    QLineEdit *firstName;
    QLineEdit *middleName;
    QLineEdit *lastName;
    QLineEdit *zipCode;
    QToolButton *lookUp;
    QComboBox *univList;
    QButtonGroup *allowButtonGroup;
    QRadioButton *allowed;
    QRadioButton *notAllowed;
    QLabel *allowedInfo;
    QLabel *notAllowedInfo;
    QToolButton *manage;
    QDialogButtonBox *buttonBox;

private:
    void warn(const QString &text, const QString &informative);

    QString networkErrorText;
    QString lastCode;
};
