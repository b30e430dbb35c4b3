#pragma once

#include "app/onboarding/OnboardingStarter.h"
#include "app/onboarding/OnboardingStep.h"
#include "scanning/FileRules.h"
#include "stores/OffloadPreset.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Every answer of the first-run wizard. Nothing of it reaches the settings or the stores before the review page is
// saved; until then it lives in the defaults database as strict JSON.
struct OnboardingDraft
{
    OnboardingStarter starter = OnboardingStarter::filmShoot;
    QString presetName = OnboardingStarters::presetName(OnboardingStarter::filmShoot);
    bool nameEdited = false;
    std::optional<QString> destinationPath;
    bool makeDefaultDestination = true;
    QString folderTemplate = OnboardingStarters::namingPreset(OnboardingStarter::filmShoot).folder;
    bool renameFiles = true;
    QString fileTemplate = OnboardingStarters::namingPreset(OnboardingStarter::filmShoot).file;
    bool skipShortClips = true;
    qint64 shortClipSeconds = 5;
    bool ejectAfterOffload = false;
    bool playSuccessSound = true;
    bool askToImport = true;
    bool useNow = true;

    // The file template the preset will carry: "{original}" while renaming is off; the typed template is kept.
    QString effectiveFileTemplate() const;
    // Whether the wizard may move on from `step`. Parser warnings never block; errors do.
    bool canLeave(OnboardingStep step) const;
    // The preset this draft makes: the trimmed name (or the starter's), no camera, no quick dump.
    OffloadPreset makePreset(const FileRules &fileRules) const;

    // One compact JSON object keyed by the field names; "destinationPath" only when there is one.
    QByteArray toJson() const;
    // Strict: every key but "destinationPath" must be present with its JSON type, the starter one of the five, the
    // threshold an integer. Anything else fails as a whole.
    static std::optional<OnboardingDraft> fromJson(const QByteArray &json);

    friend bool operator==(const OnboardingDraft &, const OnboardingDraft &) = default;
};

namespace OnboardingText {
// Spaces and tabs removed from both ends; line breaks stay (QString::trimmed would take them too).
QString trimmedHorizontally(const QString &text);
} // namespace OnboardingText
