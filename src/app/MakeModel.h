#pragma once

#include "app/AppModel.h"

#include <memory>

class Defaults;

// The start-up sequence that builds the one application model before any window exists: the earlier product's files
// and settings are taken over once (before any store reads its file), then the model is built with `parts` (its
// defaults set to `defaults`), which starts watching mounts last, and the import prompter follows the answers to its
// notifications.
std::unique_ptr<AppModel> makeModel(Defaults &defaults, AppModel::Parts parts = {});
