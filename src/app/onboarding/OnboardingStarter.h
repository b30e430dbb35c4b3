#pragma once

#include "engine/NamingTemplates.h"

#include <QList>
#include <QString>

#include <optional>

// The starting folder structures the wizard offers; each names one of the built-in naming presets.
enum class OnboardingStarter { filmShoot, photoSession, podcast, dailyArchive, blank };

namespace OnboardingStarters {

const QList<OnboardingStarter> &allCases();
// "filmShoot", "photoSession", … (the case names).
QString rawValue(OnboardingStarter starter);
std::optional<OnboardingStarter> fromRawValue(const QString &raw);
// The built-in naming preset of that name, else the first built-in one.
NamingPreset namingPreset(OnboardingStarter starter);
// The name a preset made from this starter gets when the user gave none: "Film Shoot", …
QString presetName(OnboardingStarter starter);
// How the folders page and the review page show the starter.
QString label(OnboardingStarter starter);
QString symbol(OnboardingStarter starter);

} // namespace OnboardingStarters
