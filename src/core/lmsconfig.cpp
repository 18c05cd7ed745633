#include "core/lmsconfig.h"

#include "core/guardedxml.h"

#include <QDomDocument>
#include <QFile>
#include <QLoggingCategory>

namespace {

const QLoggingCategory &logCategory()
{
    static const QLoggingCategory category("bx7Category");
    return category;
}

} // namespace

LMSConfig::LMSConfig(QString folder, BallotixSettings *settings, QObject *parent)
    : QObject(parent), folder(folder),
      wizardFile(folder + QStringLiteral("/Resources") + QStringLiteral("/LMS_Wizard.xml")),
      settings(settings)
{
}

bool LMSConfig::wizardFileExists()
{
    if (wizardExists < 0)
        wizardExists = QFile::exists(wizardFile) ? 1 : 0;
    return wizardExists == 1;
}

QString LMSConfig::getLMSType()
{
    QFile file(wizardFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(logCategory) << "LMS wizard file not readable" << wizardFile;
        return QString();
    }
    QDomDocument doc;
    QString error;
    if (!GuardedXml::setContent(&doc, file.readAll(), &error)) {
        qCDebug(logCategory) << "LMS wizard file not parsed" << wizardFile << error;
        doc = QDomDocument();
    }
    const QString type =
        doc.elementsByTagName(QStringLiteral("CMS")).at(0).toElement().attribute(QStringLiteral("Type"));
    const QString code = type.trimmed().toUpper();
    static const QStringList known = {QStringLiteral("BB"), QStringLiteral("CANVAS"), QStringLiteral("D2L"),
                                      QStringLiteral("MOODLE"), QStringLiteral("SAKAI")};
    return known.contains(code) ? code : type;
}
