/*
 * Formats log messages and appends them to text files, and holds the process-wide flags for
 * logging and shut-down. The debug handler builds its line first, then takes a lock, opens the log
 * at the first message and keeps it open for the rest of the run. The error log and the dump are
 * instead opened and closed at each entry. debugLogPath has to be set before the first message
 * that is logged with debugLogEnabled on.
 */
#include "core/logs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

bool debugLogEnabled = false;
std::atomic<bool> applicationRunning{true};
std::mutex shutdownMutex;
std::condition_variable shutdownCondition;
bool applicationExiting = false;
QString debugLogPath;

void stopApplicationRunning()
{
    {
        // Under the lock, so a waiter between its check and its wait misses
        // nothing.
        std::lock_guard<std::mutex> lock(shutdownMutex);
        applicationRunning = false;
    }
    shutdownCondition.notify_all();
}

const QLoggingCategory &bx7Category()
{
    static const QLoggingCategory category("bx7Category");
    return category;
}

namespace {

QMutex debugLogMutex;
QFile *debugLogFile = nullptr;
// Set while this thread writes under the lock, so that a message the file layer
// raises about its own failure is dropped instead of waiting on the lock.
thread_local bool insideHandler = false;

QString threadIdHex()
{
    return QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
}

// The local time as "MM/dd/yyyy hh:mm:ss.z" (milliseconds without leading
// zeros). Not through QDateTime, which looks at the time zone again at every
// call: that was most of a log line's cost.
QString logTimeText()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    // localtime_r fills the caller's own buffer; that matters because the handler calls this
    // before taking its lock, so several threads can be here at once.
    if (!localtime_r(&seconds, &local))
        return QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss.z"));
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d.%lld", local.tm_mon + 1,
                                local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min,
                                local.tm_sec, ms < 0 ? ms + 1000 : ms);
    // snprintf returns the length the text needed, which can exceed the buffer; such a result
    // gives an empty text instead of a read past the end.
    return QString::fromLatin1(text, n > 0 && n < int(sizeof text) ? n : 0);
}

QString entryText(QtMsgType type, const QString &msg, bool withFatal)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug: %1").arg(msg);
    case QtWarningMsg:
        return QStringLiteral("Warning: %1").arg(msg);
    case QtCriticalMsg:
        return QStringLiteral("Critical: %1").arg(msg);
    case QtFatalMsg:
        return withFatal ? QStringLiteral("Fatal: %1").arg(msg) : QString();
    default:
        return QString();
    }
}

} // namespace

void debugLogMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (!debugLogEnabled)
        return;
    if (type == QtFatalMsg)
        std::abort();
    if (insideHandler)
        return;

    // Written as UTF-8 throughout, so the text goes in unchanged.
    const QString &text = msg;
    const QString time = logTimeText();
    // Qt leaves file and function null when a message carries no source context, the default in
    // release builds.
    const QString file = QString::fromUtf8(context.file ? context.file : "");
    const QString function = QString::fromUtf8(context.function ? context.function : "");
    const QString line = QString::number(context.line);
    QString out;
    switch (type) {
    case QtDebugMsg:
        // One arg() call with all the texts replaces the markers in a single pass, so a "%3"
        // inside the message itself stays as it is.
        out = QStringLiteral("Debug: %1 %2 (%3:%4, %5) %6")
                  .arg(time, text, file, line, function, threadIdHex());
        break;
    case QtWarningMsg:
        out = QStringLiteral("Warning: %1 %2 (%3:%4, %5 %6)")
                  .arg(time, text, file, line, function, threadIdHex());
        break;
    case QtCriticalMsg:
        out = QStringLiteral("Critical: %1 %2 (%3:%4, %5 %6)")
                  .arg(time, text, file, line, function, threadIdHex());
        break;
    default:
        break;
    }

    // Taken only once the line is built, so formatting does not hold up other threads. It covers
    // opening and writing, which keeps lines from mixing.
    QMutexLocker lock(&debugLogMutex);
    insideHandler = true;
    if (!debugLogFile) {
        // The pointer stays set even if opening fails, which is what prevents a second try. A
        // later change of debugLogPath has no effect.
        debugLogFile = new QFile(debugLogPath);
        if (!debugLogFile->open(QIODevice::WriteOnly | QIODevice::Append)) {
            // Reported once; every later line of this run is lost.
            writeErrorLog(QtWarningMsg, QStringLiteral("debugLogMessageHandler(): cannot open %1: %2")
                                            .arg(debugLogPath, debugLogFile->errorString()));
        }
    }
    if (debugLogFile->isOpen()) {
        debugLogFile->write(out.toUtf8() + '\n');
        // Hands each line to the system at once, so a later crash does not lose it in the
        // program's buffer.
        debugLogFile->flush();
    }
    insideHandler = false;
}

void writeErrorLog(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    writeErrorLog(type, msg);
}

void writeErrorLog(QtMsgType type, const QString &msg)
{
    // Takes no lock, so the debug handler can call this while it holds debugLogMutex.
    QFile file(QStringLiteral("errorlog.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((entryText(type, msg, true) + QStringLiteral("\r\n\n")).toUtf8());
    file.close();
}

void writeLogDump(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    writeLogDump(type, msg);
}

void writeLogDump(QtMsgType type, const QString &msg)
{
    QFile file(QStringLiteral("logdump.txt"));
    // The file's presence is the switch, and it is tested before the message type: without the
    // file a fatal message simply returns, with it the program aborts and nothing is written.
    if (!file.exists())
        return;
    if (type == QtFatalMsg)
        std::abort();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((entryText(type, msg, false) + QLatin1Char('\n')).toUtf8());
    file.close();
}
