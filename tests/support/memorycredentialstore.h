// The credential store of most tests: entries in memory, and a switch that
// makes every write and removal fail as a locked store does.
#pragma once

#include "core/credentialstore.h"

#include <QMap>
#include <QString>

class MemoryCredentialStore : public ICredentialStore
{
public:
    MemoryCredentialStore() { setCredentialStore(this); }
    ~MemoryCredentialStore() override
    {
        if (credentialStore() == this)
            setCredentialStore(nullptr);
    }

    bool write(const QString &key, const QString &secret) override
    {
        if (failing)
            return false;
        entries.insert(key, secret);
        return true;
    }
    bool read(const QString &key, QString *secret) override
    {
        if (!entries.contains(key))
            return false;
        *secret = entries.value(key);
        return true;
    }
    bool remove(const QString &key) override
    {
        if (failing)
            return false;
        entries.remove(key);
        return true;
    }

    QMap<QString, QString> entries;
    bool failing = false;
};
