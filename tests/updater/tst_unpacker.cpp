/*
 * Runs Unpacker::extract and Unpacker::pack on small archives and judges them by the files they
 * leave on disk. QTest calls init() before each test and each data row, so every case starts with
 * a new temporary folder and an empty target three levels down in it. That depth keeps the
 * climbing paths used here inside the temporary folder, where a test can still see them. Refusals
 * are checked by the names found in the tree, accepted archives by bytes, permission bits or a
 * comparison of whole trees.
 */
#include "platform/archive_unpacker.h"
#include "support/updatepeer.h"
#include "updater/updaterfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestUnpacker : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // reset() destroys the QTemporaryDir of the previous case, which removes its folder and
        // whatever that case left there.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_target = m_dir->filePath(QStringLiteral("W/Archive/newVersion"));
        QVERIFY(QDir().mkpath(m_target));
    }

    void refusedArchive_data()
    {
        QTest::addColumn<QString>("badName");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("parent part") << "../x" << int(ZipEntry::File) << false;
        QTest::newRow("parent part inside") << "Libs/../../x" << int(ZipEntry::File) << false;
        QTest::newRow("parent part, backslash") << "Libs\\..\\..\\x" << int(ZipEntry::File) << false;
        QTest::newRow("absolute") << "@/outside/x" << int(ZipEntry::File) << false;
        QTest::newRow("drive letter") << "C:x" << int(ZipEntry::File) << false;
        QTest::newRow("link") << "Libs/escape" << int(ZipEntry::Link) << false;
        QTest::newRow("bad CRC") << "Libs/core.bin" << int(ZipEntry::File) << true;
    }

    // Nothing lands outside the target folder, and a refused name stops the
    // archive before its first byte is written.
    void refusedArchive()
    {
        QFETCH(QString, badName);
        QFETCH(int, kind);
        QFETCH(bool, damaged);
        // The data function runs before init() has made this row's folder, so the row carries '@'
        // where the path belongs.
        badName.replace(QLatin1Char('@'), m_dir->path());
        const QByteArray payload(4096, 'P');
        // The bad entry sits between two good ones. A written "ballotix" would show that names
        // were not checked up front, a written "UserGuide.pdf" that extraction went on past the
        // bad entry. For a link the entry's bytes are the path it points to.
        const QList<ZipEntry> entries = {
            {QStringLiteral("ballotix"), "program", 0755},
            {badName, kind == ZipEntry::Link ? QByteArray("../../../x") : payload, 0644,
             ZipEntry::Kind(kind)},
            {QStringLiteral("UserGuide.pdf"), "guide"},
        };
        const QString archive = m_dir->filePath(QStringLiteral("W/package.zip"));
        QVERIFY(makeZip(archive, entries, damaged));
        if (damaged) {
            QByteArray bytes = fileBytes(archive);
            // The search finds the payload only if it lies uncompressed in the archive. Changing
            // one of its 4096 bytes keeps sizes and structure intact, so that the checksum alone
            // gives the damage away.
            const int at = bytes.indexOf(payload);
            QVERIFY(at > 0);
            bytes[at + 100] = 'Q';
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        const auto outside = snapshot(m_dir->path(), {QStringLiteral("W/Archive/newVersion")});

        QString error;
        QVERIFY(!Unpacker::extract(archive, m_target, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("x"))));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("outside"))));
        // "../x" would land at W/Archive/x, which the two checks above do not look at but this
        // comparison does. The target is left out because a damaged archive may leave files there.
        QCOMPARE(snapshot(m_dir->path(), {QStringLiteral("W/Archive/newVersion")}).keys(), outside.keys());
        QStringList written;
        for (const QString &name : snapshot(m_target).keys())
            written << name;
        // "Libs" is there because the folder is made for Libs/core.bin before that file's bytes
        // prove bad.
        if (damaged) // entries before the damaged one stay; the damaged one does not
            QCOMPARE(written, QStringList({QStringLiteral("Libs"), QStringLiteral("ballotix")}));
        else
            QCOMPARE(written, QStringList());
    }

    void ambiguousOrOversized_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("refused");
        using Entries = QList<QPair<QString, QByteArray>>;
        // Two entries that come down to one path are refused, however the names are spelled, so
        // neither content can silently replace the other. Rows that are not about size pass -1 as
        // the limit.
        QTest::newRow("one name twice")
            << UpdatePeer::zipOf(Entries{{"Libs/a", "first"}, {"Libs/a", "second"}}) << qint64(-1) << true;
        QTest::newRow("doubled separator")
            << UpdatePeer::zipOf(Entries{{"Libs/a", "first"}, {"Libs//a", "second"}}) << qint64(-1) << true;
        QTest::newRow("dot part") << UpdatePeer::zipOf(Entries{{"Libs/a", "first"}, {"Libs/./a", "second"}})
                                  << qint64(-1) << true;
        QTest::newRow("file and folder of one name")
            << UpdatePeer::zipOf(Entries{{"Libs", "a file"}, {"Libs/", QByteArray()}}) << qint64(-1) << true;
        // Letter case counts on this file system.
        QTest::newRow("names differing in case")
            << UpdatePeer::zipOf(Entries{{"Libs/a", "first"}, {"Libs/A", "second"}}) << qint64(-1) << false;
        const QByteArray bomb = UpdatePeer::zipBomb(32 * 1024 * 1024);
        // The bound is 50 times the packed size. For the row to hold, that must stay below the
        // 33554432 bytes unpacked, so the archive may have at most 671088 bytes.
        QTest::newRow("zip bomb over the bound") << bomb << qint64(bomb.size()) * 50 << true;
        // The bound is inclusive: content of exactly 33554432 bytes still passes.
        QTest::newRow("sizes exactly at the bound") << bomb << qint64(32 * 1024 * 1024) << false;
    }

    // Checked before anything is written: a refused archive leaves the
    // target empty.
    void ambiguousOrOversized()
    {
        QFETCH(QByteArray, archive);
        QFETCH(qint64, limit);
        QFETCH(bool, refused);
        // Empty bytes mean the archive could not be built, which could otherwise pass for a
        // refusal.
        QVERIFY(!archive.isEmpty());
        const QString path = m_dir->filePath(QStringLiteral("package.zip"));
        QVERIFY(writeFileWithMode(path, archive));
        Unpacker::Limits limits;
        limits.maxUnpackedBytes = limit;
        QString error;
        QCOMPARE(Unpacker::extract(path, m_target, &error, limits), !refused);
        if (refused) {
            QVERIFY(!error.isEmpty());
            QCOMPARE(snapshot(m_target).keys(), QStringList());
        }
    }

    // Folders, nested files and permission bits come out as packed.
    void cleanArchive()
    {
        // "Libs/plugins" has no entry of its own, so extract() has to make it for the file inside.
        // The program's 70000 bytes are more than 64 KiB (65536).
        const QList<ZipEntry> entries = {
            {QStringLiteral("Libs/"), QByteArray(), 0755, ZipEntry::Folder},
            {QStringLiteral("Libs/plugins/platform.so"), "plugin", 0644},
            {QStringLiteral("ballotix"), QByteArray(70000, 'b'), 0755},
            {QStringLiteral("UserGuide.pdf"), "guide", 0600},
        };
        const QString archive = m_dir->filePath(QStringLiteral("package.zip"));
        QVERIFY(makeZip(archive, entries));
        QString error;
        QVERIFY2(Unpacker::extract(archive, m_target, &error), qPrintable(error));
        const QFileInfo program(m_target + QStringLiteral("/ballotix"));
        QVERIFY(program.isExecutable());
        QCOMPARE(fileBytes(program.filePath()), QByteArray(70000, 'b'));
        QVERIFY(!QFileInfo(m_target + QStringLiteral("/Libs/plugins/platform.so")).isExecutable());
        QCOMPARE(fileBytes(m_target + QStringLiteral("/Libs/plugins/platform.so")), QByteArray("plugin"));
        // Qt reports the owner's bits and those of the current user separately. The test owns the
        // file, so 0600 shows up as both pairs, with nothing for group or others.
        QCOMPARE(QFile::permissions(m_target + QStringLiteral("/UserGuide.pdf")),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // A folder packed and unpacked again is the same tree.
    void packRoundTrip()
    {
        const QString libs = m_dir->filePath(QStringLiteral("W/Libs"));
        QVERIFY(writeFileWithMode(libs + QStringLiteral("/libcore.so.1"), "core", 0755));
        QVERIFY(writeFileWithMode(libs + QStringLiteral("/.hidden"), "hidden"));
        QVERIFY(writeFileWithMode(libs + QStringLiteral("/resources/qtwebengine_resources.pak"), "pak"));
        QVERIFY(QDir().mkpath(libs + QStringLiteral("/empty")));
        const QString archive = m_dir->filePath(QStringLiteral("W/libs.zip"));
        QString error;
        QVERIFY2(Unpacker::pack(libs, archive, &error), qPrintable(error));
        QVERIFY2(Unpacker::extract(archive, m_target, &error), qPrintable(error));
        // pack() stores the folder under its own name, so the tree comes out in "Libs" below the
        // target.
        const auto unpacked = snapshot(m_target + QStringLiteral("/Libs"));
        const auto packed = snapshot(libs);
        // Going name by name first lets a failure tell which file differs; the comparison of keys
        // afterwards catches names that only the unpacked tree has.
        for (const QString &name : packed.keys())
            QVERIFY2(unpacked.value(name) == packed.value(name),
                     qPrintable(name + QStringLiteral(": ") + unpacked.value(name) + QStringLiteral(" vs ") +
                                packed.value(name)));
        QCOMPARE(unpacked.keys(), packed.keys());

        // A link inside the folder makes pack() fail. The archive of the first, successful pack is
        // still at that path, so the failure must also leave no old package behind.
        QVERIFY(QFile::link(libs + QStringLiteral("/libcore.so.1"), libs + QStringLiteral("/libcore.so")));
        QVERIFY(!Unpacker::pack(libs, archive, &error));
        QVERIFY(!QFileInfo::exists(archive));
    }

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_target;
};

QTEST_MAIN(TestUnpacker)
#include "tst_unpacker.moc"
