#pragma once

#include "engine/CopyTask.h"
#include "platform/Descriptor.h"

#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <variant>

#include <sys/types.h>

// The folder an offload copies into, opened once and never created: everything below it is made and found through
// this descriptor, so that nothing lands on whatever the path leads to after the drive went away.
class DestinationRoot
{
public:
    explicit DestinationRoot(const QString &path);

    // The path still leads to the folder opened at the start, on the same file system.
    bool stillThere() const;
    // The destination's name, as sentences show it.
    QString name() const;
    // Folders with their parents, through the root's descriptor, each created one noted in `created`; an existing
    // folder is no error. The folder, or the system's error code.
    std::variant<std::shared_ptr<const Descriptor>, int> openFolder(const QString &relative,
                                                                     QList<CreatedFolder> &created);
    // Held for every name made or removed below the root, and while copies take their final names and their folders
    // are flushed. A new name holds its folder in the kernel until the file system answers: were the destination to
    // stop answering right after a rename, the next file's create would otherwise hold the flush of the renamed
    // copies, and a copy with its final name would never be recorded.
    [[nodiscard]] std::unique_lock<std::mutex> holdNames() { return std::unique_lock(m_naming); }

private:
    const QString m_path;
    std::shared_ptr<const Descriptor> m_root;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::mutex m_naming;
};
