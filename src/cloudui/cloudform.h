#pragma once

#include <QSize>
#include <QString>

class BallotixNimbManager;
class QDialog;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class QRegExpValidator;
class QObject;

// What the cloud account dialogs share: their messages, the e-mail rule,
// the red error line and the refused-field mark.
namespace CloudForm {

// Shown whenever a request failed without a description from the service.
QString connectionMessage();

// Shown when a log-in answered without an account (Credentials::isAccountReply).
QString accountNotFoundMessage();

// The warning picture as rich text.
QString warningImage();

// The error line: the picture and the message, trimmed, in red. The message
// may come from the service, so it is shown as text, never as markup.
QString errorLineHtml(const QString &message);

// The whole-text e-mail rule of every account field, as a validator that
// accepts what can still grow into an address.
QRegExpValidator *emailValidator(QObject *parent);

// A label showing the warning picture only, and a borderless rule icon of
// the password rules, met or not.
QLabel *warningIcon(QWidget *parent, const char *objectName);
QToolButton *ruleIcon(QWidget *parent, const char *objectName);
void setRule(QToolButton *button, bool met);

// The heading every account dialog opens with: "headingLabel", in bold.
QLabel *headingLabel(QDialog *dialog);

// A field's label, right aligned, and a named line edit, hiding what is
// typed for a password.
QLabel *fieldLabel(QDialog *dialog, const QString &text);
QLineEdit *lineEdit(QDialog *dialog, const char *objectName, bool password = false);

// Shows the message, as text, after the warning picture on the dialog's
// warning line and fixes the dialog's size again.
void showWarning(QDialog *dialog, QLabel *warningLine, const QString &message, const QSize &built);

// The name fields take 1 to 50 characters.
void limitNames(QLineEdit *firstName, QLineEdit *lastName, QObject *parent);

// Shows which password rules the text meets (eight characters, an upper
// and a lower case letter, a character no letter); true when it meets all.
bool showPasswordRules(const QString &text, QToolButton *eight, QToolButton *upper, QToolButton *lower,
                       QToolButton *special);

// A link of rich text: the address and the shown text escaped.
QString link(const QString &address, const QString &text);

// A refused field: a red border and the focus.
void markRefused(QLineEdit *field);
void clearMark(QLineEdit *field);

// Fixes the dialog at its built size, or larger where the fonts need it, so
// nothing is cut off with any font; called again when an error line appears.
void fixSize(QDialog *dialog, const QSize &built);

// The cloud service's web site ("webSite" of the NIMB section) and the
// students' site ("studentWebSite"), without a closing slash; each has a
// default when the setting is missing.
QString webSite();
QString studentWebSite();

// The account as the store holds it between runs: all empty without an
// account file (whose "-1" is no value), the password from the credential
// store.
struct StoredAccount
{
    QString email;
    QString password;
    QString firstName;
    QString middleName;
    QString lastName;
};
StoredAccount storedAccount(BallotixNimbManager *manager);

// At least one interface is up, is no loopback and has an address.
bool isConnectedToNetwork();

} // namespace CloudForm

namespace CloudForm {
// The maker's page about moving to the cloud product ("vintaroToCloudPage"
// of the NIMB section, default the maker's site with "/vintaro-to-cloud"),
// and the cloud site's institution-request page ("institutionRequestPage",
// default the cloud site with "/institution-request").
QString vintaroToCloudPage();
QString institutionRequestPage();
// The maker's web site ("makerWebSite").
QString makerWebSite();
} // namespace CloudForm
