#include "app/startwarmup.h"

#include <fontconfig/fontconfig.h>

#include <QImageReader>
#include <QString>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr std::size_t pageSize = 4096;
constexpr std::size_t blockSize = 512 * 1024;

} // namespace

StartWarmUp::StartWarmUp(std::size_t heapBytes) : fontsReady(fontsLoaded.get_future())
{
#if defined(__GLIBC__)
    // Window buffers and pictures from the heap, which keeps what is freed,
    // rather than from mappings of their own, fresh at every allocation.
    mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    for (std::size_t made = 0; made < heapBytes; made += blockSize) {
        void *block = std::malloc(blockSize);
        if (!block)
            break;
        blocks.push_back(block);
    }
#else
    (void)heapBytes;
#endif

    if (!blocks.empty())
        heapWorker = std::thread([this] { touchHeap(); });
    fonts = std::thread([this] {
        FcInit();
        fontsLoaded.set_value();
    });
}

StartWarmUp::~StartWarmUp()
{
    if (heapWorker.joinable())
        heapWorker.join();
    if (fonts.joinable())
        fonts.join();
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
    });
}

void StartWarmUp::waitForFonts()
{
    if (fontsReady.valid())
        fontsReady.wait();
}

void StartWarmUp::touchHeap()
{
    // A store per page makes it ready to be written; the block is then the
    // allocator's again, free memory of the GUI thread's heap.
    for (void *block : blocks) {
        volatile char *bytes = static_cast<volatile char *>(block);
        for (std::size_t at = 0; at < blockSize; at += pageSize)
            bytes[at] = 0;
        std::free(block);
    }
    blocks.clear();
}
