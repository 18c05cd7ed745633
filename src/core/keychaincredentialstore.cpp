/*
 * Saves, reads and removes secrets through QtKeychain jobs, made to look synchronous. Each method
 * sets up a job on the stack, lets runJob wait for it and turns the job's error into a bool and
 * the kept error text.
 */
#include "core/keychaincredentialstore.h"

#include "core/logs.h"

#include <QEventLoop>
#include <qt5keychain/keychain.h>

namespace {

// The local loop goes on handling events while it waits, so other slots of this thread may run
// before the call returns.
void runJob(QKeychain::Job &job)
{
    // The callers' jobs are local variables, which QtKeychain must not delete when they finish.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : service(std::move(service)) {}

bool KeychainCredentialStore::write(const QString &key, const QString &secret)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(key);
    job.setTextData(secret);
    runJob(job);
    if (job.error() == QKeychain::NoError) {
        error.clear();
        return true;
    }
    error = job.errorString();
    // The key names the entry, never its secret.
    writeErrorLog(QtWarningMsg, QStringLiteral("Credential store: cannot save %1: %2").arg(key, error));
    return false;
}

bool KeychainCredentialStore::read(const QString &key, QString *secret)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(key);
    runJob(job);
    if (job.error() == QKeychain::NoError) {
        error.clear();
        *secret = job.textData();
        return true;
    }
    // A missing entry returns false with an empty error text, which tells it from a real failure;
    // secret is left untouched in both cases.
    error = job.error() == QKeychain::EntryNotFound ? QString() : job.errorString();
    if (!error.isEmpty())
        BXDEBUG << "credential store: cannot read" << key << error;
    return false;
}

bool KeychainCredentialStore::remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(key);
    runJob(job);
    // Removing an entry that does not exist counts as success.
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound) {
        error.clear();
        return true;
    }
    error = job.errorString();
    writeErrorLog(QtWarningMsg, QStringLiteral("Credential store: cannot remove %1: %2").arg(key, error));
    return false;
}
