// The program's modules against a real plug-in of the test's own: found on
// the library paths or in the build tree, loaded once on first need and kept.

#include "core/programmodule.h"
#include "support/mappedlibraries.h"
#include "support/workingfolder.h"

#include <QCoreApplication>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const QString modulePath = QStringLiteral(TEST_MODULE);
const QString moduleFile = QFileInfo(modulePath).fileName();

bool moduleMapped()
{
    return mappedLibraries().contains(moduleFile);
}

QByteArray errorLog()
{
    QFile file(QStringLiteral("errorlog.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestProgramModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // First of the tests: nothing before it has needed the module.
    void loadsOnFirstNeedAndStays()
    {
        QVERIFY(!moduleMapped());
        ProgramModule module(QStringLiteral("ballotix_testmodule_elsewhere"), modulePath);
        QVERIFY(!module.isLoaded());
        QVERIFY(!moduleMapped());
        QObject *root = module.instance();
        QVERIFY(root);
        QCOMPARE(root->objectName(), QStringLiteral("test module root"));
        QCOMPARE(root->property("sqlError").toString(), QStringLiteral("database driver"));
        QVERIFY(module.isLoaded());
        QVERIFY(moduleMapped());
        QCOMPARE(module.fileName(), modulePath);
        QCOMPARE(module.instance(), root);
    }

    void libraryPathsComeFirst()
    {
        const QStringList paths = QCoreApplication::libraryPaths();
        QCoreApplication::addLibraryPath(QFileInfo(modulePath).path());
        // The build-tree path is only the fallback: here it does not exist.
        ProgramModule module(QStringLiteral("ballotix_testmodule"), QStringLiteral("/nonexistent/libx.so"));
        QVERIFY(module.instance());
        QCOMPARE(QFileInfo(module.fileName()).canonicalFilePath(), QFileInfo(modulePath).canonicalFilePath());
        QCoreApplication::setLibraryPaths(paths);
    }

    void missingModule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("fallback");
        QTest::newRow("nowhere") << "ballotix_nosuchmodule" << QByteArray("/nonexistent/libnosuch.so");
        QTest::newRow("not a plug-in") << "ballotix_nosuchmodule" << QByteArray("libjunk.so");
        QTest::newRow("no fallback") << "ballotix_nosuchmodule" << QByteArray();
    }
    void missingModule()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, fallback);
        WorkingFolder folder;
        QString path = QString::fromUtf8(fallback);
        if (path == QLatin1String("libjunk.so")) {
            path = folder.filePath(path);
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not an ELF file\n");
        }
        ProgramModule module(name, path);
        QCOMPARE(module.instance(), nullptr);
        QVERIFY(!module.isLoaded());
        const QByteArray entry = "Critical: ProgramModule: module " + name.toUtf8() + " not loaded: ";
        QCOMPARE(errorLog().count(entry), 1);
        // Not tried again at every need: no second entry.
        QCOMPARE(module.instance(), nullptr);
        QCOMPARE(errorLog().count(entry), 1);
    }

    void firstUseFromManyThreads()
    {
        ProgramModule module(QStringLiteral("ballotix_testmodule_elsewhere"), modulePath);
        constexpr int count = 8;
        std::vector<QObject *> roots(count, nullptr);
        std::vector<std::thread> threads;
        std::atomic<bool> go{false};
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([&, i] {
                while (!go.load())
                    std::this_thread::yield();
                roots[i] = module.instance();
            });
        }
        go = true;
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY(roots[0]);
        for (QObject *root : roots)
            QCOMPARE(root, roots[0]);
        // The root belongs to the application's thread, whichever thread made it.
        QCOMPARE(roots[0]->thread(), qApp->thread());
    }
};

QTEST_GUILESS_MAIN(TestProgramModule)
#include "tst_programmodule.moc"
