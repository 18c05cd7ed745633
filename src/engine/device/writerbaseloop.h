#pragma once

#include <atomic>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <cstdint>
#include <deque>
#include <memory>

class IHID;
class ISleeper;

// Writes the queued output reports to the station on its own thread, in the
// order they were added, pausing 40 ms after each. The queue's lock is held
// only to add or take one report, never across a write or a pause, so a
// sender waits for a queue operation, never for the reports ahead of it.
class WriterBaseLoop
{
public:
    // reportSize bytes are copied per report (the engine passes 64).
    WriterBaseLoop(IHID *hid, ISleeper *sleeper, uint8_t reportSize);
    ~WriterBaseLoop();
    WriterBaseLoop(const WriterBaseLoop &) = delete;
    WriterBaseLoop &operator=(const WriterBaseLoop &) = delete;

    // Queues a copy of the report; the caller keeps its buffer. True once
    // queued: whether the write succeeds is known only later.
    bool addCommand(const unsigned char *report);
    // The writer thread's body. Never returns: it ends by thread interruption
    // (the waits and pauses are interruption points).
    void writerLoop();
    // Writes until the queue is empty; false when a write failed.
    bool executeCommand();

    size_t queuedReports() const;
    uint64_t getAddedReports() const { return addedReports.load(); }
    uint64_t getWrittenReports() const { return writtenReports.load(); }
    uint64_t getFailedWrites() const { return failedWrites.load(); }

private:
    IHID *const hid;
    ISleeper *const sleeper;
    const uint8_t reportSize;
    mutable boost::mutex mutex;
    boost::condition_variable condition;
    std::deque<std::unique_ptr<unsigned char[]>> queue;
    std::atomic<uint64_t> addedReports{0};
    std::atomic<uint64_t> writtenReports{0};
    std::atomic<uint64_t> failedWrites{0};
};
