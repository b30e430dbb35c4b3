#pragma once

#include "engine/CopierError.h"
#include "platform/Descriptor.h"
#include "engine/PlannedFile.h"
#include "scanning/LedgerEntry.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <sys/types.h>

// A folder that an offload created: its name is durable only once its parent has been flushed.
struct CreatedFolder
{
    QString path;       // relative to the destination root
    QString parentPath; // relative to the destination root; empty for the root itself
    std::shared_ptr<const Descriptor> parent;
};

// One planned file on its way through the offload's stages: copied by the writer, read back by the verifier, and
// given its final name and recorded, or cleaned away, by the thread that runs the offload.
struct CopyTask
{
    // Set by the writer before it hands the task on, never changed after.
    qsizetype index = 0;
    const PlannedFile *file = nullptr;
    std::shared_ptr<const Descriptor> folder; // the folder of the final name; let go when the task is done
    QString folderPath;                        // relative to the destination root
    QString finalPath;
    QString finalName;
    QString partialName;
    std::optional<quint64> ticket; // the copy journal's, once the partial file was noted there
    bool partialCreated = false;
    // The partial file's identity: only that file is ever removed again. A copy tried again once it ran out of space
    // has a new one, set under the lock of CopyTasks before the file is handed on again.
    dev_t device = 0;
    ino_t inode = 0;
    QList<CreatedFolder> created; // folders created for this file

    // Shared by the stages; only under the lock of CopyTasks.
    bool partialExists = false; // the partial file is there to read back: the verifier waits while it is not
    int attempt = 0;            // bumped when a copy that ran out of space is given up, to be tried again or failed
    bool reading = false;       // the verifier holds the partial file open
    qint64 bytesCopied = 0;
    qint64 readable = 0;  // [0, readable) of the copy has reached the device
    bool copied = false;  // written, flushed and closed, its source digest known
    QString sourceDigest;
    bool verified = false; // read back and matching
    std::optional<CopierError> copyError;
    std::optional<CopierError> verifyError;

    // The offload's own, on the thread that runs it.
    LedgerEntry entry;      // noted in the journal, and recorded once committed
    bool renamed = false;   // the copy has its final name
    bool committed = false; // and every folder that name depends on has been flushed
    std::optional<CopierError> finishError;
};
