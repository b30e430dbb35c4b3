/*
 * Maps each starter to its stored text, its naming preset and the texts shown for it. The switches
 * have no default case, so compilers that check enumerations can point out a starter that was not
 * handled; the empty return after each is for values outside the enumeration. A new starter must
 * also join allCases(), or fromRawValue() will not find it.
 */
#include "app/onboarding/OnboardingStarter.h"

namespace OnboardingStarters {

const QList<OnboardingStarter> &allCases()
{
    static const QList<OnboardingStarter> starters{OnboardingStarter::filmShoot, OnboardingStarter::photoSession,
                                                   OnboardingStarter::podcast, OnboardingStarter::dailyArchive,
                                                   OnboardingStarter::blank};
    return starters;
}

// These texts are written into the stored draft. Changing one makes fromRawValue() return nothing
// for older drafts, and OnboardingDraft::fromJson() then rejects them whole.
QString rawValue(OnboardingStarter starter)
{
    switch (starter) {
    case OnboardingStarter::filmShoot: return QStringLiteral("filmShoot");
    case OnboardingStarter::photoSession: return QStringLiteral("photoSession");
    case OnboardingStarter::podcast: return QStringLiteral("podcast");
    case OnboardingStarter::dailyArchive: return QStringLiteral("dailyArchive");
    case OnboardingStarter::blank: return QStringLiteral("blank");
    }
    return {};
}

std::optional<OnboardingStarter> fromRawValue(const QString &raw)
{
    // Searching through rawValue() keeps one table for both directions. The match is exact, so
    // "FilmShoot" is not found.
    for (OnboardingStarter starter : allCases())
        if (rawValue(starter) == raw)
            return starter;
    return std::nullopt;
}

// These are lookup keys that must equal the built-in presets' names character for character,
// spaces around the slashes included.
static QString namingPresetName(OnboardingStarter starter)
{
    switch (starter) {
    case OnboardingStarter::filmShoot: return QStringLiteral("Project / Date / Camera");
    case OnboardingStarter::photoSession: return QStringLiteral("Date / Project");
    case OnboardingStarter::podcast: return QStringLiteral("Project / Type / Date");
    case OnboardingStarter::dailyArchive: return QStringLiteral("Year / Month / Day");
    case OnboardingStarter::blank: return QStringLiteral("Flat");
    }
    return {};
}

NamingPreset namingPreset(OnboardingStarter starter)
{
    const QString name = namingPresetName(starter);
    // photoSession, for example, looks for "Date / Project". A renamed built-in preset raises no
    // error here; the starter just gets the first preset's templates.
    for (const NamingPreset &preset : NamingPreset::all())
        if (preset.name == name)
            return preset;
    return NamingPreset::all().first();
}

// Kept apart from label() because the texts differ: blank is shown as "Blank" but names its preset
// "My Preset".
QString presetName(OnboardingStarter starter)
{
    switch (starter) {
    case OnboardingStarter::filmShoot: return QStringLiteral("Film Shoot");
    case OnboardingStarter::photoSession: return QStringLiteral("Photo Session");
    case OnboardingStarter::podcast: return QStringLiteral("Podcast");
    case OnboardingStarter::dailyArchive: return QStringLiteral("Daily Archive");
    case OnboardingStarter::blank: return QStringLiteral("My Preset");
    }
    return {};
}

QString label(OnboardingStarter starter)
{
    switch (starter) {
    case OnboardingStarter::filmShoot: return QStringLiteral("Film shoot");
    case OnboardingStarter::photoSession: return QStringLiteral("Photo session");
    case OnboardingStarter::podcast: return QStringLiteral("Podcast");
    case OnboardingStarter::dailyArchive: return QStringLiteral("Daily archive");
    case OnboardingStarter::blank: return QStringLiteral("Blank");
    }
    return {};
}

QString symbol(OnboardingStarter starter)
{
    switch (starter) {
    case OnboardingStarter::filmShoot: return QStringLiteral("film");
    case OnboardingStarter::photoSession: return QStringLiteral("camera");
    case OnboardingStarter::podcast: return QStringLiteral("mic");
    case OnboardingStarter::dailyArchive: return QStringLiteral("calendar");
    case OnboardingStarter::blank: return QStringLiteral("plus");
    }
    return {};
}

} // namespace OnboardingStarters
