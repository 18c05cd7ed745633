/*
 * Keeps the signed-in cloud account in three places: m_userInfo in memory, an XML file for the
 * account fields, and the credential store for the password. A log-in reply becomes a map in
 * getConvertInfoToMAP, and storeUserInfo writes that map out and makes it the current account.
 * getUserInfo then refreshes the separate string fields that the getters copy from. In the map and
 * in encodedPassword the password is base64, while the credential store holds it decoded; the
 * email is plain in the map and encoded only in its field.
 */
#include "cloud/nimbconfigmanager.h"

#include "cloud/credentials.h"
#include "core/base64.h"
#include "core/credentialstore.h"
#include "core/guardedxml.h"
#include "core/logs.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

namespace {

std::string text(const QString &value)
{
    return value.toStdString();
}

// The members of a log-in reply the file keeps; any other member, known
// or not, stays out of it.
const QStringList &accountMembers()
{
    static const QStringList members{QStringLiteral("email"), QStringLiteral("firstName"),
                                     QStringLiteral("lastName"), QStringLiteral("middleName"),
                                     QStringLiteral("userid")};
    return members;
}

// The text without the characters XML 1.0 has no form for, not even as a
// reference: controls but tab and line ends, U+FFFE, U+FFFF and a
// surrogate without its pair. One of them in a name would leave a file no
// reader takes, and the account with it.
QString xmlText(const QString &value, int &dropped)
{
    // For example, the units D83D DE00 form a pair and are both kept, while D83D alone is left out
    // and counted once.
    QString kept;
    kept.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // Pairs have to be tested first, since the next branch drops every surrogate it sees. The
        // inner increment skips the second half, so it isn't looked at again.
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            kept.append(c);
            kept.append(value.at(++i));
        } else if (c.isSurrogate() || !GuardedXml::isXmlChar(c.unicode())) {
            // Adds to the caller's count without resetting it, so the caller has to start from 0.
            ++dropped;
        } else {
            kept.append(c);
        }
    }
    return kept;
}

} // namespace

NimbConfigManager::NimbConfigManager()
{
    getUserInfo();
}

NimbConfigManager::~NimbConfigManager() = default;

QString NimbConfigManager::filePath()
{
    // A relative path, so it depends on the process's current directory.
    return QStringLiteral("Resources/nimb_config.xml");
}

QString NimbConfigManager::credentialKey()
{
    return QStringLiteral("cloud/account");
}

QMap<QString, QString> NimbConfigManager::getConvertInfoToMAP(const QString &loginReply,
                                                              const QString &password)
{
    QMap<QString, QString> map;
    // Text that isn't valid JSON gives an empty object here, and the account check below decides
    // on that.
    const QJsonObject object = QJsonDocument::fromJson(loginReply.toUtf8()).object();
    // The same test as the account's own: a reply that signs nobody in
    // stores nothing.
    if (!Credentials::isAccountReply(object))
        return map;
    // A member missing from the reply stays out of the map; one whose value isn't a string is
    // entered as empty text.
    for (const QString &member : accountMembers())
        if (object.contains(member))
            map.insert(member, object.value(member).toString());
    map.insert(QStringLiteral("pwd"), QString::fromStdString(base64Encode(password.toStdString())));
    return map;
}

void NimbConfigManager::storeUserInfo(const QMap<QString, QString> &userInfo)
{
    // An empty map, as a refused log-in gives, leaves the file, the credential store and the
    // current account as they were.
    if (userInfo.isEmpty())
        return;
    QDomDocument document(QStringLiteral("defaultdoc"));
    document.setContent(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Config/>"));
    QDomElement root = document.documentElement();
    // What this run reports is what the next one reads.
    QMap<QString, QString> kept = userInfo;
    // Iterates the copy because the values are cleaned in place; the caller's map is const.
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        // Only the five account members reach the file. The password is skipped without a log
        // line, as it goes to the credential store further down; other members are logged by type
        // of problem, not by name.
        if (!accountMembers().contains(it.key())) {
            if (it.key() != QLatin1String("pwd"))
                BXDEBUG << "NimbConfigManager: a member that is no account field is not stored";
            continue;
        }
        int dropped = 0;
        *it = xmlText(*it, dropped);
        if (dropped > 0)
            BXWARNING << "NimbConfigManager:" << dropped << "characters XML does not allow left out of"
                      << it.key();
        QDomElement element = document.createElement(it.key());
        element.appendChild(document.createTextNode(*it));
        root.appendChild(element);
    }

    // The store keeps the password itself, so that the next log-in sends it.
    if (userInfo.contains(QStringLiteral("pwd"))) {
        // The map carries the password in base64, so it is decoded before it goes to the store.
        const QString password =
            QString::fromStdString(base64Decode(userInfo.value(QStringLiteral("pwd")).toStdString()));
        ICredentialStore *store = credentialStore();
        if (!store || !store->write(credentialKey(), password))
            BXWARNING << "NimbConfigManager: the credential store did not keep the cloud password";
    }

    // A failed write is only logged: the account still becomes the current one for this run.
    if (!writeConfigFile(document.toByteArray(1)))
        BXWARNING << "NimbConfigManager: could not write" << filePath();
    m_userInfo = kept;
    // Must follow the assignment above, because it derives the string fields from m_userInfo.
    getUserInfo();
}

void NimbConfigManager::storeUserInfo(const QString &email, const QString &password)
{
    // Starts from the current account, so names and user id carry over and only email and password
    // are replaced.
    QMap<QString, QString> userInfo = m_userInfo;
    userInfo.insert(QStringLiteral("email"), email);
    userInfo.insert(QStringLiteral("pwd"), QString::fromStdString(base64Encode(password.toStdString())));
    storeUserInfo(userInfo);
}

bool NimbConfigManager::writeConfigFile(const QByteArray &text)
{
    // QSaveFile writes to a temporary file and replaces the real one at commit, so a failure
    // partway leaves the previous file in place. It does not create the directory.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    // An error in the write above makes commit return false, so one result covers both steps.
    return file.commit();
}

void NimbConfigManager::getUserInfo()
{
    firstName = text(m_userInfo.value(QStringLiteral("firstName")));
    middleName = text(m_userInfo.value(QStringLiteral("middleName")));
    lastName = text(m_userInfo.value(QStringLiteral("lastName")));
    // The email is plain in the map and gets encoded here, whereas the password below is already
    // base64. Encoding it once more would make the two-argument getUserInfo return base64 instead
    // of the password.
    encodedEmail = base64Encode(text(m_userInfo.value(QStringLiteral("email"))));
    encodedPassword = text(m_userInfo.value(QStringLiteral("pwd")));
}

void NimbConfigManager::getUserInfo(std::string &email, std::string &password)
{
    getUserInfo();
    email = base64Decode(encodedEmail);
    password = base64Decode(encodedPassword);
}

void NimbConfigManager::getClickerNimbInfoInstr(QString &email, QString &password, QString &first,
                                                QString &middle, QString &last)
{
    std::string mail, secret;
    // This call also refreshes the name fields, which getClickerNimbInfo then copies.
    getUserInfo(mail, secret);
    email = QString::fromStdString(mail);
    password = QString::fromStdString(secret);
    getClickerNimbInfo(first, middle, last);
}

void NimbConfigManager::getClickerNimbInfo(QString &first, QString &middle, QString &last)
{
    // Copies the fields as they stand, without refreshing them from the map first.
    first = QString::fromStdString(firstName);
    middle = QString::fromStdString(middleName);
    last = QString::fromStdString(lastName);
}

void NimbConfigManager::getEncodedCredentials(std::string &email, std::string &password)
{
    email = encodedEmail;
    password = encodedPassword;
}

std::string NimbConfigManager::getNodeValue(const std::string &name, bool decode)
{
    // A missing file gives "-1" for every name, the password included, before the credential store
    // is asked.
    if (!settFileExists())
        return "-1";
    const QString key = QString::fromStdString(name);
    // A password found in the store is returned as it is, whatever decode says. If the store has
    // none, the lookup goes on to a pwd element in the file.
    if (key == QLatin1String("pwd")) {
        QString password;
        ICredentialStore *store = credentialStore();
        if (store && store->read(credentialKey(), &password))
            return text(password);
    }
    QFile file(filePath());
    QDomDocument document;
    // A file that can't be opened or parsed gives an empty string, and so does an element that
    // isn't there.
    if (!file.open(QIODevice::ReadOnly) || !GuardedXml::setContent(&document, file.readAll()))
        return std::string();
    const std::string value = text(document.documentElement().firstChildElement(key).text().trimmed());
    // The elements storeUserInfo writes hold plain text, not base64.
    return decode ? base64Decode(value) : value;
}

bool NimbConfigManager::settFileExists()
{
    return QFileInfo::exists(filePath());
}

bool NimbConfigManager::isConfigFileReadable()
{
    QFile file(filePath());
    // Tries a real open, so a file that exists but can't be read gives false here and true in
    // settFileExists.
    return file.open(QIODevice::ReadOnly);
}
