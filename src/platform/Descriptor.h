#pragma once

#include <cerrno>

#include <unistd.h>

// A file descriptor that is closed on every way out; `close()` reports the error for the one close that must succeed.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { close(); }

    int get() const { return m_fd; }
    // Takes `fd` over, closing the one held before.
    void reset(int fd)
    {
        close();
        m_fd = fd;
    }
    bool valid() const { return m_fd >= 0; }
    // 0, or the errno of the failed close.
    int close()
    {
        if (m_fd < 0)
            return 0;
        const int result = ::close(m_fd);
        m_fd = -1;
        // A close interrupted by a signal has still released the descriptor on Linux; retrying could close another.
        return result == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int m_fd;
};
