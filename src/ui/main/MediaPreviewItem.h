#pragma once

#include "app/media/ClipsPreviewer.h"

// One file the preview shows: its identifier in the media stage (the path relative to the card), the file, and the
// title the window shows (the file's name).
using MediaPreviewItem = ClipsPreviewer::Item;
