#pragma once

#include <sys/resource.h>
#include <signal.h>

// While it lives, this process may not write a file beyond `bytes` (RLIMIT_FSIZE): a write past it fails with EFBIG,
// as on a file system with a file-size limit or a quota. SIGXFSZ, which would otherwise end the process, is ignored
// meanwhile. Both are restored when it goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    struct sigaction m_savedAction{};
};
