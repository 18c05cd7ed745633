/*
 * Holds the account's encoded credentials behind a mutex and checks for the configuration file.
 */
#include "webvoting/webconfigmanager.h"

#include "core/base64.h"

#include <QFile>

// Relative, so it depends on the process's working directory.
QString WebConfigManager::filePath()
{
    return QStringLiteral("Resources/Web_Voting_Config.xml");
}

WebConfigManager::WebConfigManager() = default;

WebConfigManager::~WebConfigManager() = default;

// A file that exists but cannot be opened for reading also gives false.
bool WebConfigManager::isSettFile() const
{
    QFile file(filePath());
    return file.open(QIODevice::ReadOnly);
}

void WebConfigManager::storeUserInfo(const std::string &newEmail, const std::string &newPassword)
{
    std::string encodedEmail = base64Encode(newEmail);
    std::string encodedPassword = base64Encode(newPassword);
    std::lock_guard<std::mutex> lock(mutex);
    email = std::move(encodedEmail);
    password = std::move(encodedPassword);
}

void WebConfigManager::getCredentials(std::string &outEmail, std::string &outPassword) const
{
    // One lock covers both copies, so a reader never gets an old e-mail with a new password.
    std::lock_guard<std::mutex> lock(mutex);
    outEmail = email;
    outPassword = password;
}
