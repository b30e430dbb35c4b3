/*
 * Gives the wizard's pages their order, stored strings, labels and numbers. Two fixed lists carry
 * the order: position() and number() are index lookups in them, and OnboardingStore steps through
 * allCases() to go forward and back. rawValue() and fromRawValue() form a pair, the second
 * searching with the first, so a page's stored string is spelled in one place.
 */
#include "app/onboarding/OnboardingStep.h"

namespace OnboardingSteps {

const QList<OnboardingStep> &allCases()
{
    // Built on the first call and shared by reference afterwards. A page missing from this list
    // would have position -1 and could not be read back by fromRawValue().
    static const QList<OnboardingStep> steps{OnboardingStep::splash, OnboardingStep::template_,
                                             OnboardingStep::destination, OnboardingStep::folders,
                                             OnboardingStep::naming, OnboardingStep::review, OnboardingStep::done};
    return steps;
}

const QList<OnboardingStep> &numbered()
{
    static const QList<OnboardingStep> steps{OnboardingStep::template_, OnboardingStep::destination,
                                             OnboardingStep::folders, OnboardingStep::naming, OnboardingStep::review};
    return steps;
}

QString rawValue(OnboardingStep step)
{
    // These strings are stored between runs. If one is renamed, a step saved under the old string
    // no longer matches and OnboardingStore starts at the splash page.
    switch (step) {
    case OnboardingStep::splash: return QStringLiteral("splash");
    case OnboardingStep::template_: return QStringLiteral("template");
    case OnboardingStep::destination: return QStringLiteral("destination");
    case OnboardingStep::folders: return QStringLiteral("folders");
    case OnboardingStep::naming: return QStringLiteral("naming");
    case OnboardingStep::review: return QStringLiteral("review");
    case OnboardingStep::done: return QStringLiteral("done");
    }
    return {};
}

std::optional<OnboardingStep> fromRawValue(const QString &raw)
{
    for (OnboardingStep step : allCases())
        if (rawValue(step) == raw)
            return step;
    return std::nullopt;
}

bool forcesDarkAppearance(OnboardingStep step)
{
    return step == OnboardingStep::splash || step == OnboardingStep::done;
}

QString displayName(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::splash: return QStringLiteral("Welcome");
    case OnboardingStep::template_: return QStringLiteral("What’s a preset?");
    case OnboardingStep::destination: return QStringLiteral("Destination");
    case OnboardingStep::folders: return QStringLiteral("Folder structure");
    case OnboardingStep::naming: return QStringLiteral("Naming & safety");
    case OnboardingStep::review: return QStringLiteral("Review & save");
    case OnboardingStep::done: return QStringLiteral("Done");
    }
    return {};
}

int number(OnboardingStep step)
{
    // indexOf() gives -1 for a page outside the list, which the + 1 turns into 0; destination has
    // index 1 and so becomes 2.
    return int(numbered().indexOf(step)) + 1;
}

int position(OnboardingStep step)
{
    return int(allCases().indexOf(step));
}

} // namespace OnboardingSteps
