#pragma once

// The three lists of the media stage: what an offload would copy, what was offloaded before, and the short clips
// that stay on the card.
enum class ListScope { toCopy, offloaded, skipped };
