#pragma once

#include "engine/CopierError.h"
#include "engine/CopyResult.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

#include <sys/stat.h>

// Moves one file from a card to its final place and proves the copy good before it takes its final name: the bytes
// go into "<final name>.orvel-partial", hashed as they are written, are forced onto the device, read back from the
// device and hashed again, and only matching digests let the partial file be renamed. Nothing is ever overwritten,
// and every failure after the partial file exists removes it again.
namespace Copier {

// The copy moves this much at a time and reports each chunk; the offload reports its progress in the same steps.
inline constexpr qint64 chunkSize = 8 * 1024 * 1024;
// The verifying re-read moves this much at a time, with this many reads in flight; the offload's copy moves blocks of
// the same size. Smaller than a chunk, so that the offload's stages together hold little memory.
inline constexpr qint64 blockSize = 4 * 1024 * 1024;
inline constexpr int readsInFlight = 2;

// Called after each chunk has been written, with its length in bytes; never for an empty source.
using BytesCallback = std::function<void(qint64 bytes)>;
// Called once, just before the re-read starts; from then on the copy runs to its end whatever the stop token says.
using VerifyCallback = std::function<void()>;
// Called once with the partial file's path after the flush; an error it returns fails the copy.
using AfterWriteCallback = std::function<std::optional<CopierError>(const QString &partialPath)>;

// Copies `source` to `destination`, which must not exist yet, and returns the SHA-256 digest text of the bytes
// copied (which is also the digest of the verified copy). Runs on the caller's thread; each callback is run to its
// end before the copy goes on. A stop request is looked at before each chunk and once before the verification.
CopyResult copyAndVerify(const QString &source, const QString &destination, const BytesCallback &onBytes = {},
                     const VerifyCallback &onVerify = {}, const AfterWriteCallback &afterWrite = {},
                     std::stop_token stop = {});

// The digest text of the whole file, read `chunkSize` bytes at a time; with `bypassCache` the bytes come from the
// storage device and not from pages the system still holds.
CopyResult sha256(const QString &path, qint64 chunkSize, bool bypassCache);

// A SHA-256 digest as 64 lower-case hexadecimal digits: the form the ledger stores.
QString hexString(QByteArrayView digest);

// The path under which a copy to `finalPath` is written until it is verified: the whole final name plus the suffix.
QString partialPath(const QString &finalPath);

// The steps of a copy, shared with the offload, which runs them side by side for a whole plan.

// Fills `buffer` up to `size` bytes unless the file ends first: some file systems (FUSE among them) hand out less
// than asked before the end. Returns the count, or -1 with errno set.
qint64 readUpTo(int fd, char *buffer, qint64 size);
// False with errno set when not every byte could be written.
bool writeAll(int fd, const char *buffer, qint64 size);
// The `sourceChanged` error when the source's size or modification time differs between `before` (taken when its
// copy began) and `after` (when the copy read its end), or when the bytes read are not what it holds or, when given,
// what the plan expected.
std::optional<CopierError> sourceChanged(const struct stat &before, const struct stat &after, qint64 bytesRead,
                                         std::optional<qint64> plannedSize, const QString &sourceName);
// Gives the copy open as `partial` the source's access and modification times.
void keepTimes(int partial, const struct stat &source);
// Forces the folder open as `folder` onto the device, so that the names in it are durable; `shownName` names it in
// the error. A file system that cannot flush folders at all is no error.
std::optional<CopierError> flushFolderAt(int folder, const QString &shownName);
// Gives the verified copy "<finalPath>.orvel-partial" its final name without ever replacing anything there.
std::optional<CopierError> moveIntoPlace(const QString &finalPath);

} // namespace Copier
