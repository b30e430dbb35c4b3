#pragma once

#include "engine/DiskEraser.h"
#include "platform/UDisksClient.h"

// Erases a card's partition the way a desktop user does, through UDisks2 on the system bus: unmount, format with
// the file system and the label, mount again. A card that a program still uses is asked again to unmount as the
// patience allows (Eject's rule), then left as it is.
class UDisksEraser final : public DiskEraser
{
public:
    explicit UDisksEraser(UDisksClient udisks = UDisksClient(), BusyPatience patience = {})
        : m_udisks(std::move(udisks)), m_patience(std::move(patience))
    {
    }

    EraseResult erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                      const QString &expectedMountPoint,
                      const std::function<std::optional<QString>()> &beforeUnmount) const override;

private:
    UDisksClient m_udisks;
    BusyPatience m_patience;
};
