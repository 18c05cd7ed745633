/*
 * Decouples senders from the slow station: addCommand copies a report into the queue and wakes the
 * writer, writerLoop waits for work, and executeCommand drains the queue one report at a time. The
 * mutex guards the queue, while the counters are atomic and can be read without it.
 */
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
    // A report size of 10 still gets a 64-byte buffer, with 54 zero bytes at the end.
    return std::max<size_t>(reportSize, IHID::reportLength);
}

} // namespace

// Neither pointer is deleted here, so both objects must outlive the writer. The sleeper is
// required; with a null hid each report counts as a failed write.
WriterBaseLoop::WriterBaseLoop(IHID *hid, ISleeper *sleeper, uint8_t reportSize)
    : hid(hid), sleeper(sleeper), reportSize(reportSize)
{
}

WriterBaseLoop::~WriterBaseLoop() = default;

bool WriterBaseLoop::addCommand(const unsigned char *report)
{
    // The closing () zeroes the buffer, so a null report is queued as all zeros.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bufferSize(reportSize)]());
    if (report)
        memcpy(copy.get(), report, reportSize);
    {
        boost::lock_guard<boost::mutex> lock(mutex);
        queue.push_back(std::move(copy));
        ++addedReports;
    }
    // Notified after the lock is released, so the woken writer need not wait for the sender to let
    // go of it.
    condition.notify_one();
    return true;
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
        // Called outside the block above because executeCommand locks the same non-recursive mutex
        // itself.
        executeCommand();
    }
}

// An empty queue answers true. One failure makes the result false, but the reports after it are
// still written.
bool WriterBaseLoop::executeCommand()
{
    bool allWritten = true;
    for (;;) {
        std::unique_ptr<unsigned char[]> report;
        size_t queued;
        {
            boost::lock_guard<boost::mutex> lock(mutex);
            if (queue.empty())
                break;
            queued = queue.size();
            report = std::move(queue.front());
            queue.pop_front();
        }
        BXDEBUG << "Writer:"
                << "Size of stack =" << queued;
        dumpBuffer(report.get(), " 0 Writer:");
        BXDEBUG << "Writer: sending output report";
        bool written = false;
        // Only std::exception is caught. Boost's thread interruption is not derived from it, so it
        // passes through and ends writerLoop.
        try {
            written = hid && hid->writeReport(report.get());
        } catch (const std::exception &e) {
            BXWARNING << "Writer: the device failed:" << e.what();
        }
        if (written) {
            ++writtenReports;
        } else {
            // The report has already left the queue and is not tried again.
            ++failedWrites;
            allWritten = false;
            BXWARNING << "Writer: writing the output report failed";
        }
        BXDEBUG << "Writer: sent output report. Sleeping ...";
        sleeper->sleepShort();
        BXDEBUG << "Writer: Sleeping done.";
    }
    return allWritten;
}
