#pragma once

#include "app/onboarding/OnboardingDraft.h"
#include "app/onboarding/OnboardingStep.h"

#include <QObject>
#include <QStringList>

#include <optional>

class AppSettings;
class DestinationStore;
class Ledger;
class PresetStore;
class Defaults;

// The wizard's observable state: the page showing, the answers, whether it is finished and what saving produced.
// The page and the answers are written to the defaults database on every change, so a wizard closed early resumes on
// the same page with the same answers. Main thread only.
class OnboardingStore : public QObject
{
    Q_OBJECT

public:

    // Without a database the store lives in memory only. The three keys are read here and never again.
    explicit OnboardingStore(Defaults *defaults, QObject *parent = nullptr);

    OnboardingStep step() const { return m_step; }
    const OnboardingDraft &draft() const { return m_draft; }
    bool isFinished() const { return m_isFinished; }
    const std::optional<OffloadPreset> &savedPreset() const { return m_savedPreset; }
    // The writes of the last save that did not reach the disk, in the stores' words; empty when all did.
    const QStringList &saveProblems() const { return m_saveProblems; }

    // Stores the step on every assignment, also of the same step; validates nothing.
    void setStep(OnboardingStep step);
    // Stores the draft only when it differs from the current one.
    void setDraft(const OnboardingDraft &draft);

    void goForward();
    void goBack();
    bool canJump(OnboardingStep target) const;
    // Applies the draft to the model's settings and stores and moves to the done page; nothing when the draft may not
    // leave the review page.
    std::optional<OffloadPreset> save(AppSettings &settings, DestinationStore &destinations, PresetStore &presets);
    void markFinished();
    void restart();

    // The model already has a preset, a favorite destination or a verified copy.
    static bool hasExistingSetup(const PresetStore &presets, const DestinationStore &destinations,
                                 const Ledger &ledger);

Q_SIGNALS:
    void stepChanged();
    void draftChanged();
    void isFinishedChanged();
    void savedPresetChanged();

private:
    void setFinished(bool finished);
    void setSavedPreset(std::optional<OffloadPreset> preset);

    Defaults *m_defaults = nullptr;
    OnboardingStep m_step = OnboardingStep::splash;
    OnboardingDraft m_draft;
    bool m_isFinished = false;
    std::optional<OffloadPreset> m_savedPreset;
    QStringList m_saveProblems;
};
