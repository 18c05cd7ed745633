#pragma once

#include <sys/resource.h>

#include <csignal>

// Limits the size of every file this process writes while it lives, so a
// write past the limit fails as on a full disk (root or not). SIGXFSZ is
// ignored meanwhile, so the failing write returns an error instead of
// ending the test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ok = getrlimit(RLIMIT_FSIZE, &saved) == 0;
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = bytes;
        ok = ok && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Whether the limit took effect; check it before trusting a failure.
    bool isSet() const { return ok; }
    // Ends the limit before the end of the scope.
    void lift()
    {
        if (lifted)
            return;
        lifted = true;
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }

private:
    struct rlimit saved = {};
    void (*oldHandler)(int) = SIG_DFL;
    bool ok = false;
    bool lifted = false;
};
