#include "engine/reports/threadheap.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

ThreadHeapReserve::ThreadHeapReserve(size_t ahead)
{
    reserve(ahead);
}

ThreadHeapReserve::~ThreadHeapReserve()
{
    std::free(fence);
}

bool ThreadHeapReserve::topUp(size_t step)
{
    if (step == 0 || usedSince < step)
        return false;
    usedSince -= step;
    return reserve(step) > 0;
}

#if defined(__GLIBC__)

size_t ThreadHeapReserve::reserve(size_t fresh)
{
    if (fresh == 0)
        return 0;
    // Below the allocator's direct-mapping threshold, so the blocks come from
    // this thread's heap and merge when freed. They come out of the reserve
    // first; only those above the fence are new to it. Held until enough new
    // ones are, with a bound in case the heap never gives any.
    constexpr size_t block = 64 * 1024;
    constexpr size_t heldLimit = 4096; // 256 MiB
    const std::less<void *> below;
    std::vector<void *> blocks;
    size_t made = 0;
    // One block more than asked: the highest becomes the fence, and the
    // rest of it lies above the fence, outside the reserve.
    while (made < fresh + block && blocks.size() < heldLimit) {
        void *p = std::malloc(block);
        if (!p)
            break;
        blocks.push_back(p);
        if (fence && !below(fence, p))
            continue;
        // A store per page faults it in now. Not a zeroing: malloc and a
        // zeroing fill become a calloc, which skips fresh pages.
        volatile char *bytes = static_cast<volatile char *>(p);
        for (size_t at = 0; at < block; at += 4096)
            bytes[at] = 1;
        made += block;
    }
    if (blocks.empty())
        return 0;
    // The highest block shrinks in place to the new fence; its rest and the
    // other blocks go back as free memory below it.
    auto highest = std::max_element(blocks.begin(), blocks.end(), below);
    if (!fence || below(fence, *highest))
        made -= block;
    void *newFence = std::realloc(*highest, 16);
    if (!newFence)
        newFence = *highest;
    *highest = nullptr;
    for (void *p : blocks)
        std::free(p);
    if (!fence || below(fence, newFence))
        std::swap(fence, newFence);
    std::free(newFence); // the lower one guards nothing
    reserved += made;
    return made;
}

#else

size_t ThreadHeapReserve::reserve(size_t)
{
    return 0;
}

#endif
