#pragma once

#include <QString>

// The user's protected credential store: secret texts under a key. Start-up
// sets the one the program uses; tests set one of their own. There is no
// fallback to a file: without a store nothing is saved.
class ICredentialStore
{
public:
    virtual ~ICredentialStore();

    // False when the secret could not be kept.
    virtual bool write(const QString &key, const QString &secret) = 0;
    // True and the secret when an entry exists; false when it does not or
    // the store cannot be read.
    virtual bool read(const QString &key, QString *secret) = 0;
    // True when no entry is left under the key.
    virtual bool remove(const QString &key) = 0;
};

// The store set at start-up; null before.
ICredentialStore *credentialStore();
void setCredentialStore(ICredentialStore *store);
