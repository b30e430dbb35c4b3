#pragma once

#include "scanning/CardInventory.h"
#include "scanning/Ledger.h"

#include <QString>

// What the ledger holds, brought up to date before a card is judged against it. Both run on workers.
namespace LedgerRecovery {

// Finishes what an earlier run of Orvel was killed in the middle of, so that a copy it verified is in the ledger
// before the card is compared with it: such a file is offloaded, never new again. Cheap when nothing is left.
void recoverEarlierRuns(Ledger &ledger);

// The card's clips compared with the ledger once more, keeping what the scan set aside.
CardInventory reclassified(const CardInventory &known, const QString &volumeIdentity, const Ledger &ledger);

} // namespace LedgerRecovery
