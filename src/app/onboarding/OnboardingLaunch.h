#pragma once

// Whether the first-run wizard is shown at launch. Decided once per launch, after the model exists.
namespace OnboardingLaunch {

struct Input
{
    bool enabled = false;        // off under tests and for a login launch: an explicit switch, never a guess
    bool alreadyOpen = false;    // a wizard window is open
    bool demo = false;           // "OrvelDemoOnboarding": show it at every launch
    bool finished = false;       // "onboardingFinished"
    bool hasExistingSetup = false; // a preset, a favorite destination or a verified copy exists
};

enum class Decision {
    none,         // nothing to do
    markFinished, // a user with a setup never sees the wizard: record it as finished
    restartShow,  // demo: start over on the splash and show
    show,         // show, resuming at the stored page
};

Decision decide(const Input &input);

} // namespace OnboardingLaunch
