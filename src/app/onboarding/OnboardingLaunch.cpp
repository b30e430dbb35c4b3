/*
 * Picks the launch action from five flags; the first matching test wins, and the demo flag
 * outranks both a finished wizard and an existing setup.
 */
#include "app/onboarding/OnboardingLaunch.h"

namespace OnboardingLaunch {

Decision decide(const Input &input)
{
    if (!input.enabled || input.alreadyOpen)
        return Decision::none;
    if (input.demo)
        return input.finished ? Decision::restartShow : Decision::show;
    if (input.finished)
        return Decision::none;
    if (input.hasExistingSetup)
        return Decision::markFinished;
    return Decision::show;
}

} // namespace OnboardingLaunch
