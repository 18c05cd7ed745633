// Collects the program's log lines, debug lines included, while it exists;
// safe against threads that log meanwhile.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>

class LogCapture
{
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=true"));
        {
            std::lock_guard<std::mutex> lock(registry());
            current() = this;
        }
        previous_ = qInstallMessageHandler(handler);
    }
    ~LogCapture()
    {
        {
            // The engine's threads may be logging right now.
            std::lock_guard<std::mutex> lock(registry());
            current() = nullptr;
        }
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
    }

    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(registry());
        return lines_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(registry());
        lines_.clear();
    }
    // Lines holding every one of the fragments, in any order.
    int count(const QStringList &fragments) const
    {
        int n = 0;
        for (const QString &line : lines()) {
            bool all = true;
            for (const QString &p : fragments)
                all = all && line.contains(p);
            n += all ? 1 : 0;
        }
        return n;
    }
    bool has(const QString &fragment) const { return count({fragment}) > 0; }

private:
    // std::mutex rather than QMutex: visible to ThreadSanitizer.
    static std::mutex &registry()
    {
        static std::mutex mutex;
        return mutex;
    }
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        if (!context.category || qstrcmp(context.category, "bx7Category") != 0)
            return;
        const char *kind = type == QtDebugMsg ? "Debug: " : type == QtWarningMsg ? "Warning: " : "Other: ";
        std::lock_guard<std::mutex> lock(registry());
        if (LogCapture *self = current())
            self->lines_ << QLatin1String(kind) + msg;
    }

    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};
