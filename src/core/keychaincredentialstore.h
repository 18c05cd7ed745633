#pragma once

#include "core/credentialstore.h"

// The credential store over QtKeychain (the Secret Service on Linux). Each
// call waits for its job in a local event loop.
class KeychainCredentialStore : public ICredentialStore
{
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Ballotix Vintaro"));

    bool write(const QString &key, const QString &secret) override;
    bool read(const QString &key, QString *secret) override;
    bool remove(const QString &key) override;

    // The last job's error text; empty after a success.
    QString lastError() const { return error; }

private:
    QString service;
    QString error;
};
