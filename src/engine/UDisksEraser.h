#pragma once

#include "engine/DiskEraser.h"
#include "platform/UDisksClient.h"

// Erases a card's partition the way a desktop user does, through UDisks2 on the system bus: unmount, format with
// the file system and the label, mount again.
class UDisksEraser final : public DiskEraser
{
public:
    explicit UDisksEraser(UDisksClient udisks = UDisksClient()) : m_udisks(std::move(udisks)) {}

    EraseResult erase(const QString &device, const CardFileSystem &fileSystem, const QString &name,
                      const QString &expectedMountPoint) const override;

private:
    UDisksClient m_udisks;
};
