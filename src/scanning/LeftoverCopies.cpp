#include "scanning/LeftoverCopies.h"

#include "platform/AtomicFile.h"
#include "platform/Sha256.h"
#include "scanning/CopyLook.h"
#include "scanning/CopyPlaces.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<struct stat> statOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

// A regular file of the entry's size whose bytes have the entry's digest.
bool holdsTheCopy(const QString &path, const LedgerEntry &entry)
{
    const auto status = statOf(path);
    if (!status || !S_ISREG(status->st_mode) || status->st_size != entry.size)
        return false;
    const Expected<QString> digest = Sha256::ofFile(path);
    return digest && *digest == entry.sha256;
}

bool isEmptyFile(const QString &path)
{
    const auto status = statOf(path);
    return status && S_ISREG(status->st_mode) && status->st_size == 0;
}

void flushFolderOf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

CopyJournal::Recovery LeftoverCopies::putRight(const QList<CopyJournal::Leftover> &leftovers, QSet<QString> recorded,
                                               const std::function<void(const LedgerEntry &)> &record)
{
    CopyJournal::Recovery recovery;
    const auto removeFile = [&recovery](const QString &path) {
        if (::unlink(QFile::encodeName(path).constData()) == 0)
            recovery.removed.append(path);
        else
            recovery.failures.append(QStringLiteral("Couldn’t remove ") + path + QStringLiteral(": ") +
                                     QString::fromLocal8Bit(std::strerror(errno)) + u'.');
    };
    // The copy is at its final name by now: what it looks like there is recorded with it, as a run records it. The
    // mounts are read once, and only when a copy is found.
    std::optional<CopyPlaces> places;
    const auto recordFound = [&record, &recovery, &recorded, &places](const LedgerEntry &found) {
        if (!places)
            places = CopyPlaces::current();
        const LedgerEntry entry = withPlace(withCopyTime(found, CopyLook::at(found.destinationPath)), *places);
        record(entry);
        recorded.insert(entry.id());
        recovery.recorded.append(entry);
    };

    for (const CopyJournal::Leftover &leftover : leftovers) {
        const bool partialThere = statOf(leftover.partialPath).has_value();
        if (!leftover.intent) {
            // Killed while the copy was written: the partial file is ours and half made.
            if (partialThere)
                removeFile(leftover.partialPath);
            continue;
        }
        const LedgerEntry &entry = *leftover.intent;
        const QString &finalPath = entry.destinationPath;
        if (recorded.contains(entry.id()) || holdsTheCopy(finalPath, entry)) {
            // The copy took its final name; at most the ledger had not saved it, or a partial name was left
            // beside it by the link fallback.
            if (!recorded.contains(entry.id()))
                recordFound(entry);
            if (partialThere)
                removeFile(leftover.partialPath);
            continue;
        }
        if (!partialThere)
            continue; // neither the copy nor its partial file: nothing of ours is there
        if (holdsTheCopy(leftover.partialPath, entry)) {
            // Verified, then killed before or during the rename. An empty file at the final name while the partial
            // file is still there is the claim the exclusive-rename fallback makes: ours to remove.
            if (entry.size > 0 && isEmptyFile(finalPath))
                removeFile(finalPath);
            if (AtomicFile::moveWithoutReplacing(leftover.partialPath, finalPath)) {
                flushFolderOf(finalPath);
                recordFound(entry);
                continue;
            }
        }
        removeFile(leftover.partialPath);
    }
    return recovery;
}
