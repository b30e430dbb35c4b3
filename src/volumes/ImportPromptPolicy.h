#pragma once

#include "volumes/VolumeTraits.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The ordered decision whether a newly mounted volume is offered for import.
namespace ImportPromptPolicy {

// Why a volume is not offered, in the order the checks run.
enum class Reason { system, network, diskImage, notExternal, backup, destination, ignored, notCameraMedia };

QString reasonName(Reason reason);

struct Verdict
{
    std::optional<Reason> skipReason; // none: prompt

    static Verdict prompt() { return {}; }
    static Verdict skip(Reason reason) { return {reason}; }
    bool isPrompt() const { return !skipReason; }
    // "prompt", or "skip(" with the reason's name and ")".
    QString text() const;

    friend bool operator==(const Verdict &, const Verdict &) = default;
};

// External: removable, or ejectable and not reported internal.
bool isExternal(const VolumeTraits &traits);

Verdict verdict(const VolumeTraits &traits, bool isCameraMedia, const QString &identity,
                const QStringList &destinationPaths, const QSet<QString> &ignoredIdentities);

} // namespace ImportPromptPolicy
