#pragma once

#include <cstddef>
#include <future>
#include <thread>

// Does, on worker threads, what the start would otherwise meet for the first
// time on the GUI thread. Where a first touch of a page costs microseconds
// (a virtual machine filling its page tables on demand), the GUI thread met
// thousands of such touches between main() and the start window, and a
// touch on any thread makes a page ready for all of them.
//
// - Heap: the main allocator's heap is grown by one block, given back at
//   once, so that the GUI thread's next allocations take that room; the
//   worker then has the kernel make its pages ready (which writes nothing,
//   so the GUI thread may use them meanwhile). Large allocations (window
//   buffers, pictures) come from that heap too, not from fresh mappings each
//   time. Without the GNU allocator, or a kernel that populates pages on
//   request, the heap is left as it is.
// - Fonts: the system's font configuration and caches, loaded before the
//   first text is laid out (the font configuration library is thread-safe;
//   Qt's own font database is still built on the GUI thread).
// - Image plug-ins: the first image read loads every one of them; the first
//   toolbar's own icon would wait for that. The icon theme and the icon
//   engine plug-ins, which the first icon looks up, are found there too.
//
// Made on the GUI thread at the top of main(), before the application
// object; the destructor joins the workers.
class StartWarmUp
{
public:
    explicit StartWarmUp(std::size_t heapBytes);
    ~StartWarmUp();
    StartWarmUp(const StartWarmUp &) = delete;
    StartWarmUp &operator=(const StartWarmUp &) = delete;

    // Returns once the font configuration is loaded (or its load failed: Qt
    // then tries again itself). Called before the first widget with text: a
    // load the GUI thread started meanwhile would repeat the work.
    void waitForFonts();

    // Starts loading the image plug-ins. Called once the application object
    // has set the plug-in folders.
    void loadImagePlugins();
    // Returns once the image plug-ins are loaded and the icon theme is
    // known. Called before the first icon is made: Qt's icon loader is not
    // safe to share between threads.
    void waitForIcons();

private:
    void populateHeap();

    // The heap's room made ready, in whole pages; empty when there is none.
    char *heapBegin = nullptr;
    char *heapEnd = nullptr;
    std::promise<void> fontsLoaded;
    std::future<void> fontsReady;
    // Fonts first, then the heap: one thread, since making one took about
    // as long as the GUI thread's first allocations.
    std::thread worker;
    std::thread imagePlugins;
};
