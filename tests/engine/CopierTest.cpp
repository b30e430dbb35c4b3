/*
 * Copies real files between temporary folders and checks the digest, the error and what is left on
 * disk. Most tests call Copier::copyAndVerify and use its callbacks as fixed points in the copy:
 * the bytes callback runs while the source is being read, the after-write hook then receives the
 * partial file, and the verify callback runs before the re-read. Corruption, cancelling and
 * competing files are injected there, so these tests need no timing. The ReadBack tests drive the
 * verifying reader directly, one of them against a second thread that is still writing the file.
 */
#include "engine/Copier.h"

#include "engine/ReadBack.h"
#include "support/ReferenceDigest.h"
#include "support/TestTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// The digest expected for a file of size 0, written out so that the empty case does not depend on
// the reference digest.
const QString emptyDigest = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

// A file that cannot be opened gives the same empty array as an empty file, so equal contents
// alone do not show that a file is there.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QFileInfo::exists follows symbolic links and is false for a dangling one, so the link itself is
// asked for as well.
bool exists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// What one copy reported through its callbacks, in order.
struct Recorder
{
    // The callbacks append here through a captured this, so the recorder has to outlive the copy
    // it is handed to and stay where it is.
    QStringList events;
    Copier::BytesCallback bytes()
    {
        return [this](qint64 n) { events << QStringLiteral("bytes %1").arg(n); };
    }
    Copier::VerifyCallback verify()
    {
        return [this] { events << QStringLiteral("verify"); };
    }
    // Returning no error lets the copy go on to verification. Only the file name is recorded,
    // because the folder differs between runs.
    Copier::AfterWriteCallback afterWrite()
    {
        return [this](const QString &partial) -> std::optional<CopierError> {
            events << QStringLiteral("afterWrite ") + QFileInfo(partial).fileName();
            return std::nullopt;
        };
    }
};

// gtest builds a new fixture for each test, so files written by one test are not in the trees of
// the next.
class CopierTest : public ::testing::Test
{
protected:
    TestTree card;
    TestTree destination;
    QString target(const QString &name = QStringLiteral("A001.MOV")) const { return destination.path(name); }
};

// The sizes sit on the edges of the chunk loop: nothing, one byte, exactly one chunk, and one byte
// more, which must be reported as a second chunk of 1.
TEST_F(CopierTest, CopiesVerifiesAndReportsEachChunk)
{
    struct Case { qint64 size; QStringList bytesEvents; };
    const QString chunk = QString::number(Copier::chunkSize);
    const Case cases[] = {
        {0, {}},
        {1, {QStringLiteral("bytes 1")}},
        {Copier::chunkSize, {QStringLiteral("bytes ") + chunk}},
        {Copier::chunkSize + 1, {QStringLiteral("bytes ") + chunk, QStringLiteral("bytes 1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const QString name = QStringLiteral("C%1.MP4").arg(c.size);
        const QString source = card.writeRandom(name, c.size, quint32(c.size) + 7);
        Recorder recorder;
        const CopyResult result =
            Copier::copyAndVerify(source, target(name), recorder.bytes(), recorder.verify(), recorder.afterWrite());

        ASSERT_TRUE(result.ok()) << qPrintable(result.error->description());
        // An empty file reports no bytes, yet the hook and the verification still run. The hook
        // comes first and sees the partial name, which shows that the final name is not used
        // before the check.
        const QStringList expected = c.bytesEvents
                                     + QStringList{QStringLiteral("afterWrite ") + name + QStringLiteral(".orvel-partial"),
                                                   QStringLiteral("verify")};
        EXPECT_EQ(recorder.events, expected);
        EXPECT_EQ(result.digest, c.size == 0 ? emptyDigest : referenceDigest(source));
        // The result is compared with independent digests of both source and target, so an error
        // shared by the copier's own writing and reading would still show.
        EXPECT_EQ(result.digest, referenceDigest(target(name)));
        // SHA-256 gives 32 bytes, hence 64 hexadecimal digits.
        EXPECT_EQ(result.digest.size(), 64);
        EXPECT_EQ(result.digest, result.digest.toLower());
        EXPECT_EQ(contents(target(name)), contents(source));
        EXPECT_FALSE(exists(Copier::partialPath(target(name))));
    }
}

TEST_F(CopierTest, KeepsTheModificationTime)
{
    const QString source = card.write(QStringLiteral("A001.MOV"), "frames");
    // The 890 milliseconds matter: a copy that kept only whole seconds would come out as
    // 05:06:07.000 and fail.
    const QDateTime when = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    ASSERT_TRUE(TestTree::setModificationTime(source, when));

    ASSERT_TRUE(Copier::copyAndVerify(source, target()).ok());
    EXPECT_EQ(QFileInfo(target()).lastModified().toUTC(), when);
}

// The error kind depends on which name is taken. Something at the final name gives
// destinationExists, while something at the partial name gives couldNotCreate, with the partial
// file named in the message.
TEST_F(CopierTest, NeverTouchesWhatIsAlreadyThere)
{
    const QString source = card.write(QStringLiteral("A001.MOV"), "new");

    // An existing final file: refused before anything is created.
    destination.write(QStringLiteral("A001.MOV"), "old");
    CopyResult result = Copier::copyAndVerify(source, target());
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, CopierError::destinationExists);
    EXPECT_EQ(result.error->description(), QStringLiteral("A001.MOV already exists — not overwriting it."));
    EXPECT_EQ(contents(target()), "old");
    // The refusal must not leave a partial file, since that would block the next attempt at the
    // same name.
    EXPECT_FALSE(exists(Copier::partialPath(target())));

    // A partial file left by an earlier run: refused, and the leftover stays as it was.
    const QString leftover = destination.write(QStringLiteral("B001.MOV.orvel-partial"), "half");
    result = Copier::copyAndVerify(source, target(QStringLiteral("B001.MOV")));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, CopierError::couldNotCreate);
    EXPECT_EQ(result.error->description(),
              QStringLiteral("Couldn’t create B001.MOV.orvel-partial in the destination."));
    EXPECT_EQ(contents(leftover), "half");
    EXPECT_FALSE(exists(target(QStringLiteral("B001.MOV"))));

    // A dangling symbolic link is something at the name too.
    ASSERT_TRUE(QFile::link(destination.path(QStringLiteral("nowhere")), target(QStringLiteral("C001.MOV"))));
    // The link points at nothing, so a check that followed it would take the name for free.
    result = Copier::copyAndVerify(source, target(QStringLiteral("C001.MOV")));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, CopierError::destinationExists);
}

TEST_F(CopierTest, AFileAppearingAtTheFinalNameDuringVerificationIsNotOverwritten)
{
    const QString source = card.writeRandom(QStringLiteral("A001.MOV"), 100000);
    // The verify callback runs after the copier has found the name free and written the partial
    // file. The refusal therefore has to come from the final rename, which must not replace, and
    // the partial file must still be cleaned up.
    const CopyResult result = Copier::copyAndVerify(source, target(), {}, [&] {
        destination.write(QStringLiteral("A001.MOV"), "someone else's");
    });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, CopierError::destinationExists);
    EXPECT_EQ(contents(target()), "someone else's");
    EXPECT_FALSE(exists(Copier::partialPath(target())));
}

TEST_F(CopierTest, AMismatchedReadBackDeletesTheCopy)
{
    const QString source = card.writeRandom(QStringLiteral("A001.MOV"), 3 * 1024 * 1024);
    // The hook damages the partial file between writing and re-reading. It reports success on
    // purpose: an error from here would end the copy with that error and the checksum comparison
    // would never be reached.
    const auto flipAByte = [](const QString &partial) -> std::optional<CopierError> {
        // The file is closed when the lambda returns, which flushes the changed byte before the
        // read-back starts.
        QFile file(partial);
        if (!file.open(QIODevice::ReadWrite) || !file.seek(123456))
            return CopierError::fileFailure(partial, QStringLiteral("open"), 0);
        char byte = 0;
        file.getChar(&byte);
        // Reading the byte moved the position on by one. Without going back, the next byte would
        // be overwritten instead.
        file.seek(123456);
        // Flipping one bit changes the byte whatever its value, for example 0x41 to 0x40, and
        // leaves the file size as it was, so only the digest can tell the difference.
        file.putChar(char(byte ^ 0x01));
        return std::nullopt;
    };
    const CopyResult result = Copier::copyAndVerify(source, target(), {}, {}, flipAByte);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, CopierError::checksumMismatch);
    EXPECT_EQ(result.error->description(), QStringLiteral("Checksum mismatch for A001.MOV. The copy was deleted."));
    EXPECT_FALSE(exists(target()));
    EXPECT_FALSE(exists(Copier::partialPath(target())));
}

// Covers a failure in the hook, in opening the source and in creating the partial file. The first
// two must leave neither name behind in the destination.
TEST_F(CopierTest, FailuresAfterThePartialExistsRemoveIt)
{
    const QString source = card.write(QStringLiteral("A001.MOV"), "frames");

    // The hook's own error comes back unchanged.
    const CopierError hookError = CopierError::fileFailure(QStringLiteral("x"), QStringLiteral("inspect"), EIO);
    CopyResult result =
        Copier::copyAndVerify(source, target(), {}, {}, [&](const QString &) { return hookError; });
    // The whole error is compared, not just its kind, so wrapping or rewording the hook's error
    // would fail here. A copy without an error fails too.
    EXPECT_EQ(result.error, hookError);
    EXPECT_FALSE(exists(Copier::partialPath(target())));
    EXPECT_FALSE(exists(target()));

    // A source that cannot be opened.
    result = Copier::copyAndVerify(card.path(QStringLiteral("GONE.MOV")), target());
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, CopierError::fileOperation);
    // The message carries the file name without its folder, followed by the system's own text for
    // the error.
    EXPECT_EQ(result.error->description(), QStringLiteral("Couldn’t open GONE.MOV: No such file or directory."));
    EXPECT_FALSE(exists(Copier::partialPath(target())));

    // A destination folder that does not exist: the partial file cannot be made.
    result = Copier::copyAndVerify(source, destination.path(QStringLiteral("missing/A001.MOV")));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, CopierError::couldNotCreate);
}

// A stop request is honoured at two points: between chunks, and after the hook but before
// verification starts.
TEST_F(CopierTest, CancellingBeforeVerificationLeavesNothing)
{
    const QString source = card.writeRandom(QStringLiteral("A001.MOV"), Copier::chunkSize + 10);

    std::stop_source stop;
    int chunks = 0;
    // The source is one chunk plus 10 bytes and the stop comes with the first report. A count of 1
    // shows that the remaining 10 bytes were not reported as copied.
    CopyResult result = Copier::copyAndVerify(
        source, target(), [&](qint64) { ++chunks, stop.request_stop(); }, {}, {}, stop.get_token());
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, CopierError::cancelled);
    EXPECT_EQ(chunks, 1);
    EXPECT_FALSE(exists(Copier::partialPath(target())));
    EXPECT_FALSE(exists(target()));

    // Stopped between the flush and the verification.
    std::stop_source late;
    bool verified = false;
    // The hook requests the stop but returns no error, so the copier has to notice the token by
    // itself before it calls the verify callback.
    result = Copier::copyAndVerify(
        source, target(), {}, [&] { verified = true; },
        [&](const QString &) -> std::optional<CopierError> {
            late.request_stop();
            return std::nullopt;
        },
        late.get_token());
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, CopierError::cancelled);
    EXPECT_FALSE(verified);
    EXPECT_FALSE(exists(Copier::partialPath(target())));
    EXPECT_FALSE(exists(target()));
}

// The verify callback is the point of no return: a stop requested from inside it no longer ends
// the copy, which is finished and gets its final name.
TEST_F(CopierTest, CancellingAfterVerificationStartedStillFinishesTheCopy)
{
    const QString source = card.writeRandom(QStringLiteral("A001.MOV"), 4096);
    std::stop_source stop;
    const CopyResult result =
        Copier::copyAndVerify(source, target(), {}, [&] { stop.request_stop(); }, {}, stop.get_token());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.digest, referenceDigest(target()));
}

// The re-read must check what the device holds: when it starts, none of the copy's pages may still be cached.
TEST_F(CopierTest, TheReadBackStartsWithNothingOfTheCopyCached)
{
    // The copy goes under the working directory because the usual temporary folder may be held in
    // memory, where this test has to be skipped.
    TestTree onDisk(QDir::currentPath());
    struct statfs fileSystem;
    ASSERT_EQ(statfs(QFile::encodeName(onDisk.root()).constData(), &fileSystem), 0);
    if (fileSystem.f_type == TMPFS_MAGIC)
        GTEST_SKIP() << "a memory file system has no device to read back from";

    const qint64 size = 4 * 1024 * 1024;
    const QString source = card.writeRandom(QStringLiteral("A001.MOV"), size);
    const QString final = onDisk.path(QStringLiteral("A001.MOV"));
    // Stays at -1 if opening, mapping or mincore fails, so a measurement that never took place
    // cannot pass for zero cached pages.
    long resident = -1;
    // Runs as the verify callback, while the copy still has its partial name. Mapping the file and
    // asking mincore does not read its pages, so the measurement does not disturb what it
    // measures.
    const auto countResidentPages = [&] {
        const int fd = ::open(QFile::encodeName(Copier::partialPath(final)).constData(), O_RDONLY);
        void *map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        // Rounded up so that a part page at the end gets an entry: 4 MiB in pages of 4096 bytes
        // needs 1024.
        std::vector<unsigned char> pages(size_t((size + pageSize - 1) / pageSize));
        // mincore fills in one byte per page, and only the lowest bit says whether the page is in
        // memory.
        if (map != MAP_FAILED && ::mincore(map, size_t(size), pages.data()) == 0)
            resident = long(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; }));
        ::munmap(map, size_t(size));
        ::close(fd);
    };
    ASSERT_TRUE(Copier::copyAndVerify(source, final, {}, countResidentPages).ok());
    EXPECT_EQ(resident, 0);
}

TEST(CopierDigest, HashesWholeFilesInAnyChunkSize)
{
    TestTree tree;
    // 100003 bytes end in a short read for the small chunks: 3 bytes are left over with chunks of
    // 1000, and 1699 with chunks of 4096.
    const QString path = tree.writeRandom(QStringLiteral("f"), 100003);
    for (const qint64 chunk : {qint64(1000), qint64(4096), Copier::chunkSize}) {
        for (const bool bypass : {false, true}) {
            const CopyResult result = Copier::sha256(path, chunk, bypass);
            ASSERT_TRUE(result.ok());
            EXPECT_EQ(result.digest, referenceDigest(path));
        }
    }
    const CopyResult missing = Copier::sha256(tree.path(QStringLiteral("none")), 4096, true);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->kind, CopierError::fileOperation);
    // The length is given because the first byte is zero and would otherwise end the string.
    // Values below 0x10 must keep their leading zero, so 0x0f becomes 0f.
    EXPECT_EQ(Copier::hexString(QByteArrayView("\x00\x0f\xa0\xff", 4)), QStringLiteral("000fa0ff"));
}

} // namespace

namespace {

// A source that changes while it is copied is not passed off as verified.
TEST_F(CopierTest, ASourceThatChangesDuringItsCopyFails)
{
    // The change returns void because ASSERT_TRUE can only be used in functions that do.
    struct Case { const char *name; std::function<void(const QString &)> change; };
    const Case cases[] = {
        {"grows", [](const QString &source) {
             QFile file(source);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more frames");
         }},
        {"shrinks", [](const QString &source) { ASSERT_TRUE(QFile::resize(source, 1000)); }},
        {"is rewritten in place", [](const QString &source) {
             // Only the modification time changes here. The size and bytes stay the same, so
             // comparing digests or sizes would not reveal it.
             ASSERT_TRUE(TestTree::setModificationTime(source, QDateTime(QDate(2030, 1, 2), QTime(3, 4), Qt::UTC)));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Longer than one chunk, so 5000 bytes are still unread when the first report triggers the
        // change.
        const QString source = card.writeRandom(QStringLiteral("A001.MOV"), Copier::chunkSize + 5000, 9);
        bool changed = false;
        const CopyResult result = Copier::copyAndVerify(source, target(), [&](qint64) {
            // exchange returns the old value, so the source is changed at the first chunk only,
            // however many reports follow.
            if (!std::exchange(changed, true))
                c.change(source);
        });
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->kind, CopierError::sourceChanged);
        EXPECT_EQ(result.error->description(), QStringLiteral("A001.MOV changed while it was being copied."));
        EXPECT_FALSE(exists(Copier::partialPath(target())));
        EXPECT_FALSE(exists(target()));
    }
}

// A folder on a memory file system, where direct I/O is refused, or nothing when there is none.
std::unique_ptr<TestTree> memoryFolder()
{
    struct statfs fileSystem;
    // The path alone is not enough: /dev/shm can be missing or be an ordinary folder. The caller
    // then tests the disk folder only.
    if (::statfs("/dev/shm", &fileSystem) != 0 || fileSystem.f_type != TMPFS_MAGIC)
        return nullptr;
    return std::make_unique<TestTree>(QStringLiteral("/dev/shm"));
}

// Reports the full size as readable and complete whatever is asked, so a read-back of a finished
// file never has to wait.
ReadBack::Progress whole(qint64 size)
{
    return [size](qint64, bool) { return std::optional(ReadBack::Readable{size, true}); };
}

TEST(CopierReadBack, DigestsWholeFilesOnADiskAndWhereDirectReadsAreRefused)
{
    const qint64 block = Copier::blockSize;
    std::vector<std::unique_ptr<TestTree>> folders;
    folders.push_back(std::make_unique<TestTree>(QDir::currentPath()));
    if (auto memory = memoryFolder())
        folders.push_back(std::move(memory));
    // One reader serves the whole run of files, so anything left over from one digest would show
    // up in the next.
    ReadBack readBack(block, Copier::readsInFlight);
    for (const std::unique_ptr<TestTree> &folder : folders) {
        // The sizes lie on both sides of 4096 bytes and of one block, where a direct read has to
        // cope with an unaligned end. The last one needs several blocks and leaves a tail of 17
        // bytes.
        for (const qint64 size : {qint64(0), qint64(1), qint64(4095), qint64(4096), block - 1, block, block + 1,
                                  3 * block + 17}) {
            SCOPED_TRACE(folder->root().toStdString() + " " + std::to_string(size));
            const QString path = folder->writeRandom(QStringLiteral("f%1").arg(size), size, quint32(size));
            const CopyResult result = readBack.digest(AT_FDCWD, QFile::encodeName(path), QStringLiteral("f"), whole(size));
            ASSERT_TRUE(result.ok()) << qPrintable(result.error->description());
            EXPECT_EQ(result.digest, size == 0 ? emptyDigest : referenceDigest(path));
        }
    }
    // The third argument is the name used in messages: the error speaks of f, not of the path that
    // was opened.
    const CopyResult missing = readBack.digest(AT_FDCWD, "/nonexistent/f", QStringLiteral("f"), whole(1));
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->description(), QStringLiteral("Couldn’t open f: No such file or directory."));
}

// The read-back follows a copy still being written: each range is read once the writer says it is on the device,
// and the copy given up ends the read-back.
TEST(CopierReadBack, FollowsAWriterRangeByRangeAndStopsWhenTheCopyIsGivenUp)
{
    TestTree folder(QDir::currentPath());
    const qint64 block = Copier::blockSize;
    const QString path = folder.path(QStringLiteral("copy"));
    // The expected bytes are kept in memory so that the writer thread can hand them out in two
    // parts: two blocks first, then three blocks and the 99-byte tail.
    const QByteArray bytes = [&] {
        const QString source = folder.writeRandom(QStringLiteral("source"), 5 * block + 99, 5);
        QFile file(source);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // A source that could not be read would give an empty array, and the writer would then read
    // past its end.
    ASSERT_EQ(qint64(bytes.size()), 5 * block + 99);

    for (const bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp);
        // The first round leaves its file behind, and O_EXCL below refuses a name that is taken.
        QFile::remove(path);
        // Guards readable, abandoned, readBackEnded and askedBeyond. Both threads wait on the one
        // condition variable, so changes are announced with notify_all and each wait checks its
        // own condition again.
        std::mutex mutex;
        std::condition_variable changed;
        ReadBack::Readable readable;
        bool abandoned = false;
        bool readBackEnded = false;
        qint64 askedBeyond = -1; // how far the read-back wanted to go before the rest was written
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        // Two blocks are written and announced; the rest follows only once the read-back has asked for more.
        std::jthread writer([&] {
            // Called only after fsync, because the reader may go to the device for a range as soon
            // as it has been announced.
            const auto announce = [&](qint64 end, bool complete) {
                const std::lock_guard lock(mutex);
                readable = ReadBack::Readable{end, complete};
                changed.notify_all();
            };
            ASSERT_EQ(::write(fd, bytes.constData(), size_t(2 * block)), 2 * block);
            ::fsync(fd);
            announce(2 * block, false);
            {
                std::unique_lock lock(mutex);
                // Waiting for readBackEnded as well keeps the writer from hanging when the
                // read-back fails before it asks for more.
                changed.wait(lock, [&] { return askedBeyond >= 2 * block || readBackEnded; });
                abandoned = givenUp;
                changed.notify_all();
            }
            if (!givenUp) {
                ASSERT_EQ(::write(fd, bytes.constData() + 2 * block, size_t(bytes.size() - 2 * block)),
                          bytes.size() - 2 * block);
                ::fsync(fd);
                announce(bytes.size(), true);
            }
            ::close(fd);
        });
        ReadBack readBack(block, Copier::readsInFlight);
        const CopyResult result = readBack.digest(
            AT_FDCWD, QFile::encodeName(path), QStringLiteral("copy"),
            [&](qint64 beyond, bool wait) -> std::optional<ReadBack::Readable> {
                std::unique_lock lock(mutex);
                // A call that does not want to wait gets the present state at once. Only waiting
                // calls are recorded, since they show that the reader has run out of announced
                // data.
                if (wait) {
                    askedBeyond = std::max(askedBeyond, beyond);
                    changed.notify_all();
                    // With two blocks announced, a request beyond 2 * block sleeps here until the
                    // rest is written or the copy is given up.
                    changed.wait(lock, [&] { return abandoned || readable.complete || readable.end > beyond; });
                }
                // No value tells the read-back that the copy is given up, and it has to end as
                // cancelled.
                if (abandoned)
                    return std::nullopt;
                return readable;
            });
        {
            const std::lock_guard lock(mutex);
            readBackEnded = true;
            changed.notify_all();
        }
        // After the join no other thread touches askedBeyond, so it can be read below without the
        // lock, and the file is closed before its reference digest is taken.
        writer.join();
        EXPECT_GE(askedBeyond, 2 * block) << "the read-back took the first blocks before the rest was written";
        if (givenUp) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->kind, CopierError::cancelled);
        } else {
            ASSERT_TRUE(result.ok()) << qPrintable(result.error->description());
            EXPECT_EQ(result.digest, referenceDigest(path));
        }
    }
}

} // namespace
