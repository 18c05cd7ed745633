#include "core/logs.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class TestLogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The handler opens its file on the first line and keeps it.
        debugLogPath = m_dir.filePath(QStringLiteral("bx7debuglog.txt"));
    }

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

    void logDumpFatalWithoutFileReturns()
    {
        // Without the file nothing is written, and nothing ends the program.
        writeLogDump(QtFatalMsg, QStringLiteral("ignored"));
        QVERIFY(!QFile::exists(QStringLiteral("logdump.txt")));
    }

    void debugLogLines_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("pattern");
        const QString time = QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{1,3}");
        const QString where = QStringLiteral("\\(.*tst_logs\\.cpp:\\d+, .*logLine.*");
        QTest::newRow("debug") << int(QtDebugMsg)
                               << QStringLiteral("Debug: %1 hello é %2\\) [0-9a-f]+").arg(time, where);
        QTest::newRow("warning") << int(QtWarningMsg)
                                 << QStringLiteral("Warning: %1 hello é %2 [0-9a-f]+\\)").arg(time, where);
        QTest::newRow("critical") << int(QtCriticalMsg)
                                  << QStringLiteral("Critical: %1 hello é %2 [0-9a-f]+\\)").arg(time, where);
        QTest::newRow("info is an empty line") << int(QtInfoMsg) << QString();
    }

    void debugLogLines()
    {
        QFETCH(int, type);
        QFETCH(QString, pattern);
        const QByteArray line = logLine(QtMsgType(type), QStringLiteral("hello é"));
        QVERIFY2(QRegularExpression(QStringLiteral("\\A") + pattern + QStringLiteral("\\z"))
                     .match(QString::fromUtf8(line))
                     .hasMatch(),
                 line.constData());
    }

    // The stamp is the local time, to the millisecond, as written before.
    void debugLogTimeIsLocalTime()
    {
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        const QByteArray line = logLine(QtDebugMsg, QStringLiteral("now"));
        const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
        const QList<QByteArray> words = line.split(' ');
        QVERIFY(words.size() > 3);
        // The milliseconds stand without leading zeros (".66" is 66 ms), which
        // Qt's "z" would read as a fraction (660 ms): read them apart.
        const QList<QByteArray> clock = words.at(2).split('.');
        QCOMPARE(clock.size(), 2);
        bool msOk = false;
        const int ms = clock.at(1).toInt(&msOk);
        QVERIFY2(msOk && ms >= 0 && ms < 1000, line.constData());
        const QDateTime stamp = QDateTime::fromString(QString::fromLatin1(words.at(1) + ' ' + clock.at(0)),
                                                      QStringLiteral("MM/dd/yyyy hh:mm:ss"))
                                    .addMSecs(ms);
        QVERIFY2(stamp.isValid(), line.constData());
        QVERIFY2(before <= stamp && stamp <= after, line.constData());
    }

    void debugLogWithoutContext()
    {
        const QByteArray line = emitWith(QMessageLogContext(), QtDebugMsg, QStringLiteral("qt"));
        QVERIFY2(QRegularExpression(QStringLiteral("\\ADebug: \\S+ \\S+ qt \\(:0, \\) [0-9a-f]+\\z"))
                     .match(QString::fromUtf8(line))
                     .hasMatch(),
                 line.constData());
    }

    void debugLogOffDropsEverything()
    {
        logLine(QtDebugMsg, QStringLiteral("opened"));
        const QByteArray before = debugLogContent();
        QtMessageHandler previous = qInstallMessageHandler(debugLogMessageHandler);
        BXWARNING << "dropped";
        qInstallMessageHandler(previous);
        QCOMPARE(debugLogContent(), before);
    }

    void linesDoNotInterleave()
    {
        QByteArray all;
        {
            debugLogEnabled = true;
            QtMessageHandler previous = qInstallMessageHandler(debugLogMessageHandler);
            QList<QThread *> threads;
            for (int t = 0; t < 4; ++t) {
                threads << QThread::create([t]() {
                    for (int i = 0; i < 200; ++i)
                        BXDEBUG << "thread" << t << "line" << i;
                });
                threads.last()->start();
            }
            for (QThread *thread : threads) {
                QVERIFY(thread->wait(20000));
                delete thread;
            }
            qInstallMessageHandler(previous);
            debugLogEnabled = false;
            all = debugLogContent();
        }
        QRegularExpression form(
            QStringLiteral("\\ADebug: \\S+ \\S+ thread \\d line \\d+ \\(.*\\) [0-9a-f]+\\z"));
        const QList<QByteArray> lines = all.split('\n');
        int count = 0;
        for (const QByteArray &line : lines) {
            if (line.isEmpty() || !line.contains(" thread "))
                continue;
            QVERIFY2(form.match(QString::fromUtf8(line)).hasMatch(), line.constData());
            ++count;
        }
        QCOMPARE(count, 800);
    }

private:
    // Writes one message through the handler into a fresh debug log and
    // returns the last line written.
    QByteArray logLine(QtMsgType type, const QString &text)
    {
        QMessageLogContext context(__FILE__, __LINE__, Q_FUNC_INFO, "bx7Category");
        return emitWith(context, type, text);
    }

    QByteArray emitWith(const QMessageLogContext &context, QtMsgType type, const QString &text)
    {
        debugLogEnabled = true;
        debugLogMessageHandler(type, context, text);
        debugLogEnabled = false;
        QByteArray data = debugLogContent();
        if (!data.endsWith('\n'))
            return "(no line feed)";
        data.chop(1);
        return data.mid(data.lastIndexOf('\n') + 1);
    }

    QByteArray debugLogContent() const
    {
        QFile file(debugLogPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestLogs)
#include "tst_logs.moc"
