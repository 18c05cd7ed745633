// The one-instance rule of one user: the lock file lives in the user's
// runtime folder, is never opened through a symlink, and another user's
// folder is not used.
#include "core/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_systemTemp = qgetenv("TMPDIR"); }

    void init()
    {
        qputenv("TMPDIR", m_systemTemp);
        m_runtime.reset();
        m_temp.reset();
        m_runtime.reset(new QTemporaryDir);
        m_temp.reset(new QTemporaryDir);
        QVERIFY(m_runtime->isValid() && m_temp->isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        m_key = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    void lockFileInTheRuntimeFolder()
    {
        SingleInstance instance(m_key);
        QCOMPARE(QFileInfo(instance.lockFilePath()).absolutePath(), m_runtime->path());
        QCOMPARE(instance.acquire(), SingleInstance::Acquired);
        struct stat st = {};
        QCOMPARE(::lstat(QFile::encodeName(instance.lockFilePath()).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(int(st.st_mode & 077), 0);
        QVERIFY(QDir(m_temp->path()).entryList({QStringLiteral("ballotix-instance-*")}).isEmpty());
    }

    // The lock decides, not the temporary folder: a start that sees another
    // TMPDIR is still the same user's second instance.
    void secondInstanceWhateverTheTemporaryFolder()
    {
        SingleInstance first(m_key);
        QCOMPARE(first.acquire(), SingleInstance::Acquired);
        QTemporaryDir otherTemp;
        QVERIFY(otherTemp.isValid());
        qputenv("TMPDIR", QFile::encodeName(otherTemp.path()));
        SingleInstance second(m_key);
        QCOMPARE(second.acquire(), SingleInstance::AlreadyRunning);
        first.release();
        QCOMPARE(second.acquire(), SingleInstance::Acquired);
    }

    void plantedSymlinkIsNotFollowed()
    {
        SingleInstance instance(m_key);
        const QString target = m_temp->path() + QStringLiteral("/redirected.lock");
        QVERIFY(QFile::link(target, instance.lockFilePath()));
        const SingleInstance::Result result = instance.acquire();
        QVERIFY(result != SingleInstance::Failed);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo(instance.lockFilePath()).isSymLink());
    }

    // A runtime folder that is not the user's own is not used.
    void anotherUsersRuntimeFolderIsNotUsed()
    {
        QTemporaryDir foreign;
        QVERIFY(foreign.isValid());
        if (::chown(QFile::encodeName(foreign.path()).constData(), 65534, 65534) != 0)
            QSKIP("handing a folder to another user needs root");
        const auto back = qScopeGuard([&] { ::chown(QFile::encodeName(foreign.path()).constData(), 0, 0); });
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreign.path()));
        SingleInstance instance(m_key);
        QVERIFY(!instance.lockFilePath().isEmpty());
        QVERIFY(!instance.lockFilePath().startsWith(foreign.path() + QLatin1Char('/')));
        QCOMPARE(instance.acquire(), SingleInstance::Acquired);
        QVERIFY(QDir(foreign.path()).entryList(QDir::Files).isEmpty());
    }

private:
    QScopedPointer<QTemporaryDir> m_runtime;
    QScopedPointer<QTemporaryDir> m_temp;
    QString m_key;
    QByteArray m_systemTemp;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
