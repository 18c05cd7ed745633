#pragma once

#include <QString>

#include <mutex>
#include <string>

// Whether the web-voting feature is configured ("Resources/Web_Voting_Config.xml"
// is present; its content is never read), and the account's e-mail and
// password for this run, kept Base64-encoded as the service takes them.
// The credentials stay in memory: nothing of them is written or logged.
// The vote collector reads them while the settings dialog may store new
// ones, so both go under a lock.
class WebConfigManager
{
public:
    static QString filePath();

    WebConfigManager();
    virtual ~WebConfigManager();

    // Asks the file system at every call.
    bool isSettFile() const;
    // Replaces both kept values with the Base64 of the given bytes.
    void storeUserInfo(const std::string &email, const std::string &password);
    void getCredentials(std::string &email, std::string &password) const;

private:
    mutable std::mutex mutex;
    std::string email;
    std::string password;
};
