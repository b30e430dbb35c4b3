#include "engine/Offloader.h"

#include "engine/Copier.h"
#include "engine/OffloadPlanner.h"
#include "scanning/FileName.h"

#include <QDateTime>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace Offloader {

namespace {

QString folderOf(const OffloadJob &job, const PlannedFile &file)
{
    if (file.folder.isEmpty())
        return job.destination;
    return job.destination + u'/' + file.folder;
}

// Folders with their parents; an existing folder is no error.
std::optional<CopierError> makeFolder(const QString &folder, const QString &shownName)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error)
        return CopierError::fileFailure(shownName, QStringLiteral("create the folder"), error.value());
    return std::nullopt;
}

LedgerEntry entryFor(const OffloadJob &job, const PlannedFile &file, const QString &finalPath, const QString &digest)
{
    LedgerEntry entry;
    entry.sourceKey = file.clip.ledgerKey(job.card.volumeIdentity());
    entry.cardName = job.card.name;
    entry.sourceRelativePath = file.clip.relativePath;
    entry.destinationPath = finalPath;
    entry.size = file.clip.size;
    entry.sha256 = digest;
    entry.offloadedAt = QDateTime::currentDateTimeUtc();
    return entry;
}

} // namespace

OffloadSummary run(const OffloadJob &job, const ProgressCallback &progress, const RecordCallback &record,
                   std::stop_token stop)
{
    OffloadSummary summary;
    summary.skipped = job.alreadyOffloaded;

    OffloadProgress current;
    current.filesTotal = job.plan.size();
    for (const PlannedFile &file : job.plan)
        current.bytesTotal += file.clip.size;

    const auto publish = [&progress](const OffloadProgress &snapshot) {
        if (progress)
            progress(snapshot);
    };

    for (const PlannedFile &file : job.plan) {
        if (stop.stop_requested()) {
            summary.cancelled = true;
            return summary;
        }
        const qint64 startBytes = current.bytesDone;
        current.currentFile = FileName::lastComponent(file.clip.url).toString();
        current.currentID = file.clip.relativePath;
        current.currentFileBytes = 0;
        current.isVerifying = false;
        publish(current);

        OffloadProgress verifying = current;
        verifying.bytesDone = startBytes + file.clip.size;
        verifying.currentFileBytes = file.clip.size;
        verifying.isVerifying = true;

        const QString folder = folderOf(job, file);
        std::optional<CopierError> failure = makeFolder(folder, file.folder.isEmpty() ? folder : file.folder);
        if (!failure) {
            const QString finalPath = OffloadPlanner::freeURL(folder + u'/' + file.fileName);
            const Copier::Result result = Copier::copyAndVerify(
                file.clip.url, finalPath,
                [&](qint64 bytes) {
                    current.bytesDone += bytes;
                    current.currentFileBytes += bytes;
                    publish(current);
                },
                [&] { publish(verifying); }, {}, stop);
            if (result.ok()) {
                ++summary.copied;
                if (record)
                    record(entryFor(job, file, finalPath, result.digest));
            } else {
                failure = result.error;
            }
        }
        if (failure) {
            if (failure->kind == CopierError::cancelled) {
                summary.cancelled = true;
                return summary;
            }
            ++summary.failed;
            summary.failures.append(file.clip.relativePath + QStringLiteral(": ") + failure->description());
        }

        ++current.filesDone;
        current.bytesDone = startBytes + file.clip.size;
        current.currentFileBytes = 0;
        current.isVerifying = false;
        publish(current);
    }
    return summary;
}

} // namespace Offloader
