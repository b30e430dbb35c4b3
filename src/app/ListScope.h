#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The three lists of the media stage: what an offload would copy, what was offloaded before, and the short clips
// that stay on the card. Stored and compared by their raw values "toCopy", "offloaded", "skipped".
enum class ListScope { toCopy, offloaded, skipped };

namespace ListScopes {
QString rawValue(ListScope scope);
std::optional<ListScope> fromRawValue(QStringView raw);
} // namespace ListScopes
