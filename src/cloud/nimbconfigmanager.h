#pragma once

#include <QMap>
#include <QString>

#include <string>

// The instructor's cloud account between runs: "Resources/nimb_config.xml"
// (UTF-8, one element for each of the log-in reply's "email", "firstName",
// "lastName", "middleName" and "userid", never the password, the secret key
// or any other member) and the password in the user's credential store. Older
// files may hold the password Base64-encoded as "pwd"; they are still read.
// The fields are derived from the map this object stored last, not from the
// file: a new object reports empty names until it stores one.
class NimbConfigManager
{
public:
    NimbConfigManager();
    virtual ~NimbConfigManager();

    static QString filePath();
    // The credential store's entry of the account's password.
    static QString credentialKey();

    // The account members of the reply object as text (a member that is no
    // string gives an empty text), and "pwd" the Base64 form of the
    // password; empty when the reply is no account (Credentials::
    // isAccountReply).
    QMap<QString, QString> getConvertInfoToMAP(const QString &loginReply, const QString &password);
    // Writes the map's account members as the file and the password to
    // the credential store; an empty map changes nothing.
    void storeUserInfo(const QMap<QString, QString> &userInfo);
    // The e-mail and password in place of the stored ones, the other fields
    // of the account as this object stored them last.
    void storeUserInfo(const QString &email, const QString &password);

    void getUserInfo();
    void getUserInfo(std::string &email, std::string &password);
    void getClickerNimbInfoInstr(QString &email, QString &password, QString &firstName, QString &middleName,
                                 QString &lastName);
    void getClickerNimbInfo(QString &firstName, QString &middleName, QString &lastName);
    void getEncodedCredentials(std::string &email, std::string &password);

    // The element's trimmed text; "-1" without the file, "" without the
    // element. "pwd" comes from the credential store, as the password
    // itself, and from an older file's element only when the store has none;
    // decode Base64-decodes what came from the file.
    std::string getNodeValue(const std::string &name, bool decode);
    bool settFileExists();
    bool isConfigFileReadable();

private:
    bool writeConfigFile(const QByteArray &text);

    std::string firstName;
    std::string middleName;
    std::string lastName;
    std::string encodedEmail;
    std::string encodedPassword;
    QMap<QString, QString> m_userInfo;
};
