#include "app/startwarmup.h"

#include <fontconfig/fontconfig.h>

#include <QIcon>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr std::uintptr_t pageSize = 4096;

} // namespace

StartWarmUp::StartWarmUp(std::size_t heapBytes) : fontsReady(fontsLoaded.get_future())
{
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    // Window buffers and pictures from the heap, which keeps what is freed,
    // rather than from mappings of their own, fresh at every allocation.
    constexpr std::size_t mapThreshold = 8 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, int(mapThreshold));
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // Below both thresholds the block comes from the heap's top and goes
    // back to it whole when freed; the heap keeps the room.
    heapBytes = std::min(heapBytes, mapThreshold - 64 * 1024);
    if (void *block = std::malloc(heapBytes)) {
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t begin = (at + pageSize - 1) & ~(pageSize - 1);
        const std::uintptr_t end = (at + heapBytes) & ~(pageSize - 1);
        std::free(block);
        if (end > begin) {
            heapBegin = reinterpret_cast<char *>(begin);
            heapEnd = reinterpret_cast<char *>(end);
        }
    }
#else
    (void)heapBytes;
#endif
    worker = std::thread([this] {
        FcInit();
        fontsLoaded.set_value();
        populateHeap();
    });
}

StartWarmUp::~StartWarmUp()
{
    if (worker.joinable())
        worker.join();
    if (imagePlugins.joinable())
        imagePlugins.join();
}

void StartWarmUp::loadImagePlugins()
{
    if (imagePlugins.joinable())
        return;
    imagePlugins = std::thread([] {
        // Finding the reader of a picture is what loads them; nothing is
        // decoded.
        QImageReader(QStringLiteral(":/resources/Icons/splash_screen.png")).format();
        // The icon loader's first use finds the theme and scans the icon
        // engine plug-ins.
        QIcon::themeName();
    });
}

void StartWarmUp::waitForIcons()
{
    if (imagePlugins.joinable())
        imagePlugins.join();
}

void StartWarmUp::waitForFonts()
{
    if (fontsReady.valid())
        fontsReady.wait();
}

void StartWarmUp::populateHeap()
{
#if defined(MADV_POPULATE_WRITE)
    // Free memory of the heap: the kernel maps its pages writable without
    // writing to them, so allocations the GUI thread has made there
    // meanwhile keep their contents. A few pages per request: each holds
    // the process's memory map for reading, and a mapping the GUI thread
    // makes (a font file, a thread's stack) waits for it, as do its page
    // faults after that. A kernel without the request (before Linux 5.14)
    // refuses it, and the heap stays as it is.
    constexpr std::size_t step = 16 * pageSize;
    for (char *at = heapBegin; at < heapEnd; at += step) {
        if (madvise(at, std::min(step, std::size_t(heapEnd - at)), MADV_POPULATE_WRITE) != 0)
            break;
    }
#endif
}
