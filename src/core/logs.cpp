#include "core/logs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <cstdlib>

bool debugLogEnabled = false;
bool applicationRunning = true;
bool applicationExiting = false;
QString debugLogPath;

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
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss.z"));
    const QString file = QString::fromUtf8(context.file ? context.file : "");
    const QString function = QString::fromUtf8(context.function ? context.function : "");
    const QString line = QString::number(context.line);
    QString out;
    switch (type) {
    case QtDebugMsg:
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

    QMutexLocker lock(&debugLogMutex);
    insideHandler = true;
    if (!debugLogFile) {
        debugLogFile = new QFile(debugLogPath);
        if (!debugLogFile->open(QIODevice::WriteOnly | QIODevice::Append)) {
            // Reported once; every later line of this run is lost.
            writeErrorLog(QtWarningMsg, QStringLiteral("debugLogMessageHandler(): cannot open %1: %2")
                                            .arg(debugLogPath, debugLogFile->errorString()));
        }
    }
    if (debugLogFile->isOpen()) {
        debugLogFile->write(out.toUtf8() + '\n');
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
    if (!file.exists())
        return;
    if (type == QtFatalMsg)
        std::abort();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((entryText(type, msg, false) + QLatin1Char('\n')).toUtf8());
    file.close();
}
