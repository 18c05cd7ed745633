/*
 * Supplies the account dialogs with shared texts, ready-made widgets, input rules, site addresses
 * and the stored account. The functions keep no state of their own: widgets belong to the parent
 * passed in, and addresses are read from the NIMB settings section on each call. Dialog sizes all
 * go through fixSize, which showWarning runs again because a new warning line needs more room.
 * Messages and links are escaped before they are put into rich text.
 */
#include "cloudui/cloudform.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloud/nimbconfigmanager.h"
#include "core/clsglobalsettingsxml.h"

#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QRegExp>
#include <QRegExpValidator>
#include <QToolButton>

#include <memory>

namespace CloudForm {

QString connectionMessage()
{
    return QCoreApplication::translate("CloudForm",
                                       "Could not connect to the Ballotix server. Please try again later.");
}

QString accountNotFoundMessage()
{
    return QCoreApplication::translate("CloudForm", "Account not found. Check your email and password.");
}

QString warningImage()
{
    return QStringLiteral("<img src=\":/resources/images/nimb_warning.png\">");
}

QString errorLineHtml(const QString &message)
{
    // Trimming comes before escaping, and only the message is escaped, so the picture and the span
    // around it still work as markup.
    return warningImage() + QStringLiteral("<span style=\"color:#ff0000;\">   ") +
           message.trimmed().toHtmlEscaped() + QStringLiteral("</span>");
}

QRegExpValidator *emailValidator(QObject *parent)
{
    // QRegExp reads "\w-_" in a set as the two members, as the rule means.
    const QRegExp rule(QStringLiteral("[\\w-_\\.]+@[\\w-_]+\\.[\\w-_\\.]+"), Qt::CaseSensitive,
                       QRegExp::RegExp);
    return new QRegExpValidator(rule, parent);
}

QLabel *warningIcon(QWidget *parent, const char *objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setTextFormat(Qt::RichText);
    label->setText(warningImage());
    return label;
}

QToolButton *ruleIcon(QWidget *parent, const char *objectName)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none;}"));
    // Starts as unmet, which fits an empty password field; showPasswordRules changes the icon
    // later.
    setRule(button, false);
    return button;
}

QLabel *headingLabel(QDialog *dialog)
{
    auto *label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("headingLabel"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QLabel *fieldLabel(QDialog *dialog, const QString &text)
{
    auto *label = new QLabel(text, dialog);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit *lineEdit(QDialog *dialog, const char *objectName, bool password)
{
    auto *edit = new QLineEdit(dialog);
    edit->setObjectName(QLatin1String(objectName));
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void showWarning(QDialog *dialog, QLabel *warningLine, const QString &message, const QSize &built)
{
    warningLine->setText(warningImage() + QLatin1Char(' ') + message.toHtmlEscaped());
    // The line must be visible before the size is computed, since a layout leaves hidden widgets
    // out of its size.
    warningLine->show();
    fixSize(dialog, built);
}

void limitNames(QLineEdit *firstName, QLineEdit *lastName, QObject *parent)
{
    // An empty field counts as intermediate, so the user can still clear it, while a 51st
    // character is refused. The validators belong to parent, because setValidator takes no
    // ownership.
    const QRegExp name(QStringLiteral(".{1,50}"));
    firstName->setValidator(new QRegExpValidator(name, parent));
    lastName->setValidator(new QRegExpValidator(name, parent));
}

// Tests each rule separately so that every icon is updated even when an earlier rule fails. A
// digit meets the last rule: "Abcdefg1" passes all four, while "abcdefgh" lacks the upper case
// letter and the non-letter.
bool showPasswordRules(const QString &text, QToolButton *eight, QToolButton *upper, QToolButton *lower,
                       QToolButton *special)
{
    const bool hasEight = text.size() >= 8;
    const bool hasUpper = text.contains(QRegExp(QStringLiteral("[A-Z]{1,}")));
    const bool hasLower = text.contains(QRegExp(QStringLiteral("[a-z]{1,}")));
    const bool hasSpecial = text.contains(QRegExp(QStringLiteral("[^a-zA-Z]")));
    setRule(eight, hasEight);
    setRule(upper, hasUpper);
    setRule(lower, hasLower);
    setRule(special, hasSpecial);
    return hasEight && hasUpper && hasLower && hasSpecial;
}

void setRule(QToolButton *button, bool met)
{
    button->setIcon(QIcon(met ? QStringLiteral(":/resources/Icons/verified_circle.png")
                              : QStringLiteral(":/resources/Icons/unverified_circle.png")));
}

QString link(const QString &address, const QString &text)
{
    // Both values go into one arg call, which replaces the markers in a single pass. With chained
    // calls, a "%2F" inside the address would be taken for the second marker.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped());
}

void markRefused(QLineEdit *field)
{
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid red; }"));
    field->setFocus();
}

void clearMark(QLineEdit *field)
{
    field->setStyleSheet(QString());
}

void fixSize(QDialog *dialog, const QSize &built)
{
    // Each dimension grows on its own: a built size of 555 by 563 and a hint of 600 by 500 give
    // 600 by 563. Starting from the built size rather than the current one lets the dialog shrink
    // again once a warning is hidden.
    QSize size = built.expandedTo(dialog->minimumSizeHint());
    if (QLayout *layout = dialog->layout()) {
        layout->activate();
        // Wrapped texts need the height their lines take at this width.
        if (layout->hasHeightForWidth())
            size.setHeight(qMax(size.height(), layout->totalHeightForWidth(size.width())));
    }
    dialog->setFixedSize(size);
}

namespace {
// Reads one NIMB setting and falls back when it is empty or "-1". Callers with a computed default
// pass an empty fallback and test the result for emptiness.
QString setting(const char *key, const char *fallback)
{
    const QString value =
        clsGlobalSettingsXml::getNodeValue(QStringLiteral("NIMB"), QLatin1String(key)).trimmed();
    QString site = value.isEmpty() || value == QLatin1String("-1") ? QLatin1String(fallback) : value;
    // Callers append paths that begin with a slash, so closing slashes are removed here, several
    // if need be, to avoid a double slash in the joined address.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}
} // namespace

QString webSite()
{
    return setting("webSite", "https://cloud.orvelle.example");
}

QString studentWebSite()
{
    return setting("studentWebSite", "https://student.orvelle.example");
}

StoredAccount storedAccount(BallotixNimbManager *manager)
{
    // Declared outside the if so that a temporary store lives until the function returns; store
    // itself is only a borrowed pointer, to this one or to the manager's.
    std::unique_ptr<NimbConfigManager> ownStore;
    NimbConfigManager *store = manager ? manager->accountStore() : nullptr;
    if (!store) {
        ownStore = std::make_unique<NimbConfigManager>();
        store = ownStore.get();
    }
    StoredAccount account;
    if (!store->settFileExists())
        return account;
    // The flag asks the store to decode the value, which is needed for the password alone.
    auto value = [store](const char *key, bool decode) {
        return QString::fromStdString(store->getNodeValue(key, decode));
    };
    account.email = value("email", false);
    account.password = value("pwd", true);
    account.firstName = value("firstName", false);
    account.middleName = value("middleName", false);
    account.lastName = value("lastName", false);
    return account;
}

// Looks at local interfaces only and sends nothing, so true does not mean that the service can be
// reached.
bool isConnectedToNetwork()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && !flags.testFlag(QNetworkInterface::IsLoopBack) &&
            !i.addressEntries().isEmpty())
            return true;
    }
    return false;
}

} // namespace CloudForm

namespace CloudForm {

QString makerWebSite()
{
    return setting("makerWebSite", "https://www.ballotix.example");
}

QString vintaroToCloudPage()
{
    const QString page = setting("vintaroToCloudPage", "");
    return page.isEmpty() ? makerWebSite() + QStringLiteral("/vintaro-to-cloud") : page;
}

QString institutionRequestPage()
{
    const QString page = setting("institutionRequestPage", "");
    // The default builds on webSite(), so changing that setting moves this page as well, unless
    // the page has a setting of its own.
    return page.isEmpty() ? webSite() + QStringLiteral("/institution-request") : page;
}

} // namespace CloudForm
