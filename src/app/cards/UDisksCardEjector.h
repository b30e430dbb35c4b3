#pragma once

#include "app/cards/CardEjector.h"
#include "platform/UDisksClient.h"

// Ejects the way a desktop user does, through UDisks2 on the system bus: each mounted file system of the card's drive
// is unmounted, then the drive is ejected (a card in a reader) or powered off; a loop device (a card image) is
// deleted. Only object paths and device nodes from the mount table and UDisks2 are used: a card's name or path never
// becomes part of a command.
class UDisksCardEjector final : public CardEjector
{
public:
    // A card that a program still uses is asked again as `patience` allows.
    explicit UDisksCardEjector(UDisksClient udisks = UDisksClient(), BusyPatience patience = {})
        : m_udisks(std::move(udisks)), m_patience(std::move(patience))
    {
    }

    [[nodiscard]] Expected<void> eject(const QString &mountPoint) const override;

private:
    // The blocks that belong to the same drive (or, for a loop device, the same disk) as `block`.
    Expected<QStringList> siblings(const QString &block, const QString &drive, const QString &disk) const;

    UDisksClient m_udisks;
    BusyPatience m_patience;
};
