// One process per station: the named lock across processes.
#include "platform/station_namedlock.h"
#include "stationfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

// Checks that a station can be opened by one handle at a time, first through the library and then
// at the named lock beneath it. A helper process holds a station while this one tries to open it;
// the remaining tests look at where the lock file lives, what mode it gets and what is refused in
// its place. They share the folder in locks_, found through XDG_RUNTIME_DIR, so a test that
// changes the variable restores it on every way out.
class TestStationLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondProcessIsRefused();
    void sameProcessTwice();
    void lockFolder_data();
    void lockFolder();
    void sharedFallbackFolderIsRefused();
    void lockFileIsPrivate();
    void plantedLockFileIsRefused_data();
    void plantedLockFileIsRefused();

private:
    bool startHolder(QProcess &holder, const QString &path);
    std::unique_ptr<LockFolder> locks_;
};

void TestStationLock::initTestCase()
{
    locks_ = std::make_unique<LockFolder>();
}

// Starts the helper and waits for its first line, the error name of its own attempt to open path.
// True means the helper holds the station; false covers a failed start, 5 seconds without output
// and any other error. The caller owns holder and must keep it running for as long as the lock is
// needed.
bool TestStationLock::startHolder(QProcess &holder, const QString &path)
{
    // The helper inherits XDG_RUNTIME_DIR, so both processes lock in the same folder.
    holder.start(QStringLiteral(BALLOTIX_STATION_LOCK_HELPER), {path});
    if (!holder.waitForStarted(5000))
        return false;
    while (!holder.canReadLine()) {
        if (!holder.waitForReadyRead(5000))
            return false;
    }
    return holder.readLine().trimmed() == "BALLOTIX_ERR_NONE";
}

void TestStationLock::secondProcessIsRefused()
{
    StationFixture f;
    QProcess holder;
    QVERIFY2(startHolder(holder, QString::fromStdString(f.device->path())),
             "the helper did not open the station");

    QCOMPARE(errName(f.open().err), QString("BALLOTIX_ERR_DEVICE_IN_USE"));
    QVERIFY(!f.station);
    // Refused before the device was touched.
    QCOMPARE(f.device->openHandles(), 0);
    QVERIFY(f.device->wireLog().empty());

    // Another path is another lock.
    auto other = f.emulator.plug("/dev/hidraw-other");
    const ballotix_open_desc d = openDesc(other->path());
    ballotix_station *second = nullptr;
    QCOMPARE(errName(ballotix_station_open(&d, nullptr, nullptr, &second).err), QString("BALLOTIX_ERR_NONE"));
    ballotix_station_close(second);

    // A killed process gets no chance to close its handle, so this shows that the lock goes with
    // its holder. The wait matters: until the helper has ended, the station may still be taken.
    holder.kill();
    QVERIFY(holder.waitForFinished(5000));
    QCOMPARE(errName(f.open().err), QString("BALLOTIX_ERR_NONE"));
    QVERIFY(f.station);
}

// The lock belongs to the handle and not to the process: a second open here is refused as one from
// another process would be, and works once the first handle is closed.
void TestStationLock::sameProcessTwice()
{
    StationFixture f;
    QVERIFY(f.openClean());
    ballotix_station *again = nullptr;
    const ballotix_open_desc d = openDesc(f.device->path());
    QCOMPARE(errName(ballotix_station_open(&d, nullptr, nullptr, &again).err),
             QString("BALLOTIX_ERR_DEVICE_IN_USE"));
    QVERIFY(!again);
    f.close();
    QCOMPARE(errName(ballotix_station_open(&d, nullptr, nullptr, &again).err), QString("BALLOTIX_ERR_NONE"));
    ballotix_station_close(again);
}

// Only an absolute path to an existing folder is used as it stands. The other rows must fall back
// to the folder in /tmp.
void TestStationLock::lockFolder_data()
{
    QTest::addColumn<QByteArray>("runtime"); // XDG_RUNTIME_DIR; "-" for unset
    QTest::addColumn<bool>("usesRuntime");
    QTest::newRow("the runtime folder") << locks_->path().toLocal8Bit() << true;
    QTest::newRow("unset") << QByteArray("-") << false;
    QTest::newRow("relative") << QByteArray("run/user/0") << false;
    QTest::newRow("missing") << QByteArray("/nonexistent/ballotix") << false;
}

void TestStationLock::lockFolder()
{
    QFETCH(QByteArray, runtime);
    QFETCH(bool, usesRuntime);
    // A guard, because a failed check returns early and the later tests would then lock outside
    // their own folder.
    const auto restore = qScopeGuard([this] { qputenv("XDG_RUNTIME_DIR", locks_->path().toLocal8Bit()); });
    if (runtime == "-")
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtime);

    char folder[4096];
    QVERIFY(bx_named_lock_folder(folder, sizeof folder));
    // The fallback carries the effective user id, so user 1000 gets /tmp/ballotix-1000 and users
    // do not meet in one folder.
    const QString expected =
        usesRuntime ? QString::fromLocal8Bit(runtime) : QString("/tmp/ballotix-%1").arg(geteuid());
    QCOMPARE(QString::fromLocal8Bit(folder), expected);
    if (!usesRuntime) {
        struct stat st
        {
        };
        // lstat does not follow links, so a symlink in the folder's place would show its own mode
        // and fail the check.
        QCOMPARE(lstat(folder, &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }

    bx_named_lock *a = bx_named_lock_open("ballotix_test_folder");
    QVERIFY(a);
    QVERIFY(bx_named_lock_try_acquire(a));
    QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(folder) + "/ballotix_test_folder.lock"));
    bx_named_lock_close(a);
}

void TestStationLock::sharedFallbackFolderIsRefused()
{
    // Without a runtime folder the locks live in a folder of /tmp that must be
    // the user's alone: one others could write to is not used.
    const auto restore = qScopeGuard([this] { qputenv("XDG_RUNTIME_DIR", locks_->path().toLocal8Bit()); });
    qunsetenv("XDG_RUNTIME_DIR");
    char folder[4096];
    // This first call must succeed: it supplies the folder's name and makes sure it exists before
    // its mode is widened.
    QVERIFY(bx_named_lock_folder(folder, sizeof folder));
    const auto tighten = qScopeGuard([&] { chmod(folder, 0700); });
    QCOMPARE(chmod(folder, 0777), 0);

    QVERIFY(!bx_named_lock_folder(folder, sizeof folder));
    QVERIFY(bx_named_lock_open("ballotix_test_shared") == nullptr);
    StationFixture f;
    // No one else has this station. A lock that cannot be made counts as one that is taken, so the
    // open fails before the device is touched.
    QCOMPARE(errName(f.open().err), QString("BALLOTIX_ERR_DEVICE_IN_USE"));
    QCOMPARE(f.device->openHandles(), 0);
}

void TestStationLock::lockFileIsPrivate()
{
    // Whatever the umask, and a file of ours left wider by anything else.
    const mode_t oldMask = umask(0);
    const auto restore = qScopeGuard([oldMask] { umask(oldMask); });
    const QString fresh = locks_->path() + "/ballotix_test_mode.lock";
    bx_named_lock *a = bx_named_lock_open("ballotix_test_mode");
    QVERIFY(a);
    bx_named_lock_close(a);
    struct stat st
    {
    };
    QCOMPARE(lstat(QFile::encodeName(fresh).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0600);

    // The file outlives its lock, so the next open meets it again. Widened to 0666, it must still
    // be accepted and be back at 0600 afterwards.
    QCOMPARE(chmod(QFile::encodeName(fresh).constData(), 0666), 0);
    a = bx_named_lock_open("ballotix_test_mode");
    QVERIFY(a);
    QVERIFY(bx_named_lock_try_acquire(a));
    bx_named_lock_close(a);
    QCOMPARE(lstat(QFile::encodeName(fresh).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0600);
}

void TestStationLock::plantedLockFileIsRefused_data()
{
    QTest::addColumn<QString>("planted"); // what stands at the lock path
    QTest::newRow("symlink to a missing file") << "symlink-missing";
    QTest::newRow("symlink to a file") << "symlink-file";
    QTest::newRow("another user's file") << "foreign-file";
    QTest::newRow("a folder") << "folder";
}

void TestStationLock::plantedLockFileIsRefused()
{
    QFETCH(QString, planted);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QByteArray name = "ballotix_test_planted_" + planted.toLatin1();
    const QByteArray lockPath = QFile::encodeName(locks_->path()) + "/" + name + ".lock";
    const QByteArray target = QFile::encodeName(elsewhere.path()) + "/target";
    // Either call may fail: unlink removes a file or the link itself, never the link's target, and
    // rmdir removes the folder of the last row.
    const auto cleanup = qScopeGuard([&] {
        unlink(lockPath.constData());
        rmdir(lockPath.constData());
    });
    if (planted == "symlink-missing") {
        // Creating a file through a dangling link would create its target, so the target must
        // still be missing afterwards.
        QCOMPARE(symlink(target.constData(), lockPath.constData()), 0);
    } else if (planted == "symlink-file") {
        QFile file(QFile::decodeName(target));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("theirs\n");
        file.close();
        // Readable by others on purpose: a lock opened through the link and tightened to 0600
        // would take that bit away, which the last check would notice.
        QVERIFY(
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        QCOMPARE(symlink(target.constData(), lockPath.constData()), 0);
    } else if (planted == "foreign-file") {
        QFile file(QFile::decodeName(lockPath));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Root gets past file permissions, so the refusal expected in this row has to come from
        // looking at the owner.
        if (chown(lockPath.constData(), 65534, 65534) != 0)
            QSKIP("handing a file to another user needs root");
    } else {
        QCOMPARE(mkdir(lockPath.constData(), 0700), 0);
    }

    bx_named_lock *lock = bx_named_lock_open(name.constData());
    const auto closeLock = qScopeGuard([lock] { bx_named_lock_close(lock); });
    QVERIFY(lock == nullptr);
    if (planted == "symlink-missing")
        QVERIFY(!QFileInfo::exists(QFile::decodeName(target)));
    if (planted == "symlink-file") {
        QFile file(QFile::decodeName(target));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("theirs\n"));
        QVERIFY(file.permissions() & QFileDevice::ReadOther);
    }
}

QTEST_GUILESS_MAIN(TestStationLock)
#include "tst_stationlock.moc"
