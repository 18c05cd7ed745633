/*
 * Reads and changes two XML files in the Resources folder: the LMS set-ups of LMS_Wizard.xml and
 * the options of Config.xml. Operations on the wizard file parse it afresh through
 * loadWizardDocument, and a setter edits that tree and writes it back whole. Config.xml is kept
 * parsed by configRoot and read again when its FileStamp differs or is too recent to rely on. A
 * set-up is known by its index among the CMS elements that have a Type. Its credentials come from
 * the credential store first, with the Base64 text in the wizard file as the fallback.
 */
#include "core/lmsconfig.h"

#include "core/base64.h"
#include "core/credentialstore.h"
#include "core/decryption.h"
#include "core/filestamp.h"
#include "core/guardedxml.h"
#include "core/lmstype.h"
#include "core/logs.h"
#include "core/savefilewrite.h"
#include "core/schoolcryptkey.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const QString cmsTag = QStringLiteral("CMS");
// Coarser than any file system's time stamps here (FAT keeps two seconds).
constexpr qint64 racyWindowNs = 2000000000LL;

// Case and outer blanks do not matter: " true " counts, while "1", "yes" and the empty text of a
// missing attribute are false.
bool flag(const QString &value)
{
    return value.trimmed().toUpper() == QLatin1String("TRUE");
}

// The fallback stands in for a missing attribute alone: one that is present but empty stays empty.
QString withDefault(const QDomElement &element, const QString &name, const QString &fallback)
{
    return element.hasAttribute(name) ? element.attribute(name) : fallback;
}

// Gives an address one spelling, as it becomes part of the credential keys: "host/lms" and
// "host/lms//" both become "host/lms/". Blank text or slashes alone give the empty text, not "/".
QString normalisedUrl(const QString &url)
{
    QString u = url.trimmed();
    while (u.endsWith(QLatin1Char('/')))
        u.chop(1);
    return u.isEmpty() ? u : u + QLatin1Char('/');
}

bool readDocument(const QString &path, QDomDocument *document, bool *crlf = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Taken from the bytes, as the parsed tree does not record the file's line ends. One CR LF
    // anywhere is enough.
    if (crlf)
        *crlf = bytes.contains("\r\n");
    QString error;
    if (!GuardedXml::setContent(document, bytes, &error)) {
        BXDEBUG << "LMS set-up file not parsed" << path << error;
        return false;
    }
    return true;
}

// Though passed by value, the document shares its nodes with the caller's, so the new declaration
// shows there too.
bool writeDocument(const QString &path, QDomDocument document, bool crlf)
{
    // The bytes are UTF-8 whatever the file declared before.
    QDomNode first = document.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml"))
        first.toProcessingInstruction().setData(QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));
    QByteArray bytes = document.toString(1).toUtf8();
    if (crlf) {
        // A CR LF already in the text is first reduced to LF; otherwise the second step would make
        // it CR CR LF.
        bytes.replace("\r\n", "\n");
        bytes.replace("\n", "\r\n");
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file as it
    // was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && writeAndCommit(file, bytes))
        return true;
    writeErrorLog(QtWarningMsg,
                  QStringLiteral("LMSConfig: cannot write %1: %2").arg(path, file.errorString()));
    return false;
}

} // namespace

// Only works out the paths and reads no file. Members are initialised in the order the class
// declares them, so resourcesPath must be declared before the two paths built from it.
LMSConfig::LMSConfig(QString folder, BallotixSettings *settings, QObject *parent)
    : QObject(parent), resourcesPath(QDir(folder).absolutePath() + QStringLiteral("/Resources")),
      wizardPath(resourcesPath + QStringLiteral("/LMS_Wizard.xml")),
      configPath(resourcesPath + QStringLiteral("/Config.xml")), settings(settings)
{
}

// Also carries the wizard file's HideShowSavePasswordOption over to Config.xml with its sense
// turned round: hide "True" is stored as ShowSavePasswordOption "False". Without a CmsInfo element
// or the attribute, "True" is stored. Constructing this object can therefore write to disk.
LMSConfig::LMSConfig(QString folder, QObject *parent) : LMSConfig(std::move(folder), nullptr, parent)
{
    if (!loadWizardDocument())
        return;
    const QDomElement info = wizardRoot.elementsByTagName(QStringLiteral("CmsInfo")).at(0).toElement();
    const bool hide = flag(info.attribute(QStringLiteral("HideShowSavePasswordOption")));
    setShowSavePasswordOption(hide ? QStringLiteral("False") : QStringLiteral("True"));
}

bool LMSConfig::wizardFileExists()
{
    // A negative wizardExists means not looked up yet; after that the first answer is reused
    // without asking the disk.
    if (wizardExists < 0)
        wizardExists = QFile::exists(wizardPath) ? 1 : 0;
    return wizardExists == 1;
}

// Clears the old tree first, so that a failed load leaves a null root and no set-ups from an
// earlier read. It replaces wizardDocument, so elements fetched before a reload no longer belong
// to the tree that saveWizardDocument writes.
bool LMSConfig::loadWizardDocument()
{
    wizardDocument = QDomDocument();
    wizardRoot = QDomElement();
    if (!readDocument(wizardPath, &wizardDocument, &wizardLineEndsCrLf))
        return false;
    wizardRoot = wizardDocument.documentElement();
    return !wizardRoot.isNull();
}

// Call it only after loadWizardDocument succeeded: a failed load can leave an empty document,
// which would be written over the file.
bool LMSConfig::saveWizardDocument()
{
    return writeDocument(wizardPath, wizardDocument, wizardLineEndsCrLf);
}

// Defines the index used throughout the class: elements with a blank Type are not counted. With
// the types "", "CANVAS" and "D2L", index 0 is the CANVAS element. The returned elements are
// handles into wizardDocument, so setting an attribute on one changes the tree to be saved.
QList<QDomElement> LMSConfig::typedCmsElements() const
{
    QList<QDomElement> out;
    const QDomNodeList nodes = wizardRoot.elementsByTagName(cmsTag);
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomElement cms = nodes.at(i).toElement();
        if (!cms.attribute(QStringLiteral("Type")).trimmed().isEmpty())
            out << cms;
    }
    return out;
}

QString LMSConfig::getLMSType()
{
    if (!loadWizardDocument())
        return QString();
    const QString type = typedCmsElements().value(0).attribute(QStringLiteral("Type"));
    const LMSTypeName *entry = lmsTypeName(lmsTypeOfCode(type));
    // The table's spelling is returned only for an entry with client set; for others the file's
    // text comes back as it stands. Without a typed element, type is empty.
    return entry && entry->client ? QString::fromLatin1(entry->code) : type;
}

// Type, address and attribute go in with one arg call, so a percent sign in the address is not
// taken for a place marker.
QString LMSConfig::credentialKey(int index, const AdminWizardConfig &setup, const QString &attribute)
{
    // Type and address too, so that a rewritten wizard file does not hand a
    // set-up another one's credentials.
    return QStringLiteral("LMS_Wizard/%1/%2/%3/%4").arg(index).arg(setup.Type, setup.URL, attribute);
}

// Reads the given element alone and leaves the fields that readCredentials fills at their
// defaults.
AdminWizardConfig LMSConfig::readSetup(const QDomElement &cms) const
{
    AdminWizardConfig c;
    c.Type = cms.attribute(QStringLiteral("Type")).trimmed().toUpper();
    c.URL = normalisedUrl(cms.attribute(QStringLiteral("URL")));
    c.Desc = cms.attribute(QStringLiteral("Desc"));
    c.UseCustomKeys_Canvas = flag(cms.attribute(QStringLiteral("UseCustomKeys_Canvas")));
    c.Canvas_LoginPropertyName =
        withDefault(cms, QStringLiteral("Canvas_LoginPropertyName"), QStringLiteral("login_id"))
            .trimmed()
            .toLower();
    c.enKeyId = cms.attribute(QStringLiteral("enKeyId"));
    const QString developerKey = cms.attribute(QStringLiteral("DeveloperKey_Canvas"));
    const QString developerSecret = cms.attribute(QStringLiteral("DeveloperSecret_Canvas"));
    // The key look-up is skipped when there is nothing to decrypt. When enKeyId is not known, both
    // developer fields stay at their defaults and the encrypted text is not passed on.
    if (!developerKey.isEmpty() || !developerSecret.isEmpty()) {
        bool known = false;
        const QString keyText = SchoolCryptKey().getKey(c.enKeyId, &known);
        if (known) {
            Decryption decryption;
            c.DeveloperKey_Canvas = decryption.aes256CBCDecode(keyText, developerKey);
            c.DeveloperSecret_Canvas = decryption.aes256CBCDecode(keyText, developerSecret);
        }
    }
    c.Canvas_DownloadTermForCourseInfo =
        flag(cms.attribute(QStringLiteral("Canvas_DownloadTermForCourseInfo")));
    c.UploadUnAvailableScoresAsZero = flag(cms.attribute(QStringLiteral("UploadUnAvailableScoresAsZero")));
    c.Canvas_SaveStudentUsername = flag(cms.attribute(QStringLiteral("Canvas_SaveStudentUsername")));
    c.D2L_SaveStudentUsername = flag(cms.attribute(QStringLiteral("D2L_SaveStudentUsername")));
    c.D2LApplicationID = decodeBase64(cms.attribute(QStringLiteral("D2LApplicationID")).trimmed());
    c.D2LApplicationKey = decodeBase64(cms.attribute(QStringLiteral("D2LApplicationKey")).trimmed());
    c.D2LUseCustomKeys = flag(cms.attribute(QStringLiteral("D2LUseCustomKeys")));
    c.D2LDisplayNameFirstIndex =
        withDefault(cms, QStringLiteral("D2LDisplayNameFirstIndex"), QStringLiteral("0")).trimmed();
    c.D2LDisplayNameLastIndex =
        withDefault(cms, QStringLiteral("D2LDisplayNameLastIndex"), QStringLiteral("1")).trimmed();
    c.D2LForceAPIVersion = cms.attribute(QStringLiteral("D2LForceAPIVersion")).trimmed();
    c.Canvas_UploadScoreToSection = flag(cms.attribute(QStringLiteral("Canvas_UploadScoreToSection")));
    c.Canvas_UploadScoreInBulk = flag(cms.attribute(QStringLiteral("Canvas_UploadScoreInBulk")));
    c.Canvas_AltCourseRoles = cms.attribute(QStringLiteral("Canvas_AltCourseRoles"));
    c.UploadUnRegisteredStudentsAsZero =
        flag(cms.attribute(QStringLiteral("UploadUnRegisteredStudentsAsZero")));
    c.Canvas_DownloadActiveStudentsOnly =
        flag(cms.attribute(QStringLiteral("Canvas_DownloadActiveStudentsOnly")));
    c.BB_UseCustomFolderName = flag(cms.attribute(QStringLiteral("BB_UseCustomFolderName")));
    c.BB_CustomFolderName =
        withDefault(cms, QStringLiteral("BB_CustomFolderName"), QStringLiteral("zor-ballotix-bblearn"))
            .trimmed();
    const QString warning = cms.attribute(QStringLiteral("ShowSetupWarning")).trimmed();
    // Unlike the other flags, this one is on when missing or blank; any text other than "true"
    // turns it off.
    c.ShowSetupWarning = warning.isEmpty() || flag(warning);
    return c;
}

// The list is emptied first, so it stays empty when the wizard file cannot be read. A position in
// it is the index that the setters and savedCredential take.
void LMSConfig::getAdminWizardConfig(QList<AdminWizardConfig> &list, bool withCredentials)
{
    list.clear();
    if (!loadWizardDocument())
        return;
    const QList<QDomElement> elements = typedCmsElements();
    // With credentials, savedCredential parses the file again and replaces wizardDocument during
    // this loop; elements was fetched once before it and keeps references to its own nodes.
    for (int i = 0; i < elements.size(); ++i) {
        AdminWizardConfig c = readSetup(elements[i]);
        if (withCredentials)
            readCredentials(c, i);
        list << c;
    }
}

QString LMSConfig::savedCredential(int index, const QString &attribute)
{
    if (!loadWizardDocument())
        return QString();
    const QList<QDomElement> elements = typedCmsElements();
    if (index < 0 || index >= elements.size())
        return QString();
    // The key needs the set-up's type and address alone.
    AdminWizardConfig keyed;
    // Type and address must be normalised just as readSetup does it, because setCredential builds
    // its key from readSetup; any difference would make saved entries impossible to find.
    keyed.Type = elements[index].attribute(QStringLiteral("Type")).trimmed().toUpper();
    keyed.URL = normalisedUrl(elements[index].attribute(QStringLiteral("URL")));
    QString value;
    ICredentialStore *store = credentialStore();
    // The file's Base64 text is used when there is no store or the read fails, which includes an
    // entry that is not there.
    if (!store || !store->read(credentialKey(index, keyed, attribute), &value))
        value = decodeBase64(elements[index].attribute(attribute));
    return value;
}

void LMSConfig::readCredentials(AdminWizardConfig &setup, int index)
{
    // Pairs each attribute with the field it fills. The names are part of the store's keys, so
    // they must match those in the setters from setUserName to setD2LUserKey.
    const struct
    {
        const char *attribute;
        QString *field;
    } saved[] = {{"UserName", &setup.UserName},     {"Pwd", &setup.Pwd},
                 {"ssoKey", &setup.ssoKey},         {"instSSOKey", &setup.instSSOKey},
                 {"D2L_Userid", &setup.D2L_Userid}, {"D2L_Userkey", &setup.D2L_Userkey}};
    for (const auto &s : saved)
        *s.field = savedCredential(index, QLatin1String(s.attribute));
}

// Blank values are left out, so a position here need not be a set-up's index: "A", "" and "C" give
// two entries, with "C" at 1 although its set-up is 2.
QStringList LMSConfig::getCMSAttributeList(const QString &name)
{
    QStringList out;
    if (!loadWizardDocument())
        return out;
    for (const QDomElement &cms : typedCmsElements()) {
        const QString value = cms.attribute(name).trimmed();
        if (!value.isEmpty())
            out << value;
    }
    return out;
}

QStringList LMSConfig::getDescList()
{
    return getCMSAttributeList(QStringLiteral("Desc"));
}

QString LMSConfig::getCMSAttribute(const QString &name)
{
    if (!loadWizardDocument())
        return QString();
    // Takes the first typed set-up; with none, value(0) is a null element, whose attribute is the
    // empty text.
    return typedCmsElements().value(0).attribute(name);
}

QString LMSConfig::getCanvasAltCourseRoles()
{
    return getCMSAttribute(QStringLiteral("Canvas_AltCourseRoles"));
}

bool LMSConfig::isAutoLogin()
{
    if (!loadWizardDocument())
        return false;
    return flag(wizardRoot.elementsByTagName(QStringLiteral("CmsInfo"))
                    .at(0)
                    .toElement()
                    .attribute(QStringLiteral("AutoLogin"), QStringLiteral("False")));
}

bool LMSConfig::setAutoLogin(bool value)
{
    if (!loadWizardDocument())
        return false;
    // The element is a handle into wizardDocument, so the change below reaches the save. A missing
    // CmsInfo is not created: the call returns false and the file stays as it is.
    QDomElement info = wizardRoot.elementsByTagName(QStringLiteral("CmsInfo")).at(0).toElement();
    if (info.isNull())
        return false;
    info.setAttribute(QStringLiteral("AutoLogin"), value ? QStringLiteral("True") : QStringLiteral("False"));
    return saveWizardDocument();
}

// Parses the file just before the change, so the whole-file write keeps what others wrote to it
// earlier. An index outside the typed set-ups returns false with nothing written.
bool LMSConfig::setCMSAttribute(const QString &name, const QString &value, int index)
{
    if (!loadWizardDocument())
        return false;
    const QList<QDomElement> elements = typedCmsElements();
    if (index < 0 || index >= elements.size())
        return false;
    QDomElement cms = elements[index];
    cms.setAttribute(name.trimmed(), value.trimmed());
    return saveWizardDocument();
}

bool LMSConfig::setShowSetupWarning(bool value, int index)
{
    return setCMSAttribute(QStringLiteral("ShowSetupWarning"),
                           value ? QStringLiteral("True") : QStringLiteral("False"), index);
}

// Puts the value in the credential store and then blanks the attribute in the wizard file. An
// empty value removes the entry.
bool LMSConfig::setCredential(const QString &attribute, const QString &value, int index)
{
    if (!loadWizardDocument())
        return false;
    const QList<QDomElement> elements = typedCmsElements();
    if (index < 0 || index >= elements.size())
        return false;
    ICredentialStore *store = credentialStore();
    if (!store) {
        writeErrorLog(QtWarningMsg,
                      QStringLiteral("LMSConfig: no credential store, %1 not saved").arg(attribute));
        return false;
    }
    const QString key = credentialKey(index, readSetup(elements[index]), attribute);
    // The store must succeed before the file is touched; otherwise a failure here could lose the
    // only saved copy.
    if (!(value.isEmpty() ? store->remove(key) : store->write(key, value)))
        return false;
    // With no old text in the file there is nothing to blank, and the file is not rewritten.
    if (elements[index].attribute(attribute).isEmpty())
        return true;
    QDomElement cms = elements[index];
    // Were the old text left, savedCredential would fall back to it once the store's entry is
    // removed, and a deleted credential would come back.
    cms.setAttribute(attribute, QString());
    return saveWizardDocument();
}

bool LMSConfig::setUserName(const QString &value, int index)
{
    return setCredential(QStringLiteral("UserName"), value, index);
}

bool LMSConfig::setPwd(const QString &value, int index)
{
    return setCredential(QStringLiteral("Pwd"), value, index);
}

bool LMSConfig::setSsoKey(const QString &value, int index)
{
    return setCredential(QStringLiteral("ssoKey"), value, index);
}

bool LMSConfig::setInstSSOKey(const QString &value, int index)
{
    return setCredential(QStringLiteral("instSSOKey"), value, index);
}

bool LMSConfig::setD2LUserId(const QString &value, int index)
{
    return setCredential(QStringLiteral("D2L_Userid"), value, index);
}

bool LMSConfig::setD2LUserKey(const QString &value, int index)
{
    return setCredential(QStringLiteral("D2L_Userkey"), value, index);
}

QDomElement LMSConfig::configRoot()
{
    const FileStamp stamp = FileStamp::of(configPath);
    // The parsed document is reused only while the stamp is equal and was old enough at the read.
    // A file modified 1.5 s before the read is read again on the next call; one modified 3 s
    // before is not. A missing file is not racy, so its empty document serves until a file
    // appears.
    if (configRead && !configRacy && stamp == configStamp)
        return configDocument.documentElement();
    configDocument = QDomDocument();
    configStamp = stamp;
    configRead = true;
    // A file changed within the clock's step of its stamp may change again
    // under the same stamp: trusted only once it is older than that.
    configRacy =
        stamp.exists && QDateTime::currentMSecsSinceEpoch() * 1000000 - stamp.modified < racyWindowNs;
    // A file that fails to parse counts as empty: the root is null and every option reads as the
    // empty text. Its stamp is kept, so once that is no longer racy the file is tried again only
    // after it changes.
    if (stamp.exists && !readDocument(configPath, &configDocument))
        configDocument = QDomDocument();
    return configDocument.documentElement();
}

QString LMSConfig::getConfigValue(const QString &name)
{
    // The element's attributes are hashed by name: one look-up, where a copy
    // of them all would walk the DOM's map from its start for each item.
    return configRoot().attribute(name);
}

// The attribute holds the switch and, after a bar, the separator: "True| - " gives true here and
// "-" from getCourseIDSeparator.
bool LMSConfig::isShowCourseID()
{
    return flag(getConfigValue(QStringLiteral("ShowCourseID")).section(QLatin1Char('|'), 0, 0));
}

QString LMSConfig::getCourseIDSeparator()
{
    const QString value = getConfigValue(QStringLiteral("ShowCourseID"));
    const int bar = value.indexOf(QLatin1Char('|'));
    // Cuts at the first bar, so "True|a|b" gives "a|b"; without a bar the separator is empty.
    return bar < 0 ? QString() : value.mid(bar + 1).trimmed();
}

bool LMSConfig::isShowPublishedCoursesOnly()
{
    return flag(getConfigValue(QStringLiteral("ShowPublishedCoursesOnly")));
}

bool LMSConfig::isShowSavePasswordOption()
{
    return flag(getConfigValue(QStringLiteral("ShowSavePasswordOption")));
}

QString LMSConfig::getCourseOfferingCaption()
{
    const QString caption = getConfigValue(QStringLiteral("CourseOfferingCaption")).trimmed();
    return caption.isEmpty() ? QStringLiteral("Course Offering") : caption;
}

bool LMSConfig::setShowSavePasswordOption(const QString &value)
{
    // Besides testing for a root, this call brings configDocument up to date before it is copied.
    // A missing or unparsable Config.xml is not created or replaced.
    if (configRoot().isNull())
        return false;
    // The change goes into a copy: a failed write leaves what the file holds.
    QDomDocument document = configDocument.cloneNode(true).toDocument();
    document.documentElement().setAttribute(QStringLiteral("ShowSavePasswordOption"), value);
    // Shared with other installations, which write it with CR LF.
    if (!writeDocument(configPath, document, true))
        return false;
    // The kept document changes only after the write succeeded, so getConfigValue does not report
    // an option that was not saved.
    configDocument = document;
    configStamp = FileStamp::of(configPath);
    // Another program may write between the commit and the new stamp, which would then belong to
    // its content; marking the stamp racy makes the next configRoot read the file again.
    configRacy = true;
    return true;
}

// The text is encoded as UTF-8 bytes, which decodeBase64 expects, so characters outside ASCII
// survive the round trip.
QString LMSConfig::encodeBase64(const QString &text)
{
    return QString::fromStdString(base64Encode(text.toUtf8().toStdString()));
}

QString LMSConfig::decodeBase64(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromStdString(base64Decode(text.toLatin1().toStdString())));
}
