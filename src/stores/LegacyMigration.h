#pragma once

#include "stores/Defaults.h"

#include <QStringList>
#include <QVariantMap>

// The one-time take-over of the earlier product's data: its support items and its settings, run at start-up before
// any store reads, guarded by the defaults flag "migratedFromPimbrook". Nothing is ever overwritten.
namespace LegacyMigration {

inline constexpr char legacyProduct[] = "Pimbrook";

// Copies the top-level items of `source` into `destination` in code-point order of their names, skipping ".DS_Store"
// and names already present. Each item is copied under a temporary name and renamed when whole, so a failed copy
// leaves nothing behind. Returns the names copied, in order.
QStringList copyFiles(const QString &source, const QString &destination);

// Every key and value of the earlier product's settings file (~/.config/Pimbrook/Pimbrook.conf for "Pimbrook"); empty
// when there is none or it cannot be read.
QVariantMap readLegacySettings(const QString &domain);

// Writes each value whose key Orvel's database does not have yet, skipping the flag and the system prefixes. Returns
// the keys written, in ascending order.
QStringList copySettings(const QVariantMap &settings, Defaults &into);

// The start-up step: runs the three above once per database and sets the flag whatever they did.
void runOnce(Defaults &defaults);

} // namespace LegacyMigration
