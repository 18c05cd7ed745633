#include "cloudui/cloudform.h"

#include "core/clsglobalsettingsxml.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QRegExp>
#include <QRegExpValidator>

namespace CloudForm {

QString connectionMessage()
{
    return QCoreApplication::translate("CloudForm",
                                       "Could not connect to the Ballotix server. Please try again later.");
}

QString warningImage()
{
    return QStringLiteral("<img src=\":/resources/images/nimb_warning.png\">");
}

QString errorLineHtml(const QString &message)
{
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
QString setting(const char *key, const char *fallback)
{
    const QString value =
        clsGlobalSettingsXml::getNodeValue(QStringLiteral("NIMB"), QLatin1String(key)).trimmed();
    QString site = value.isEmpty() || value == QLatin1String("-1") ? QLatin1String(fallback) : value;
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
