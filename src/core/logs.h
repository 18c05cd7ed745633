#pragma once

#include <QLoggingCategory>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

// The program's one logging category; every own log statement goes through it.
const QLoggingCategory &bx7Category();

#define BXDEBUG qCDebug(bx7Category)
#define BXWARNING qCWarning(bx7Category)
#define BXCRITICAL qCCritical(bx7Category)

// Process-wide flags of start-up and shut-down; plain bytes written only on
// the GUI thread.
extern bool debugLogEnabled;
extern bool applicationExiting;

// True from start-up until the program quits; read by worker threads (the
// cloud presence connector), which wait on shutdownCondition between their
// tests so that a quit wakes them at once.
extern std::atomic<bool> applicationRunning;
extern std::mutex shutdownMutex;
extern std::condition_variable shutdownCondition;
// Clears applicationRunning and wakes every waiter; called at each quit.
void stopApplicationRunning();
extern QString debugLogPath;

// Message handler installed by main: one line per message in the debug log,
// only when debugLogEnabled.
void debugLogMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);

// Appends one entry (ending CR LF LF) to "errorlog.txt" in the working folder.
void writeErrorLog(QtMsgType type, const QMessageLogContext &context, const QString &msg);
void writeErrorLog(QtMsgType type, const QString &msg);

// Appends one entry to "logdump.txt" when that file exists.
void writeLogDump(QtMsgType type, const QMessageLogContext &context, const QString &msg);
void writeLogDump(QtMsgType type, const QString &msg);

// The debug log's size limit; a file of this size or more is emptied at start.
constexpr qint64 debugLogSizeLimit = 0x40000000;
