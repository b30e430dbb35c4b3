#pragma once

#include <QString>

// Where one stage of the main window's funnel stands.
enum class StageState { pending, active, done };

// The state as the header speaks it: "not started", "needs your attention", "complete".
QString spokenStageState(StageState state);
