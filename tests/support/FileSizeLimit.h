#pragma once

#include <csignal>

#include <sys/resource.h>

namespace testkit
{

// A full disk, for this process only: while it lives, a write that would make
// a regular file longer than `bytes` fails (EFBIG) instead of raising
// SIGXFSZ. Pipes and terminals are not limited. The destructor puts the
// earlier limit and signal action back.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &earlier);
        earlierAction = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = earlier;
        limit.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &earlier);
        std::signal (SIGXFSZ, earlierAction);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit earlier {};
    void (*earlierAction) (int) = SIG_DFL;
};

} // namespace testkit
