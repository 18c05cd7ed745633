// The QtKeychain adapter on gnome-keyring over the Secret Service, inside a
// session bus and HOME of the test's own (keyring_session.sh).
#include "core/keychaincredentialstore.h"
#include "support/testfiles.h"
#include "support/workingfolder.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

// Runs the credential store adapter against a real keyring and also with none reachable.
// BALLOTIX_NO_KEYRING decides which of the two tests does its work: unset, a value is written,
// read, replaced and removed; set, the write has to fail and leave the secret in no file.
// initTestCase comes first and lets the keyring run go on only with a session bus address set and
// HOME under the temporary folder.
class TestKeychainCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The run without a keyring needs neither the bus nor the prepared HOME checked below; its
        // test sets a HOME of its own.
        if (qEnvironmentVariableIsSet("BALLOTIX_NO_KEYRING"))
            return;
        // QSKIP called from initTestCase skips the test functions as well, with this text as the
        // reason.
        const QByteArray skip = qgetenv("BALLOTIX_KEYRING_SKIP");
        if (!skip.isEmpty())
            QSKIP(skip.constData());
        // Never the user's own keyring.
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") &&
                     qgetenv("HOME").startsWith(QDir::tempPath().toUtf8()),
                 "run through keyring_session.sh");
    }

    void writeReadRemove()
    {
        if (qEnvironmentVariableIsSet("BALLOTIX_NO_KEYRING"))
            QSKIP("the run without a keyring");
        WorkingFolder folder;
        KeychainCredentialStore store(QStringLiteral("Ballotix Vintaro test"));
        // The UUID makes a key that no earlier run can have left behind, so the first read has to
        // miss.
        const QString key = QStringLiteral("LMS_Wizard/0/BB/https://lms.example.edu/Pwd/") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString secret = QString::fromUtf8("p&ss wörd+/=");
        QString read;
        QVERIFY(!store.read(key, &read));
        // A missing entry is not an error: read returns false, but lastError stays empty.
        QCOMPARE(store.lastError(), QString());

        QVERIFY2(store.write(key, secret), qPrintable(store.lastError()));
        QVERIFY2(store.read(key, &read), qPrintable(store.lastError()));
        QCOMPARE(read, secret);
        QVERIFY(store.write(key, QStringLiteral("second")));
        QVERIFY(store.read(key, &read));
        QCOMPARE(read, QStringLiteral("second"));

        QVERIFY(store.remove(key));
        QVERIFY(!store.read(key, &read));
        // Removing what is not there leaves nothing, as asked.
        QVERIFY(store.remove(key));
        // The two misses and the second removal above must not be logged either.
        QVERIFY(!QFile::exists(QStringLiteral("errorlog.txt")));
    }

    // Without a reachable store nothing is kept anywhere: false, a Warning
    // naming the key, and no file holding the secret.
    void writeWithoutKeyring()
    {
        if (!qEnvironmentVariableIsSet("BALLOTIX_NO_KEYRING"))
            QSKIP("the run without a keyring has its own test entry");
        WorkingFolder folder;
        QTemporaryDir home;
        // HOME points to an empty folder before the store is made, so a fallback file written
        // there is found by the walk below.
        qputenv("HOME", home.path().toUtf8());
        KeychainCredentialStore store(QStringLiteral("Ballotix Vintaro test"));
        QVERIFY(!store.write(QStringLiteral("LMS_Wizard/0/BB/Pwd"), QStringLiteral("s3cret-value")));
        QVERIFY(!store.lastError().isEmpty());
        const QByteArray log = TestFiles::readAll(QStringLiteral("errorlog.txt"));
        QVERIFY(log.startsWith("Warning: Credential store: cannot save LMS_Wizard/0/BB/Pwd"));
        QVERIFY(!log.contains("s3cret-value"));
        // QDir::Hidden is needed to see dot files and to enter dot folders, where such a file
        // would most likely be.
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), "a file appeared in HOME");
        QString read;
        QVERIFY(!store.read(QStringLiteral("LMS_Wizard/0/BB/Pwd"), &read));
    }
};

QTEST_GUILESS_MAIN(TestKeychainCredentialStore)
#include "tst_keychaincredentialstore.moc"
