#pragma once

#include "app/onboarding/OnboardingDraft.h"
#include "engine/PlannedFile.h"
#include "scanning/Clip.h"

#include <QList>

// The sample card behind the wizard's previews: five files planned with the draft's templates by the real planner,
// with no existing names anywhere, so the same draft gives the same preview on every computer. Never read from disk.
namespace OnboardingSamples {

// Where the sample card would be mounted.
QString card();
// Three clips, a raw photo and a recording, dated from 26 October 2026 09:14 local time.
QList<Clip> clips();
// The sample plan for the draft; empty when either template has an error.
QList<PlannedFile> plan(const OnboardingDraft &draft);

} // namespace OnboardingSamples
