#pragma once

#include "engine/PlannedFile.h"
#include "scanning/CardVolume.h"
#include "scanning/Clip.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Test helpers shared by the offloader, session and system tests: clips made from real files and plans by hand.
namespace OffloadFixture {

// The clip of an existing file at `root`/`relative`, with its size and modification date read from disk.
Clip clipAt(const QString &root, const QString &relative);

// A planned copy of `clip` into `folder` under `fileName` as a main file.
PlannedFile planned(const Clip &clip, const QString &folder, const QString &fileName);

CardVolume card(const QString &mountPoint, const QString &name = QStringLiteral("CARD"),
                std::optional<QString> uuid = QStringLiteral("1234-ABCD"));

} // namespace OffloadFixture
