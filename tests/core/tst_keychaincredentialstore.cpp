// The QtKeychain adapter on gnome-keyring over the Secret Service, inside a
// session bus and HOME of the test's own (keyring_session.sh).
#include "core/keychaincredentialstore.h"
#include "support/workingfolder.h"

#include <QUuid>
#include <QtTest>

class TestKeychainCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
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
        WorkingFolder folder;
        KeychainCredentialStore store(QStringLiteral("Ballotix Vintaro test"));
        const QString key = QStringLiteral("LMS_Wizard/0/BB/https://lms.example.edu/Pwd/") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString secret = QString::fromUtf8("p&ss wörd+/=");
        QString read;
        QVERIFY(!store.read(key, &read));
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
        QVERIFY(!QFile::exists(QStringLiteral("errorlog.txt")));
    }
};

QTEST_GUILESS_MAIN(TestKeychainCredentialStore)
#include "tst_keychaincredentialstore.moc"
