#include "scanning/ClipScanner.h"

#include "platform/DeviceWork.h"
#include "platform/Text.h"
#include "scanning/FileName.h"

#include <QDir>
#include <QFile>

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <numeric>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ClipScanner {

namespace {

QString joined(const QString &parent, const QString &name)
{
    return parent.isEmpty() ? name : parent + u'/' + name;
}

bool isAscii(const char *bytes, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

// isJunk() without lowering the case of every name: an ASCII name is junk only if it matches a junk name or
// extension letter for letter in any case. Other names take the full case mapping, where a letter outside ASCII may
// lower to an ASCII one.
bool isJunkName(const QString &name, bool ascii)
{
    if (!ascii)
        return isJunk(name);
    if (name.startsWith(u'.'))
        return true;
    for (const QString &junk : junkNames()) {
        if (junk.size() == name.size() && name.compare(junk, Qt::CaseInsensitive) == 0)
            return true;
    }
    const QStringView extension = FileName::extension(name);
    if (extension.isEmpty())
        return false;
    for (const QString &junk : junkExtensions()) {
        if (junk.size() == extension.size() && extension.compare(junk, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<QDateTime> dateOf(const statx_timestamp &stamp)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
}

// Sorts by code point after canonical composition, so the order does not depend on how a name was composed.
template<typename T, typename PathOf>
void sortByPath(QList<T> &items, PathOf pathOf)
{
    std::vector<QString> keys;
    keys.reserve(size_t(items.size()));
    for (const T &item : items)
        keys.push_back(Text::normalized(pathOf(item)));
    std::vector<qsizetype> indices(keys.size());
    std::iota(indices.begin(), indices.end(), qsizetype(0));
    std::stable_sort(indices.begin(), indices.end(), [&keys](qsizetype a, qsizetype b) {
        return Text::lessByCodePoint(keys[size_t(a)], keys[size_t(b)]);
    });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (qsizetype index : indices)
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

class Walk
{
public:
    Walk(const QString &root, const QSet<MediaCategory> &categories, const FileRules &rules)
        : m_root(QDir::cleanPath(root)), m_prefix(m_root.endsWith(u'/') ? m_root : m_root + u'/'),
          m_categories(categories), m_ignore(rules.ignorePatterns)
    {
    }

    Result run()
    {
        m_rootFd = ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_rootFd < 0)
            return {};
        // Breadth first, one folder open per lister at a time, so a deep card cannot run out of descriptors. Most of
        // a walk is the kernel answering one attribute read per file, so folders are listed by a few threads at once:
        // the caller and its helpers take folders from one queue until it is empty and nobody is listing.
        m_pending.push_back({QByteArray(), QString()});
        const int helpers = std::clamp(QThread::idealThreadCount() - 1, 0, maxHelpers);
        std::vector<Result> found(size_t(helpers) + 1);
        {
            // The helpers use this walk's members: the pool waits for them however long a device takes, as the
            // caller itself would.
            DeviceWork pool({QStringLiteral("Card listing"), std::max(helpers, 1), DeviceWork::untilEnded});
            for (int i = 1; i <= helpers; ++i)
                pool.start([this, &found, i] { listFolders(found[size_t(i)]); });
            listFolders(found[0]);
        }
        ::close(m_rootFd);
        Result result = std::move(found[0]);
        for (size_t i = 1; i < found.size(); ++i) {
            result.clips.append(std::move(found[i].clips));
            result.ignored.append(std::move(found[i].ignored));
            result.unreadable.append(std::move(found[i].unreadable));
        }
        sortByPath(result.clips, [](const Clip &clip) -> const QString & { return clip.relativePath; });
        sortByPath(result.ignored, [](const QString &path) -> const QString & { return path; });
        sortByPath(result.unreadable, [](const QString &path) -> const QString & { return path; });
        return result;
    }

private:
    struct Folder
    {
        QByteArray bytes; // relative to the root, as the file system spells it
        QString path;     // relative to the root, as shown
    };

    // A listing that fails part-way may hide footage, so even the card's own root is reported, as ".".
    static QString shownPath(const Folder &folder)
    {
        return folder.path.isEmpty() ? QStringLiteral(".") : folder.path;
    }

    static constexpr int maxHelpers = 3;

    void listFolders(Result &mine)
    {
        std::vector<Folder> inside;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_pending.empty() || m_listing == 0; });
            if (m_pending.empty())
                return; // nothing queued and nobody listing: nothing more can come
            const Folder folder = std::move(m_pending.front());
            m_pending.pop_front();
            ++m_listing;
            lock.unlock();
            inside.clear();
            list(folder, inside, mine);
            lock.lock();
            for (Folder &next : inside)
                m_pending.push_back(std::move(next));
            --m_listing;
            if (!inside.empty() || m_listing == 0)
                m_changed.notify_all();
        }
    }

    void list(const Folder &folder, std::vector<Folder> &pending, Result &result)
    {
        const int fd = folder.bytes.isEmpty()
                           ? ::dup(m_rootFd)
                           : ::openat(m_rootFd, folder.bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
        if (!dir) {
            if (fd >= 0)
                ::close(fd);
            result.unreadable.append(shownPath(folder));
            return;
        }
        for (;;) {
            errno = 0;
            const dirent *entry = ::readdir(dir);
            if (!entry) {
                if (errno != 0)
                    result.unreadable.append(shownPath(folder));
                break;
            }
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            visit(::dirfd(dir), folder, name, entry->d_type, pending, result);
        }
        ::closedir(dir);
    }

    void visit(int dirFd, const Folder &folder, const char *nameBytes, unsigned char type, std::vector<Folder> &pending,
               Result &result)
    {
        const qsizetype length = qsizetype(std::strlen(nameBytes));
        const bool ascii = isAscii(nameBytes, length);
        // An ASCII name always spells back to the same bytes; only others need the round trip to be sure.
        const QString name = ascii ? QString::fromLatin1(nameBytes, length) : QFile::decodeName(nameBytes);
        const QString path = joined(folder.path, name);
        if (!ascii && QFile::encodeName(name) != QByteArrayView(nameBytes, length)) {
            // The name cannot be spelled back to the file system, so the file could be neither copied nor checked;
            // it is shown instead of vanishing.
            result.ignored.append(path);
            result.unreadable.append(path);
            return;
        }
        if (isJunkName(name, ascii) || m_ignore.isIgnored(name)) {
            result.ignored.append(path);
            return;
        }
        // The listing already says what a folder is; its attributes are never used.
        if (type == DT_DIR) {
            pending.push_back({folder.bytes.isEmpty() ? QByteArray(nameBytes, length)
                                                      : QByteArray(folder.bytes + '/' + QByteArrayView(nameBytes, length)),
                               path});
            return;
        }
        struct statx attributes = {};
        const unsigned int wanted = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
        if (::statx(dirFd, nameBytes, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, &attributes) != 0 ||
            !(attributes.stx_mask & STATX_TYPE)) {
            result.unreadable.append(path);
            return;
        }
        if (S_ISDIR(attributes.stx_mode)) {
            pending.push_back({folder.bytes.isEmpty() ? QByteArray(nameBytes, length)
                                                      : QByteArray(folder.bytes + '/' + QByteArrayView(nameBytes, length)),
                               path});
            return;
        }
        if (!S_ISREG(attributes.stx_mode))
            return; // symbolic links, devices, sockets: never clips
        if (!m_categories.contains(MediaCategory::ofName(name)))
            return;
        Clip clip;
        clip.url = m_prefix + path;
        clip.relativePath = path;
        clip.size = (attributes.stx_mask & STATX_SIZE) ? qint64(attributes.stx_size) : 0;
        if (attributes.stx_mask & STATX_BTIME)
            clip.creationDate = dateOf(attributes.stx_btime);
        if (attributes.stx_mask & STATX_MTIME)
            clip.modificationDate = dateOf(attributes.stx_mtime);
        result.clips.append(std::move(clip));
    }

    const QString m_root;
    const QString m_prefix; // the root with one trailing "/"
    const QSet<MediaCategory> &m_categories;
    const FileRules::IgnoreMatcher m_ignore;
    int m_rootFd = -1;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Folder> m_pending; // folders found and not yet listed
    int m_listing = 0;            // folders being listed now
};

} // namespace

const QSet<QString> &junkNames()
{
    static const QSet<QString> names{
        QStringLiteral("system volume information"), QStringLiteral("$recycle.bin"), QStringLiteral("recycler"),
        QStringLiteral("recycled"), QStringLiteral("thumbs.db"), QStringLiteral("desktop.ini"),
    };
    return names;
}

const QSet<QString> &junkExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("dmg")};
    return extensions;
}

bool isJunk(const QString &name)
{
    if (name.startsWith(u'.'))
        return true;
    if (junkNames().contains(Text::lowercased(name)))
        return true;
    const QStringView extension = FileName::extension(name);
    return !extension.isEmpty() && junkExtensions().contains(Text::lowercased(extension.toString()));
}

QString relativePath(const QString &file, const QString &root)
{
    QString base = QDir::cleanPath(root);
    if (!base.endsWith(u'/'))
        base += u'/';
    const QString path = QDir::cleanPath(file);
    if (path.startsWith(base))
        return path.mid(base.size());
    return FileName::lastComponent(path).toString();
}

Result scanReport(const QString &volumePath, const QSet<MediaCategory> &categories, const FileRules &rules)
{
    return Walk(volumePath, categories, rules).run();
}

} // namespace ClipScanner
