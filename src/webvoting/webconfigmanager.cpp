#include "webvoting/webconfigmanager.h"

#include "core/base64.h"

#include <QFile>

QString WebConfigManager::filePath()
{
    return QStringLiteral("Resources/Web_Voting_Config.xml");
}

WebConfigManager::WebConfigManager() = default;

WebConfigManager::~WebConfigManager() = default;

bool WebConfigManager::isSettFile() const
{
    QFile file(filePath());
    return file.open(QIODevice::ReadOnly);
}

void WebConfigManager::storeUserInfo(const std::string &newEmail, const std::string &newPassword)
{
    email = base64Encode(newEmail);
    password = base64Encode(newPassword);
}

void WebConfigManager::getCredentials(std::string &outEmail, std::string &outPassword) const
{
    outEmail = email;
    outPassword = password;
}
