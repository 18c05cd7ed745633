#include "core/logs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestLogs : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QFile::remove(QStringLiteral("errorlog.txt"));
        QFile::remove(QStringLiteral("logdump.txt"));
    }

    void errorLogEntry_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("debug") << int(QtDebugMsg) << QByteArray("Debug: hello\r\n\n");
        QTest::newRow("warning") << int(QtWarningMsg) << QByteArray("Warning: hello\r\n\n");
        QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("Critical: hello\r\n\n");
        QTest::newRow("fatal continues") << int(QtFatalMsg) << QByteArray("Fatal: hello\r\n\n");
        QTest::newRow("info is empty") << int(QtInfoMsg) << QByteArray("\r\n\n");
    }

    void errorLogEntry()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, expected);
        writeErrorLog(QtMsgType(type), QStringLiteral("hello"));
        writeErrorLog(QtMsgType(type), QStringLiteral("hello"));
        QFile file(QStringLiteral("errorlog.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected + expected);
    }

    void logDumpOnlyWhenPresent()
    {
        writeLogDump(QtDebugMsg, QStringLiteral("lost"));
        QVERIFY(!QFile::exists(QStringLiteral("logdump.txt")));
        QFile file(QStringLiteral("logdump.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        writeLogDump(QtDebugMsg, QStringLiteral("kept"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Debug: kept\n"));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestLogs)
#include "tst_logs.moc"
