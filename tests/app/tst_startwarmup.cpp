#include "app/startwarmup.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The start's warm-up: the heap it prepares must come back to the allocator
// as free memory that later allocations use (not kept, not handed back to
// the system), and large allocations must come from that heap.
class TestStartWarmUp : public QObject
{
    Q_OBJECT
private slots:
    void heapIsHandedBackForUse()
    {
#if !defined(__GLIBC__)
        QSKIP("the heap part needs the GNU allocator");
#else
        constexpr std::size_t warmed = 8 * 1024 * 1024;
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
};

QTEST_APPLESS_MAIN(TestStartWarmUp)
#include "tst_startwarmup.moc"
