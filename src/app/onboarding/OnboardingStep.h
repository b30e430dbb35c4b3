#pragma once

#include <QList>
#include <QString>

#include <optional>

// The pages of the first-run wizard, in the order they are shown.
enum class OnboardingStep { splash, template_, destination, folders, naming, review, done };

namespace OnboardingSteps {

// All seven pages in order.
const QList<OnboardingStep> &allCases();
// The five pages with a number: template to review.
const QList<OnboardingStep> &numbered();
// "splash", "template", … : what the defaults database keeps.
QString rawValue(OnboardingStep step);
std::optional<OnboardingStep> fromRawValue(const QString &raw);
// The welcome and closing pages are always dark.
bool forcesDarkAppearance(OnboardingStep step);
// The name the sidebar and the "Next: " button show.
QString displayName(OnboardingStep step);
// Place among the numbered pages counted from 1; 0 for the splash and done pages.
int number(OnboardingStep step);
// Position in allCases().
int position(OnboardingStep step);

} // namespace OnboardingSteps
