// The one-instance rule of one user: the lock file lives in the user's
// runtime folder, is never opened through a symlink, another user's folder
// is not used, and what a dead instance left never refuses a start.
#include "core/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

// Makes the file at path anew until its ftok key is one no IPC object of
// kind holds yet, and creates one there with make; the files given up keep
// their inodes (so they are not handed out again) until holders go. The id
// made, -1 when no free key was found.
int onFreeKey(const QString &path, QStringList &holders, key_t &key, const std::function<int(key_t)> &make)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        QFile made(path);
        if (!made.open(QIODevice::WriteOnly))
            return -1;
        made.close();
        key = ::ftok(QFile::encodeName(path).constData(), 'Q');
        if (key != -1) {
            const int id = make(key);
            if (id != -1)
                return id;
        }
        const QString holder = path + QStringLiteral(".held") + QString::number(attempt);
        if (!QFile::rename(path, holder))
            return -1;
        holders << holder;
    }
    return -1;
}

} // namespace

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

    // An instance that died left its segment, and its key file was cleaned
    // out of the temporary folder: the file made anew by the next start takes
    // the same inode, hence the dead segment's key. The start still runs.
    void deadInstanceSegmentWithoutItsKeyFile()
    {
        QSharedMemory probe(m_key + QStringLiteral("-uid") + QString::number(::geteuid()));
        const QByteArray keyFile = QFile::encodeName(probe.nativeKey());
        // The lock file, as an earlier start leaves it.
        {
            SingleInstance earlier(m_key);
            QCOMPARE(earlier.acquire(), SingleInstance::Acquired);
        }
        QVERIFY(!QFile::exists(probe.nativeKey()));
        // The dead instance's key file and segment, on a key that no other
        // segment holds (other programs' tests run beside this one), then the
        // file removed.
        QStringList holders;
        const auto removeHolders = qScopeGuard([&holders] {
            for (const QString &holder : qAsConst(holders))
                QFile::remove(holder);
        });
        key_t key = -1;
        const int dead = onFreeKey(probe.nativeKey(), holders, key,
                                   [](key_t k) { return ::shmget(k, 1, IPC_CREAT | IPC_EXCL | 0600); });
        QVERIFY(dead != -1);
        const auto removeDead = qScopeGuard([dead] { ::shmctl(dead, IPC_RMID, nullptr); });
        struct stat before = {};
        QCOMPARE(::stat(keyFile.constData(), &before), 0);
        // The segment's guard semaphore and its key file stay, as a killed
        // instance leaves them.
        QString guardFile = probe.nativeKey();
        guardFile.replace(QStringLiteral("qipc_sharedmemory_"), QStringLiteral("qipc_systemsem_"));
        key_t guardKey = -1;
        const int guardSemaphore = onFreeKey(guardFile, holders, guardKey, [](key_t k) {
            return ::semget(k, 1, IPC_CREAT | IPC_EXCL | 0600);
        });
        QVERIFY(guardSemaphore != -1);
        const auto removeGuard = qScopeGuard([guardSemaphore] { ::semctl(guardSemaphore, 0, IPC_RMID); });
        QCOMPARE(::semctl(guardSemaphore, 0, SETVAL, 1), 0);
        QVERIFY(QFile::remove(probe.nativeKey()));

        SingleInstance instance(m_key);
        const SingleInstance::Result result = instance.acquire();
        struct stat after = {};
        QCOMPARE(::stat(keyFile.constData(), &after), 0);
        if (after.st_ino != before.st_ino && ::shmget(key, 0, 0) == dead)
            QSKIP("the file system gave the key file another inode: the dead key is not met");
        QCOMPARE(result, SingleInstance::Acquired);
        // The dead segment is gone, and a second start is refused.
        QVERIFY(::shmget(key, 0, 0) != dead);
        SingleInstance second(m_key);
        QCOMPARE(second.acquire(), SingleInstance::AlreadyRunning);
    }

    // Another program's live segment under our key (ftok keeps 16 bits of the
    // inode): not a running instance. The lock decides, and the foreign
    // segment is left alone.
    void foreignSegmentOnTheKeyIsNoInstance()
    {
        QSharedMemory probe(m_key + QStringLiteral("-uid") + QString::number(::geteuid()));
        QStringList holders;
        const auto removeHolders = qScopeGuard([&holders] {
            for (const QString &holder : qAsConst(holders))
                QFile::remove(holder);
        });
        key_t key = -1;
        const int foreign = onFreeKey(probe.nativeKey(), holders, key,
                                      [](key_t k) { return ::shmget(k, 64, IPC_CREAT | IPC_EXCL | 0600); });
        QVERIFY(foreign != -1);
        const auto removeForeign = qScopeGuard([foreign] { ::shmctl(foreign, IPC_RMID, nullptr); });
        void *attached = ::shmat(foreign, nullptr, SHM_RDONLY);
        QVERIFY(attached != reinterpret_cast<void *>(-1));
        const auto detachForeign = qScopeGuard([attached] { ::shmdt(attached); });

        SingleInstance instance(m_key);
        QCOMPARE(instance.acquire(), SingleInstance::Acquired);
        SingleInstance second(m_key);
        QCOMPARE(second.acquire(), SingleInstance::AlreadyRunning);
        QCOMPARE(::shmget(key, 0, 0), foreign);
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
