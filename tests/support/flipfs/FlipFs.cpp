// A pass-through file system over a folder that damages one file on its way back: every read of a copy still being
// verified (its name ends with the in-progress suffix) whose name contains a given fragment sees its first byte
// flipped. What is written is stored untouched, so the damage is exactly what a failing drive or cable does to a
// read-back, and nothing else about the destination changes.
//
//   orvel_flip_fs <backing folder> <mount point> <name fragment> [stall|hang|unreadable-from=<offset> [<how>…]]
//
// With "stall" it damages nothing and instead stops answering once a first verified copy has taken its final name: from
// then on every open, read, write and file flush blocks for ever, as a network folder whose server went away does.
// Renames and folder flushes still answer, so that the copies verified by then become durable: exactly those are the
// copies an application may count as made. Only killing the file system ends the blocked calls (with an error). A
// write to any copy but the first one created waits for that moment, and so never answers: the first copy takes its
// final name while the next one is being written, whatever the pace of either.
//
// In any mode, looking up the name "/.orvel-stop-answering" makes every call of those and every rename and folder flush
// block from then on, as on a card reader that died; the lookup itself is answered (not found) once that holds.
//
// With "hang" it damages nothing either: once a folder named "orvel-hang-now" is made at its root, looking up any name
// that contains the fragment never answers, as a network folder whose server went away does when the first stat of it
// reaches the server. Names are never cached by the kernel in this mode, so every look-up reaches the file system.
//
// With "unreadable-from=<offset>" it damages nothing either: the "name fragment" is then the path of a file in the
// backing folder as the file system starts, and that file reads as a disk with a bad sector there reads. Every read
// that reaches the offset fails with EIO, whichever name the file has by then (a hard link, a rename); what lies before
// it reads as it was written. Files made later read whole, so a file saved in its place is sound. What may follow:
//   direct-io    the file is read without the kernel's cache, as on a network file system: every read request
//                reaches the file system as the reader made it, and one that reaches the offset fails whole;
//   once         only the first read that reaches the offset fails, as on a disk that failed once and then answered;
//   every-other  of the reads that reach the offset, the first fails, the second answers, the third fails, and so on;
//   open-once    no read fails, but the first open of the file does, as on a disk that failed once to read the
//                file's first block;
//   open-always  every open of the file fails, as on a disk that can't read that block at all.
//
// Runs in the foreground until unmounted (fusermount3 -u).

#define FUSE_USE_VERSION 35
#include <fuse3/fuse.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

int g_root = -1;
std::string g_fragment;
constexpr const char *inProgressSuffix = ".orvel-partial";
bool g_stallMode = false;
bool g_hangMode = false;
std::atomic<bool> g_hanging{false}; // the trigger folder was made
constexpr const char *hangTrigger = "orvel-hang-now";
std::atomic<bool> g_renamed{false}; // a copy took its final name
std::atomic<bool> g_stalled{false};
std::mutex g_firstCopyMutex;
std::string g_firstCopy; // the first in-progress file created, in "stall" mode
constexpr const char *unreadableMode = "unreadable-from=";
bool g_unreadableMode = false;
dev_t g_unreadableDevice = 0; // the backing file that cannot be read past g_unreadableFrom, in "unreadable-from" mode
ino_t g_unreadableInode = 0;
off_t g_unreadableFrom = 0;
bool g_unreadableDirect = false;
enum class Failing { always, once, everyOther, openOnce, openAlways } g_failing = Failing::always;
std::atomic<bool> g_openFailed{false}; // in "open-once", the first open of the unreadable file failed
std::atomic<long> g_reachedBadSector{0}; // reads that reached the offset so far

constexpr const char *stopName = "/.orvel-stop-answering";

void interrupted(int) {}

// Interrupts reach a blocked call as SIGUSR2.
void *doInit(fuse_conn_info *, fuse_config *config)
{
    config->intr = 1;
    config->intr_signal = SIGUSR2;
    return nullptr;
}

// Whether the process of the calling thread is being killed (SIGKILL pending, as when it ends). Other signals do not
// end a call that waits on a server that went away. Looked at whether or not the kernel sent an interrupt: it sends
// none for the reads of direct I/O, which it waits for without a bound.
bool callerKilled()
{
    const std::string status = "/proc/" + std::to_string(fuse_get_context()->pid) + "/status";
    FILE *file = std::fopen(status.c_str(), "r");
    if (!file)
        return true; // gone already
    bool killed = false;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        unsigned long long pending = 0;
        if ((std::sscanf(line, "SigPnd: %llx", &pending) == 1 || std::sscanf(line, "ShdPnd: %llx", &pending) == 1) &&
            (pending & (1ULL << (SIGKILL - 1))))
            killed = true;
    }
    std::fclose(file);
    return killed;
}

// Once the file system has stopped answering, returns only when the caller's process is killed or ends (false: the
// call fails with EINTR). The kernel's network file systems let a killed process go in the same way; without that, a
// process with a call blocked here could never end.
bool stallIfStopped()
{
    while (g_stalled.load()) {
        if (callerKilled())
            return false;
        // A signal wakes it early. The interrupt may have come for a signal that does not kill (and libfuse may not
        // signal again), so the caller's state is looked at again now and then as well.
        ::usleep(100 * 1000);
    }
    return true;
}

// The same for opens, reads, writes and file flushes, which also stop once a copy took its final name in "stall" mode.
bool stallDataIfStopped()
{
    while (g_stalled.load() || (g_stallMode && g_renamed.load())) {
        if (callerKilled())
            return false;
        ::usleep(100 * 1000);
    }
    return true;
}

// Paths from FUSE start with "/"; the backing folder is opened once and everything is reached relative to it.
std::string relative(const char *path)
{
    std::string r = path[1] ? path + 1 : ".";
    return r;
}

bool inProgress(const std::string &name)
{
    const std::string suffix = inProgressSuffix;
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool damaged(const char *path)
{
    if (g_stallMode || g_unreadableMode)
        return false;
    const std::string name = path;
    return inProgress(name) && name.find(g_fragment) != std::string::npos;
}

// In "stall" mode: notes the first copy created; true for a write to any other copy still in progress.
bool laterCopy(const char *path, bool created)
{
    if (!g_stallMode || !inProgress(path))
        return false;
    const std::lock_guard lock(g_firstCopyMutex);
    if (created && g_firstCopy.empty())
        g_firstCopy = path;
    return !created && g_firstCopy != path;
}

int result(int r) { return r < 0 ? -errno : r; }

int doGetattr(const char *path, struct stat *st, fuse_file_info *fi)
{
    if (std::strcmp(path, stopName) == 0) {
        g_stalled.store(true);
        return -ENOENT;
    }
    if (g_hangMode && g_hanging.load() && std::string(path).find(g_fragment) != std::string::npos) {
        for (;;)
            ::pause();
    }
    if (fi)
        return result(::fstat(static_cast<int>(fi->fh), st));
    return result(::fstatat(g_root, relative(path).c_str(), st, AT_SYMLINK_NOFOLLOW));
}

int doReaddir(const char *path, void *buf, fuse_fill_dir_t fill, off_t, fuse_file_info *, fuse_readdir_flags)
{
    const int fd = ::openat(g_root, relative(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return -errno;
    }
    while (dirent *entry = ::readdir(dir))
        fill(buf, entry->d_name, nullptr, 0, fuse_fill_dir_flags{});
    ::closedir(dir);
    return 0;
}

// Whether the open file is the one that cannot be read past the offset, whichever name it has by now.
bool isUnreadable(int fd)
{
    struct stat st {};
    return g_unreadableMode && ::fstat(fd, &st) == 0 && st.st_dev == g_unreadableDevice
        && st.st_ino == g_unreadableInode;
}

int doOpen(const char *path, fuse_file_info *fi)
{
    if (!stallDataIfStopped())
        return -EINTR;
    const int fd = ::openat(g_root, relative(path).c_str(), (fi->flags & ~O_DIRECT) | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    if (g_unreadableMode && isUnreadable(fd)
        && (g_failing == Failing::openAlways || (g_failing == Failing::openOnce && !g_openFailed.exchange(true)))) {
        ::close(fd);
        return -EIO;
    }
    fi->fh = static_cast<uint64_t>(fd);
    // Every read of a damaged file must reach us, never the kernel's cache of what was written.
    fi->direct_io = damaged(path) || (g_unreadableDirect && isUnreadable(fd)) ? 1 : 0;
    return 0;
}

int doCreate(const char *path, mode_t mode, fuse_file_info *fi)
{
    if (!stallDataIfStopped())
        return -EINTR;
    (void)laterCopy(path, true);
    const int fd = ::openat(g_root, relative(path).c_str(), (fi->flags & ~O_DIRECT) | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    fi->direct_io = damaged(path) ? 1 : 0;
    return 0;
}

// Whether a read of `size` bytes at `offset` fails at the bad sector of the unreadable file: a disk fails the whole
// request that holds a sector it cannot read.
bool failsAtBadSector(int fd, size_t size, off_t offset)
{
    if (!g_unreadableMode || offset + off_t(size) <= g_unreadableFrom || !isUnreadable(fd))
        return false;
    const long reached = g_reachedBadSector++;
    switch (g_failing) {
    case Failing::once:
        return reached == 0;
    case Failing::everyOther:
        return reached % 2 == 0;
    case Failing::openOnce:
    case Failing::openAlways:
        return false;
    case Failing::always:
        break;
    }
    return true;
}

int doRead(const char *path, char *buf, size_t size, off_t offset, fuse_file_info *fi)
{
    if (!stallDataIfStopped())
        return -EINTR;
    if (failsAtBadSector(static_cast<int>(fi->fh), size, offset))
        return -EIO;
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, offset);
    if (n < 0)
        return -errno;
    if (n > 0 && offset == 0 && damaged(path))
        buf[0] = static_cast<char>(buf[0] ^ 0xFF);
    return static_cast<int>(n);
}

int doWrite(const char *path, const char *buf, size_t size, off_t offset, fuse_file_info *fi)
{
    if (laterCopy(path, false)) {
        while (!g_renamed.load()) {
            if (callerKilled())
                return -EINTR;
            ::usleep(100 * 1000);
        }
    }
    if (!stallDataIfStopped())
        return -EINTR;
    return result(static_cast<int>(::pwrite(static_cast<int>(fi->fh), buf, size, offset)));
}

int doRelease(const char *, fuse_file_info *fi)
{
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int doFsync(const char *, int dataOnly, fuse_file_info *fi)
{
    if (!stallDataIfStopped())
        return -EINTR;
    const int fd = static_cast<int>(fi->fh);
    return result(dataOnly ? ::fdatasync(fd) : ::fsync(fd));
}

int doFsyncdir(const char *, int, fuse_file_info *)
{
    if (!stallIfStopped())
        return -EINTR;
    return 0;
}

int doMkdir(const char *path, mode_t mode)
{
    const int r = result(::mkdirat(g_root, relative(path).c_str(), mode));
    if (g_hangMode && r == 0 && relative(path) == hangTrigger)
        g_hanging.store(true);
    return r;
}
int doUnlink(const char *path) { return result(::unlinkat(g_root, relative(path).c_str(), 0)); }
int doRmdir(const char *path) { return result(::unlinkat(g_root, relative(path).c_str(), AT_REMOVEDIR)); }

int doRename(const char *from, const char *to, unsigned int flags)
{
    if (!stallIfStopped())
        return -EINTR;
    const int r = result(::renameat2(g_root, relative(from).c_str(), g_root, relative(to).c_str(), flags));
    const std::string source = from;
    const std::string suffix = inProgressSuffix;
    if (g_stallMode && r == 0 && source.size() > suffix.size()
        && source.compare(source.size() - suffix.size(), suffix.size(), suffix) == 0)
        g_renamed.store(true);
    return r;
}

int doLink(const char *from, const char *to)
{
    return result(::linkat(g_root, relative(from).c_str(), g_root, relative(to).c_str(), 0));
}

int doTruncate(const char *path, off_t size, fuse_file_info *fi)
{
    if (fi)
        return result(::ftruncate(static_cast<int>(fi->fh), size));
    const int fd = ::openat(g_root, relative(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    const int r = result(::ftruncate(fd, size));
    ::close(fd);
    return r;
}

int doChmod(const char *path, mode_t mode, fuse_file_info *)
{
    return result(::fchmodat(g_root, relative(path).c_str(), mode, 0));
}

int doUtimens(const char *path, const timespec times[2], fuse_file_info *fi)
{
    if (fi)
        return result(::futimens(static_cast<int>(fi->fh), times));
    return result(::utimensat(g_root, relative(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int doStatfs(const char *, struct statvfs *st) { return result(::fstatvfs(g_root, st)); }

int doAccess(const char *path, int mask) { return result(::faccessat(g_root, relative(path).c_str(), mask, 0)); }

} // namespace

int main(int argc, char **argv)
{
    const bool unreadable = argc >= 5 && std::strncmp(argv[4], unreadableMode, std::strlen(unreadableMode)) == 0;
    bool known = true;
    for (int i = 5; unreadable && i < argc; ++i) {
        if (std::strcmp(argv[i], "direct-io") == 0)
            g_unreadableDirect = true;
        else if (std::strcmp(argv[i], "once") == 0)
            g_failing = Failing::once;
        else if (std::strcmp(argv[i], "every-other") == 0)
            g_failing = Failing::everyOther;
        else if (std::strcmp(argv[i], "open-once") == 0)
            g_failing = Failing::openOnce;
        else if (std::strcmp(argv[i], "open-always") == 0)
            g_failing = Failing::openAlways;
        else
            known = false;
    }
    if (!known || (argc != 4 && !(argc == 5 && (std::strcmp(argv[4], "stall") == 0 || std::strcmp(argv[4], "hang") == 0))
                   && !unreadable)) {
        std::fprintf(stderr,
                     "usage: %s <backing folder> <mount point> <name fragment> [stall|hang|%s<offset> "
                     "[direct-io] [once|every-other|open-once|open-always]]\n",
                     argv[0], unreadableMode);
        return 2;
    }
    g_root = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_root < 0) {
        std::perror(argv[1]);
        return 1;
    }
    g_fragment = argv[3];
    g_stallMode = argc == 5 && std::strcmp(argv[4], "stall") == 0;
    g_hangMode = argc == 5 && std::strcmp(argv[4], "hang") == 0;
    if (unreadable) {
        struct stat st {};
        if (::fstatat(g_root, argv[3], &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "%s: no file %s in %s\n", argv[0], argv[3], argv[1]);
            return 1;
        }
        g_unreadableMode = true;
        g_unreadableDevice = st.st_dev;
        g_unreadableInode = st.st_ino;
        g_unreadableFrom = static_cast<off_t>(std::strtoll(argv[4] + std::strlen(unreadableMode), nullptr, 10));
    }
    std::signal(SIGUSR2, interrupted);

    fuse_operations ops{};
    ops.init = doInit;
    ops.getattr = doGetattr;
    ops.readdir = doReaddir;
    ops.open = doOpen;
    ops.create = doCreate;
    ops.read = doRead;
    ops.write = doWrite;
    ops.release = doRelease;
    ops.fsync = doFsync;
    ops.fsyncdir = doFsyncdir;
    ops.mkdir = doMkdir;
    ops.unlink = doUnlink;
    ops.rmdir = doRmdir;
    ops.rename = doRename;
    ops.link = doLink;
    ops.truncate = doTruncate;
    ops.chmod = doChmod;
    ops.utimens = doUtimens;
    ops.statfs = doStatfs;
    ops.access = doAccess;

    // Foreground, so the test that starts it owns its lifetime; default_permissions leaves access checks to the kernel.
    char program[] = "orvel_flip_fs";
    char foreground[] = "-f";
    char options[] = "-odefault_permissions,fsname=orvelflip";
    char uncached[] = "-oentry_timeout=0,negative_timeout=0,attr_timeout=0";
    char *fuseArgs[] = {program, foreground, options, argv[2], nullptr, nullptr};
    int count = 4;
    if (g_hangMode) {
        fuseArgs[3] = uncached;
        fuseArgs[4] = argv[2];
        count = 5;
    }
    return fuse_main(count, fuseArgs, &ops, nullptr);
}
