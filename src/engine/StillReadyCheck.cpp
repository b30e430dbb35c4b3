#include "engine/StillReadyCheck.h"

#include "engine/CopyDrive.h"
#include "engine/CopyVerdict.h"
#include "engine/FormatReadiness.h"
#include "scanning/ClipScanner.h"
#include "scanning/MediaCategory.h"

#include "platform/DeviceWork.h"
#include "platform/MountPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <sys/stat.h>

StillReadyCheck StillReadyCheck::atConfirmation(const CardVolume &card, const FileRules &rules,
                                                const QHash<QString, LedgerEntry> &entries,
                                                const CardInventory &inventory, const ShortClipSkip &skip)
{
    StillReadyCheck check;
    check.volumePath = card.url;
    check.volumeIdentity = card.volumeIdentity();
    check.cardName = card.name;
    check.rules = rules;
    check.entries = entries;
    check.discarding = discardedKeys(inventory, skip, check.volumeIdentity);
    return check;
}

QSet<QString> StillReadyCheck::discardedKeys(const CardInventory &inventory, const ShortClipSkip &skip,
                                             const QString &volumeIdentity)
{
    QSet<QString> keys;
    for (const Clip &clip : inventory.newClips)
        if (skip.ids.contains(clip.id()))
            keys.insert(clip.ledgerKey(volumeIdentity));
    return keys;
}

CardInventory StillReadyCheck::freshInventory(const QString &volumePath, const QString &volumeIdentity,
                                              const FileRules &rules, const QHash<QString, LedgerEntry> &entries,
                                              const CopyLook::Reader &look, const CopyPlaces *places)
{
    const QList<MediaCategory> &all = MediaCategory::allCases();
    const ClipScanner::Result scan =
        ClipScanner::scanReport(volumePath, QSet<MediaCategory>(all.begin(), all.end()), rules);
    CardInventory inventory = CardInventory::classify(scan.clips, volumeIdentity, entries, look, places);
    inventory.ignored = scan.ignored;
    inventory.unreadable = scan.unreadable;
    return inventory;
}

QList<StillReadyCheck::CopyPair> StillReadyCheck::copyPairs(const CardInventory &inventory,
                                                             const QString &volumeIdentity,
                                                             const QHash<QString, LedgerEntry> &entries,
                                                             const CopyPlaces &places)
{
    QList<CopyPair> found;
    found.reserve(inventory.offloaded.size());
    for (const Clip &clip : inventory.offloaded) {
        const QString key = clip.ledgerKey(volumeIdentity);
        const auto entry = entries.constFind(key);
        if (entry != entries.constEnd())
            found.append({clip.relativePath, key, clip.url, places.whereNow(*entry), clip.size});
    }
    return found;
}

namespace {

// The card where the check found it: its folder with links resolved; when a file system is mounted right there (a
// card, not a folder standing for one), that file system's device, which no copy may be on; and its place, the whole
// file system for a card, which no copy may be on however it is reached.
CopyVerdict::Card cardAt(const QString &volumePath, const CopyPlaces &places)
{
    CopyVerdict::Card card{QFileInfo(volumePath).canonicalFilePath(), std::nullopt, std::nullopt, std::nullopt};
    if (card.root.isEmpty())
        card.root = QDir::cleanPath(volumePath);
    const std::optional<CopyPlaces::Holder> holder = places.holderOf(card.root);
    struct stat status;
    if (::stat(QFile::encodeName(card.root).constData(), &status) == 0)
        card.folderDevice = quint64(status.st_dev);
    if (holder && holder->mountPoint == card.root) {
        card.place = CopyPlaces::Place{holder->fileSystem, QStringLiteral("/")};
        card.device = card.folderDevice;
    } else {
        card.place = places.placeOfResolved(card.root);
    }
    return card;
}

// A copy's drive as one text, to tell the copies of one drive from those of another.
QString driveKey(const std::optional<CopyDrive> &drive)
{
    return drive ? drive->holder().fileSystem + QChar(0) + drive->holder().mountPoint : QString();
}

// What a caller and the thread that reads for it share (the check's, or the look again's): the reading thread may
// outlive the caller on a device that hangs, and then hold this alone.
template<typename Answer>
struct Reading
{
    std::mutex lock;
    std::condition_variable answered;
    std::optional<Answer> result;
    std::function<void(qint64, qint64)> progress; // the caller's; told only until the caller has its answer
    qint64 heard = 0;                              // files compared or looked at, the scan done: what tells a device
                                                   // answers
    int readingCopies = 0;                         // reads of the destination under way
    bool answeredCaller = false;
    std::stop_source ended;                        // asks the reading thread to stop

    // A read of the destination under way, or done: a read done is heard.
    void onDestination(bool begins)
    {
        const std::lock_guard guard(lock);
        readingCopies += begins ? 1 : -1;
        if (!begins) {
            ++heard;
            answered.notify_all();
        }
    }
    void answer(Answer found)
    {
        const std::lock_guard guard(lock);
        result = std::move(found);
        answered.notify_all();
    }
};

// How the wait for a reading thread ended for its caller.
template<typename Answer>
struct Awaited
{
    std::optional<Answer> answer; // none when it was stopped, or went quiet
    bool stopped = false;
    bool readingCopies = false;   // went quiet while the destination was read
};

// Waits for the reading thread's answer for as long as it is heard from within `quietLimit`, and no longer than a
// stop: a device that hangs never holds the caller.
template<typename Answer>
Awaited<Answer> awaitAnswer(const std::shared_ptr<Reading<Answer>> &reading, const std::stop_token &stop,
                            std::chrono::milliseconds quietLimit)
{
    // A stop wakes the wait at once.
    const std::stop_callback woken(stop, [&reading] {
        const std::lock_guard lock(reading->lock);
        reading->answered.notify_all();
    });
    std::unique_lock lock(reading->lock);
    for (qint64 heard = -1; !reading->result && !stop.stop_requested() && heard != reading->heard;) {
        heard = reading->heard;
        reading->answered.wait_for(lock, quietLimit, [&] {
            return reading->result || stop.stop_requested() || heard != reading->heard;
        });
    }
    reading->answeredCaller = true;
    Awaited<Answer> awaited;
    if (reading->result)
        awaited.answer = std::move(*reading->result);
    else
        awaited.stopped = stop.stop_requested();
    awaited.readingCopies = reading->readingCopies > 0;
    return awaited;
}

} // namespace

StillReadyCheck::Result StillReadyCheck::run() const
{
    const auto reading = std::make_shared<Reading<Result>>();
    reading->progress = progress;
    // The check reads through a copy of itself that holds nothing of the caller: a reading thread that a hung device
    // holds past run() finds everything it uses here, and tells nothing once run() has answered.
    StillReadyCheck reader = *this;
    reader.foundWanting = nullptr;
    reader.stop = reading->ended.get_token();
    reader.progress = [reading](qint64 compared, qint64 total) {
        const std::lock_guard lock(reading->lock);
        ++reading->heard;
        if (!reading->answeredCaller && compared > 0 && reading->progress)
            reading->progress(compared, total);
        reading->answered.notify_all();
    };
    // A look at a copy done is heard as the scan going on.
    reader.sample = [inner = sample, reading, card = volumePath](const QString &path,
                                                                 const BlockSample::Spans &spans) {
        const bool copy = !MountPaths::isBeneath(path, card);
        if (copy)
            reading->onDestination(true);
        SampleRead read = inner(path, spans);
        if (copy)
            reading->onDestination(false);
        return read;
    };
    reader.look = [inner = look, reading](const QString &path) {
        reading->onDestination(true);
        std::optional<CopyLook> found = inner(path);
        reading->onDestination(false);
        return found;
    };

    DeviceWork pool({QStringLiteral("format check"), 1, 0});
    pool.start([reading, reader = std::move(reader)] { reading->answer(reader.compare()); });
    Awaited<Result> awaited = awaitAnswer(reading, stop, quietLimit);
    const bool answered = awaited.answer.has_value();
    Result result;
    if (answered)
        result = std::move(*awaited.answer);
    else if (awaited.stopped) {
        result.stopped = true;
        result.refusal = QStringLiteral("Orvel stopped comparing, so %1 wasn’t formatted.").arg(cardName);
    } else
        // Left to a device that answers nothing: the one a read waits on now.
        result.refusal = CopyVerdict::refusal(awaited.readingCopies ? CopyVerdict::driveGone : CopyVerdict::cardGone,
                                              {}, cardName);
    reading->ended.request_stop();
    // A copy found wanting is no copy of its file from now on, whatever stopped the erase.
    if (foundWanting)
        for (const LedgerEntry &copy : std::as_const(result.wanting))
            foundWanting(copy);
    // A reading thread that answered is ending; one that did not is left behind on its thread, with what it reads.
    (void)pool.finish(QDeadlineTimer(answered ? 60000 : 0));
    return result;
}

StillReadyCheck::Result StillReadyCheck::compare() const
{
    // One reading of the mounts serves both looks, so a file's copy is compared where its presence was judged: on its
    // drive wherever that is mounted now.
    const CopyPlaces places = readPlaces();
    const CardInventory inventory = freshInventory(volumePath, volumeIdentity, rules, entries, look, &places);
    Result result;
    result.refusal = FormatReadiness::notReadyReason(inventory, volumeIdentity, discarding, cardName);
    if (result.refusal)
        return result;
    const QList<CopyPair> pairs = copyPairs(inventory, volumeIdentity, entries, places);
    if (progress)
        progress(0, pairs.size());
    const CopyVerdict::Card card = cardAt(volumePath, places);
    // The drive of each copy's folder as the check begins, to tell a copy that cannot be read, or that is reached
    // elsewhere than where its drive was, from a drive that went away; a folder that does not resolve has no drive
    // known to answer.
    QHash<QString, std::optional<CopyDrive>> drives;
    for (const CopyPair &pair : pairs) {
        const QString folder = QFileInfo(pair.copyPath).path();
        if (!drives.contains(folder))
            drives.insert(folder, CopyDrive::of(pair.copyPath, places));
    }

    // A few files at a time, so that a drive or card that answers several reads at once is kept busy; each thread
    // draws a file's blocks, reads them from the file and then from its copy. A file found wanting does not end the
    // comparing: every copy found wrong is told, so none of them passes for a copy afterwards. A drive that went away
    // ends it: every copy on it would fail to read, and none of them says anything.
    std::vector<CopyVerdict::Kind> verdicts(size_t(pairs.size()), CopyVerdict::unread);
    std::vector<std::optional<ComparedFile>> stamps(size_t(pairs.size()));
    std::atomic<qsizetype> next = 0;
    std::atomic<bool> ended = false;
    std::mutex told;
    qint64 compared = 0;
    const auto compareFiles = [&] {
        for (qsizetype i = next++; i < pairs.size() && !ended; i = next++) {
            if (stop.stop_requested()) {
                ended = true;
                return;
            }
            const CopyPair &file = pairs.at(i);
            const BlockSample::Spans spans = BlockSample::spans(file.size, draw);
            const SampleRead original = sample(file.cardPath, spans);
            const SampleRead copy = original.bytes ? sample(file.copyPath, spans) : SampleRead();
            const QString recordedFileSystem = entries.value(file.ledgerKey).copyFileSystem;
            CopyVerdict::Kind verdict = CopyVerdict::judge(original, copy, card, recordedFileSystem, places);
            // A copy that could not be read, that is found elsewhere than its drive, or that changed while read, says
            // so only while its drive is where it was: a copy opened on a drive unmounted meanwhile reads as a path on
            // the drive below.
            if (verdict == CopyVerdict::copyUnreadable || verdict == CopyVerdict::copyOffItsDrive
                || verdict == CopyVerdict::copyOnCard || verdict == CopyVerdict::changedWhileRead) {
                const std::optional<CopyDrive> &drive = drives.value(QFileInfo(file.copyPath).path());
                if (!drive || !drive->answers(file.copyPath, readPlaces())) {
                    verdict = CopyVerdict::driveGone;
                    ended = true;
                }
            }
            verdicts[size_t(i)] = verdict;
            if (verdict == CopyVerdict::same)
                stamps[size_t(i)] =
                    ComparedFile{file, *original.stamp, *copy.stamp, drives.value(QFileInfo(file.copyPath).path())};
            const std::lock_guard lock(told);
            ++compared;
            if (progress)
                progress(compared, pairs.size());
        }
    };
    {
        // The comparing threads use this call's locals: the pool waits for them however long a device takes, as
        // this thread itself would (run() does not).
        const int threads = int(std::min<qsizetype>(pairs.size(), comparingThreads)) - 1;
        DeviceWork pool({QStringLiteral("format check files"), std::max(threads, 1), DeviceWork::untilEnded});
        for (int i = 0; i < threads; ++i)
            pool.start(compareFiles);
        compareFiles();
    }
    // A copy that could not be read says something of itself only where another copy on its drive read in this
    // check; where none did, the drive failed as a whole (a pulled drive whose helper still lists its folders).
    QSet<QString> drivesRead;
    for (qsizetype i = 0; i < pairs.size(); ++i)
        if (verdicts[size_t(i)] == CopyVerdict::same || verdicts[size_t(i)] == CopyVerdict::different)
            drivesRead.insert(driveKey(drives.value(QFileInfo(pairs.at(i).copyPath).path())));
    bool driveGone = false;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        CopyVerdict::Kind &verdict = verdicts[size_t(i)];
        if (verdict == CopyVerdict::copyUnreadable
            && !drivesRead.contains(driveKey(drives.value(QFileInfo(pairs.at(i).copyPath).path()))))
            verdict = CopyVerdict::driveGone;
        driveGone = driveGone || verdict == CopyVerdict::driveGone;
    }
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        switch (verdicts[size_t(i)]) {
        case CopyVerdict::different: result.mismatched.append(pairs.at(i)); break;
        case CopyVerdict::copyIsCardFile:
        case CopyVerdict::copyOnCard:
        case CopyVerdict::copyOffItsDrive: result.misplaced.append(pairs.at(i)); break;
        case CopyVerdict::driveGone:
        case CopyVerdict::cardGone:
        case CopyVerdict::cardUnreadable:
        case CopyVerdict::copyUnreadable:
        case CopyVerdict::changedWhileRead: result.unreadable.append(pairs.at(i)); break;
        case CopyVerdict::same: {
            result.confirmed.append(pairs.at(i));
            result.compared.append(*stamps[size_t(i)]);
            // An entry without a time is never placed by size alone (see notePlace); its bytes compared are more.
            const LedgerEntry entry = entries.value(pairs.at(i).ledgerKey);
            if (!entry.hasPlace())
                if (const LedgerEntry placed = withPlace(entry, places); placed.hasPlace() && !onItsCard(placed))
                    result.placed.append(placed);
            break;
        }
        case CopyVerdict::unread: break;
        }
    }
    // A drive gone or failing as a whole is what the user has to see to first, and it says nothing of any copy: the
    // check ended on it. Otherwise the first file of the card found wanting names the refusal.
    if (driveGone) {
        result.refusal = CopyVerdict::refusal(CopyVerdict::driveGone, {}, cardName);
        return result;
    }
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (const CopyVerdict::Kind verdict = verdicts[size_t(i)]; CopyVerdict::marksWanting(verdict)) {
            LedgerEntry wanting = entries.value(pairs.at(i).ledgerKey);
            wanting.wantingBecause = verdict == CopyVerdict::different        ? LedgerEntry::Wanting::different
                                     : verdict == CopyVerdict::copyUnreadable ? LedgerEntry::Wanting::unreadable
                                     : verdict == CopyVerdict::copyOffItsDrive ? LedgerEntry::Wanting::unsaid
                                                                               : LedgerEntry::Wanting::onCard;
            result.wanting.append(wanting);
        }
    }
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        result.refusal = CopyVerdict::refusal(verdicts[size_t(i)], pairs.at(i).relativePath, cardName);
        if (result.refusal)
            return result;
    }
    if (compared < pairs.size())
        result.refusal = QStringLiteral("Orvel stopped comparing, so %1 wasn’t formatted.").arg(cardName);
    return result;
}

std::optional<QString> StillReadyCheck::lookAgain(const Result &checked) const
{
    // Looked at as the copies were compared: on a thread of its own, followed only as long as the destination
    // answers, and no longer than a stop. A look hanging on a drive is left behind, and nothing is marked.
    const auto reading = std::make_shared<Reading<std::optional<QString>>>();
    DeviceWork pool({QStringLiteral("format look again"), 1, 0});
    pool.start([reading, files = checked.compared, cardName = cardName, look = lookAgainAt,
                ended = reading->ended.get_token()] {
        std::optional<QString> why;
        for (const ComparedFile &file : files) {
            if (ended.stop_requested())
                break;
            reading->onDestination(true);
            why = look(file, cardName);
            reading->onDestination(false);
            if (why)
                break;
        }
        reading->answer(std::move(why));
    });
    Awaited<std::optional<QString>> awaited = awaitAnswer(reading, stop, quietLimit);
    reading->ended.request_stop();
    (void)pool.finish(QDeadlineTimer(awaited.answer ? 60000 : 0));
    if (awaited.answer)
        return *awaited.answer;
    if (awaited.stopped)
        return QStringLiteral("%1 wasn’t formatted.").arg(cardName);
    return CopyVerdict::refusal(CopyVerdict::driveGone, {}, cardName);
}
