#include "app/startwarmup.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The start's warm-up: the heap it prepares must come back to the allocator
// as free memory, its pages ready, that later allocations use (not kept, not
// handed back to the system), and large allocations must come from that
// heap.
class TestStartWarmUp : public QObject
{
    Q_OBJECT
private slots:
    void heapIsHandedBackForUse()
    {
#if !defined(__GLIBC__)
        QSKIP("the heap part needs the GNU allocator");
#else
        constexpr std::size_t warmed = 6 * 1024 * 1024;
        const struct mallinfo2 before = mallinfo2();
        {
            StartWarmUp warmUp(warmed);
            warmUp.waitForFonts();
        }
        const struct mallinfo2 after = mallinfo2();
        // Nothing kept in use, all of it free in the heap.
        QVERIFY(after.uordblks < before.uordblks + 256 * 1024);
        QVERIFY(after.fordblks >= before.fordblks + warmed - 512 * 1024);

        // A window-sized buffer and many small ones come out of that free
        // memory: the heap does not grow and no mapping is made for them.
        const std::size_t arena = after.arena;
        const std::size_t mapped = after.hblkhd;
        void *picture = std::malloc(2 * 1024 * 1024);
        QVERIFY(picture);
        // Its pages are ready before anything is written there.
        QCOMPARE(residentShare(picture, 2 * 1024 * 1024), 1.0);
        std::memset(picture, 1, 2 * 1024 * 1024);
        std::vector<void *> small;
        for (int i = 0; i < 1000; ++i)
            small.push_back(std::malloc(200));
        const struct mallinfo2 used = mallinfo2();
        QCOMPARE(used.hblkhd, mapped);
        QCOMPARE(used.arena, arena);
        for (void *p : small)
            std::free(p);
        std::free(picture);
        // Freeing it gives nothing back to the system either.
        QCOMPARE(mallinfo2().arena, arena);
#endif
    }

    // What the caller writes in the free room while the worker makes it
    // ready stays as written.
    void heapKeepsWhatIsWrittenMeanwhile()
    {
#if !defined(__GLIBC__)
        QSKIP("the heap part needs the GNU allocator");
#else
        std::vector<unsigned char *> blocks;
        {
            StartWarmUp warmUp(6 * 1024 * 1024);
            for (int i = 0; i < 64; ++i) {
                auto *block = static_cast<unsigned char *>(std::malloc(16 * 1024));
                std::memset(block, i + 1, 16 * 1024);
                blocks.push_back(block);
            }
        }
        for (int i = 0; i < int(blocks.size()); ++i) {
            const unsigned char *block = blocks[size_t(i)];
            QVERIFY(std::all_of(block, block + 16 * 1024, [i](unsigned char c) { return c == i + 1; }));
        }
        for (unsigned char *block : blocks)
            std::free(block);
#endif
    }

private:
    // The share of the whole pages of [at, at + bytes) that are resident.
    static double residentShare(void *at, std::size_t bytes)
    {
        const std::uintptr_t page = 4096;
        const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(at) + page - 1) & ~(page - 1);
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(at) + bytes) & ~(page - 1);
        std::vector<unsigned char> pages((end - begin) / page);
        if (pages.empty() || mincore(reinterpret_cast<void *>(begin), end - begin, pages.data()) != 0)
            return -1;
        return double(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; })) /
               double(pages.size());
    }
};

QTEST_APPLESS_MAIN(TestStartWarmUp)
#include "tst_startwarmup.moc"
