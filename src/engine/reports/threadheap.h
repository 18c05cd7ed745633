#pragma once

#include <cstddef>

// Keeps memory of the owning thread's allocator ready ahead of use: mapped,
// writable and touched. A worker thread's heap otherwise grows one page at a
// time as kept records arrive, each step a protection change of the whole
// process's mapping plus a fault on first touch; in a burst of votes that
// was about half the parser's time. What is reserved is free memory of the
// thread's heap, used by any allocation there. Without the GNU allocator it
// does nothing.
//
// Made, used and destroyed on one thread.
class ThreadHeapReserve
{
public:
    // Reserves `ahead` bytes at once.
    explicit ThreadHeapReserve(size_t ahead);
    ~ThreadHeapReserve();
    ThreadHeapReserve(const ThreadHeapReserve &) = delete;
    ThreadHeapReserve &operator=(const ThreadHeapReserve &) = delete;

    // `bytes` of the reserve are taken by now (an estimate is enough).
    void used(size_t bytes) { usedSince += bytes; }
    // True once at least `step` bytes were used since the last top-up.
    bool due(size_t step) const { return step > 0 && usedSince >= step; }
    // Once at least `step` bytes were used, adds `step` bytes of fresh memory
    // to the reserve: a bounded piece of work, so that a call between two
    // reports never holds the next one up for long. True when it did.
    bool topUp(size_t step);

    // Fresh memory made ready so far.
    size_t reservedBytes() const { return reserved; }

private:
    // Adds at least `fresh` bytes beyond the highest reserved stretch.
    size_t reserve(size_t fresh);

    size_t usedSince = 0;
    size_t reserved = 0;
    // A small block just above the highest reserved stretch: while it lives,
    // the freed stretches below it are ordinary free chunks, not the heap's
    // top, so the allocator neither trims them nor hands their pages back.
    // Memory above it is what the heap has not reserved yet.
    void *fence = nullptr;
};
