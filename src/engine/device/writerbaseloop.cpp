#include "engine/device/writerbaseloop.h"

#include "core/logs.h"
#include "engine/device/ihid.h"
#include "engine/device/isleeper.h"
#include "engine/device/iusbspecifications.h"

#include <algorithm>
#include <boost/thread/lock_types.hpp>
#include <cstring>
#include <exception>

namespace {

// The device always takes 64 bytes: shorter copies are padded with zeros.
size_t bufferSize(uint8_t reportSize)
{
    return std::max<size_t>(reportSize, IHID::reportLength);
}

} // namespace

WriterBaseLoop::WriterBaseLoop(IHID *hid, ISleeper *sleeper, uint8_t reportSize)
    : hid(hid), sleeper(sleeper), reportSize(reportSize)
{
}

WriterBaseLoop::~WriterBaseLoop() = default;

bool WriterBaseLoop::addCommand(const unsigned char *report)
{
    return enqueue(report, nullptr);
}

bool WriterBaseLoop::enqueue(const unsigned char *report, std::shared_ptr<std::promise<bool>> written)
{
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bufferSize(reportSize)]());
    if (report)
        memcpy(copy.get(), report, reportSize);
    {
        boost::lock_guard<boost::mutex> lock(mutex);
        queue.push_back(Pending{std::move(copy), std::move(written)});
        ++addedReports;
    }
    condition.notify_one();
    return true;
}

bool WriterBaseLoop::writeCommand(const unsigned char *report, std::chrono::milliseconds timeout)
{
    auto written = std::make_shared<std::promise<bool>>();
    std::future<bool> result = written->get_future();
    enqueue(report, written);
    if (result.wait_for(timeout) != std::future_status::ready) {
        BXWARNING << "Writer: the output report was not written within" << qlonglong(timeout.count()) << "ms";
        return false;
    }
    try {
        return result.get();
    } catch (const std::future_error &) {
        return false; // freed unwritten with the writer
    }
}

size_t WriterBaseLoop::queuedReports() const
{
    boost::lock_guard<boost::mutex> lock(mutex);
    return queue.size();
}

void WriterBaseLoop::writerLoop()
{
    for (;;) {
        {
            boost::unique_lock<boost::mutex> lock(mutex);
            // Tested under the lock: a report added just before the wait is
            // not left behind.
            while (queue.empty())
                condition.wait(lock);
        }
        executeCommand();
    }
}

bool WriterBaseLoop::executeCommand()
{
    bool allWritten = true;
    for (;;) {
        Pending pending;
        size_t queued;
        {
            boost::lock_guard<boost::mutex> lock(mutex);
            if (queue.empty())
                break;
            queued = queue.size();
            pending = std::move(queue.front());
            queue.pop_front();
        }
        const std::unique_ptr<unsigned char[]> &report = pending.report;
        BXDEBUG << "Writer:"
                << "Size of stack =" << queued;
        dumpBuffer(report.get(), " 0 Writer:");
        BXDEBUG << "Writer: sending output report";
        bool written = false;
        try {
            written = hid && hid->writeReport(report.get());
        } catch (const std::exception &e) {
            BXWARNING << "Writer: the device failed:" << e.what();
        }
        if (written) {
            ++writtenReports;
        } else {
            ++failedWrites;
            allWritten = false;
            BXWARNING << "Writer: writing the output report failed";
            // The debug log is optional: a station that refuses its commands
            // must show in the error log.
            writeErrorLog(
                QtWarningMsg,
                QStringLiteral("WriterBaseLoop::executeCommand(): writing the output report of command "
                               "%1/%2 to the station failed")
                    .arg(int(report[1]))
                    .arg(int(report[2])));
        }
        if (pending.written)
            pending.written->set_value(written);
        BXDEBUG << "Writer: sent output report. Sleeping ...";
        sleeper->sleepShort();
        BXDEBUG << "Writer: Sleeping done.";
    }
    return allWritten;
}
