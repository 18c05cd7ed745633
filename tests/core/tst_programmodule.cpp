// The program's modules against a real plug-in of the test's own: found on
// the library paths or in the build tree, loaded once, kept while in use,
// unloaded (no longer mapped) when unused and when the application object
// goes, while the library it brought in (Qt Sql) stays.

#include "core/programmodule.h"
#include "support/mappedlibraries.h"
#include "support/workingfolder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <thread>
#include <vector>

namespace {

const QString modulePath = QStringLiteral(TEST_MODULE);
const QString moduleFile = QFileInfo(modulePath).fileName();

bool moduleMapped()
{
    return mappedLibraries().contains(moduleFile);
}

bool sqlMapped()
{
    return !mappedAmong({QStringLiteral("libQt5Sql.")}).isEmpty();
}

QByteArray errorLog()
{
    QFile file(QStringLiteral("errorlog.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child's side of unloadsWhenTheApplicationGoes: prints whether the
// module is still mapped after its application object is gone.
int quitChild(int argc, char **argv, bool holdUse)
{
    ProgramModule module(QStringLiteral("ballotix_testmodule_elsewhere"), modulePath);
    {
        QCoreApplication app(argc, argv);
        if (!module.acquire())
            return 2;
        if (!holdUse)
            module.release();
        std::printf("mapped before quit: %d\n", int(moduleMapped()));
    }
    std::printf("mapped after quit: %d\n", int(moduleMapped()));
    return 0;
}

} // namespace

class TestProgramModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    void loadsOnceAndUnloadsWhenUnused()
    {
        QVERIFY(!moduleMapped());
        QVERIFY(!sqlMapped());
        ProgramModule module(QStringLiteral("ballotix_testmodule_elsewhere"), modulePath);
        QVERIFY(!module.isLoaded());
        QPointer<QObject> root = module.acquire();
        QVERIFY(root);
        QCOMPARE(root->objectName(), QStringLiteral("test module root"));
        QCOMPARE(root->property("sqlError").toString(), QStringLiteral("database driver"));
        QVERIFY(moduleMapped());
        QVERIFY(sqlMapped());
        QCOMPARE(module.fileName(), modulePath);
        QCOMPARE(module.acquire(), root.data());
        QCOMPARE(module.users(), 2);

        // In use: neither the root object nor the library goes.
        QVERIFY(!module.unload());
        QVERIFY(root);
        QVERIFY(moduleMapped());
        module.release();
        QVERIFY(!module.unload());
        module.release();
        QVERIFY(module.unload());
        QVERIFY(!root);
        QVERIFY(!module.isLoaded());
        QVERIFY(!moduleMapped());
        // What it brought in stays: a reload must not find Qt's
        // registrations pointing into unmapped code.
        QVERIFY(sqlMapped());

        // A later need loads it again.
        {
            ProgramModuleUse use(module);
            QVERIFY(use.instance());
            QCOMPARE(use.instance()->property("sqlError").toString(), QStringLiteral("database driver"));
            QVERIFY(moduleMapped());
            QCOMPARE(module.users(), 1);
        }
        QCOMPARE(module.users(), 0);
        QVERIFY(module.unload());
        QVERIFY(!moduleMapped());
    }

    void libraryPathsComeFirst()
    {
        const QStringList paths = QCoreApplication::libraryPaths();
        QCoreApplication::addLibraryPath(QFileInfo(modulePath).path());
        // The build-tree path is only the fallback: here it does not exist.
        ProgramModule module(QStringLiteral("ballotix_testmodule"), QStringLiteral("/nonexistent/libx.so"));
        QVERIFY(module.acquire());
        QCOMPARE(QFileInfo(module.fileName()).canonicalFilePath(), QFileInfo(modulePath).canonicalFilePath());
        module.release();
        QVERIFY(module.unload());
        QCoreApplication::setLibraryPaths(paths);
        QVERIFY(!moduleMapped());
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
        QCOMPARE(module.acquire(), nullptr);
        QCOMPARE(module.users(), 0);
        const QByteArray entry = "Critical: ProgramModule: module " + name.toUtf8() + " not loaded: ";
        QCOMPARE(errorLog().count(entry), 1);
        // Not tried again at every need: no second entry.
        QCOMPARE(module.acquire(), nullptr);
        QCOMPARE(errorLog().count(entry), 1);
        QVERIFY(module.unload());
        // After an unload it is tried afresh.
        QCOMPARE(module.acquire(), nullptr);
        QCOMPARE(errorLog().count(entry), 2);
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
                roots[i] = module.acquire();
            });
        }
        go = true;
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY(roots[0]);
        for (QObject *root : roots)
            QCOMPARE(root, roots[0]);
        QCOMPARE(module.users(), count);
        // The root belongs to the application's thread, whichever thread made it.
        QCOMPARE(roots[0]->thread(), qApp->thread());
        for (int i = 0; i < count; ++i)
            module.release();
        QVERIFY(module.unload());
        QVERIFY(!moduleMapped());
    }

    void unloadsWhenTheApplicationGoes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("unused") << "--quit-released" << QByteArray("mapped after quit: 0");
        // Still in use: whatever it made may still be alive, so it stays.
        QTest::newRow("in use") << "--quit-held" << QByteArray("mapped after quit: 1");
    }
    void unloadsWhenTheApplicationGoes()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, after);
        WorkingFolder folder;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {mode});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QByteArray out = child.readAllStandardOutput();
        QVERIFY2(out.contains("mapped before quit: 1"), out.constData());
        QVERIFY2(out.contains(after), out.constData());
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && (qstrcmp(argv[1], "--quit-released") == 0 || qstrcmp(argv[1], "--quit-held") == 0))
        return quitChild(argc, argv, qstrcmp(argv[1], "--quit-held") == 0);
    QCoreApplication app(argc, argv);
    TestProgramModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programmodule.moc"
