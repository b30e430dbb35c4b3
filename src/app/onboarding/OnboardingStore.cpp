/*
 * Holds the wizard's progress and moves it between pages, mirroring the page and the answers into
 * the defaults database. The constructor restores both, and every later page change, by
 * goForward(), goBack(), save() or restart(), runs through setStep(), which writes and then
 * signals. The draft decides whether a page may be left. save() hands the draft to
 * OnboardingApplier and ends on the done page, while markFinished() is a separate call that
 * records completion and drops the stored progress.
 */
#include "app/onboarding/OnboardingStore.h"

#include "scanning/Ledger.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"
#include "app/onboarding/OnboardingApplier.h"
#include "stores/Defaults.h"
#include "stores/SettingKeys.h"

OnboardingStore::OnboardingStore(Defaults *defaults, QObject *parent) : QObject(parent), m_defaults(defaults)
{
    if (!m_defaults)
        return;
    m_isFinished = m_defaults->storedBool(QLatin1String(SettingKeys::onboardingFinished)).value_or(false);
    // A stored string that matches no page falls back to the splash page, and a draft that cannot
    // be read falls back to an empty one, so stale data never stops the wizard from opening.
    if (const std::optional<QString> raw = m_defaults->string(QLatin1String(SettingKeys::onboardingStep)))
        m_step = OnboardingSteps::fromRawValue(*raw).value_or(OnboardingStep::splash);
    if (const std::optional<QByteArray> json = m_defaults->data(QLatin1String(SettingKeys::onboardingDraft)))
        m_draft = OnboardingDraft::fromJson(*json).value_or(OnboardingDraft());
}

void OnboardingStore::setStep(OnboardingStep step)
{
    m_step = step;
    // The member and the database are both updated before the signal, so a slot that reads either
    // finds the new page.
    if (m_defaults)
        m_defaults->setString(QLatin1String(SettingKeys::onboardingStep), OnboardingSteps::rawValue(step));
    Q_EMIT stepChanged();
}

void OnboardingStore::setDraft(const OnboardingDraft &draft)
{
    // An equal draft causes neither a write nor a signal, which also ends the loop when a slot of
    // draftChanged() sets the same draft again.
    if (draft == m_draft)
        return;
    m_draft = draft;
    if (m_defaults)
        m_defaults->setData(QLatin1String(SettingKeys::onboardingDraft), m_draft.toJson());
    Q_EMIT draftChanged();
}

void OnboardingStore::goForward()
{
    // Only the way forward is gated by the answers; goBack() works with an incomplete draft.
    if (!m_draft.canLeave(m_step))
        return;
    const QList<OnboardingStep> &steps = OnboardingSteps::allCases();
    // On the done page the index is 6 and next is 7, the size of the list, so nothing happens.
    const qsizetype next = steps.indexOf(m_step) + 1;
    if (next < steps.size())
        setStep(steps.at(next));
}

void OnboardingStore::goBack()
{
    const QList<OnboardingStep> &steps = OnboardingSteps::allCases();
    const qsizetype here = steps.indexOf(m_step);
    if (here > 0)
        setStep(steps.at(here - 1));
}

bool OnboardingStore::canJump(OnboardingStep target) const
{
    // Jumps lead back or to the current page: from folders (position 3), destination (2) is
    // allowed and naming (4) is not. After done the preset has been saved, so no jump is allowed
    // from there.
    return target != OnboardingStep::splash && m_step != OnboardingStep::done
           && OnboardingSteps::position(target) <= OnboardingSteps::position(m_step);
}

std::optional<OffloadPreset> OnboardingStore::save(AppSettings &settings, DestinationStore &destinations,
                                                   PresetStore &presets)
{
    // The review page's condition is tested whatever page is showing, so a caller elsewhere in the
    // wizard cannot save an incomplete draft.
    if (!m_draft.canLeave(OnboardingStep::review))
        return std::nullopt;
    const OnboardingApplied applied = OnboardingApplier::apply(m_draft, settings, destinations, presets);
    // The problems have no signal of their own. They are set before savedPresetChanged() and
    // stepChanged() so that slots of either can read them. Problems do not hold the wizard back:
    // it moves to done all the same.
    m_saveProblems = applied.problems;
    setSavedPreset(applied.preset);
    setStep(OnboardingStep::done);
    return applied.preset;
}

void OnboardingStore::markFinished()
{
    setFinished(true);
    if (!m_defaults)
        return;
    m_defaults->setBool(QLatin1String(SettingKeys::onboardingFinished), true);
    // Only the stored copies go. m_step and m_draft keep their values, so the page on screen does
    // not change while the wizard closes.
    m_defaults->remove(QLatin1String(SettingKeys::onboardingStep));
    m_defaults->remove(QLatin1String(SettingKeys::onboardingDraft));
}

void OnboardingStore::restart()
{
    setFinished(false);
    if (m_defaults)
        m_defaults->remove(QLatin1String(SettingKeys::onboardingFinished));
    setSavedPreset(std::nullopt);
    m_saveProblems.clear();
    // Both setters write through, so the database ends up with the splash step and, if the draft
    // was not already empty, an empty draft.
    setDraft(OnboardingDraft());
    setStep(OnboardingStep::splash);
}

bool OnboardingStore::hasExistingSetup(const PresetStore &presets, const DestinationStore &destinations,
                                       const Ledger &ledger)
{
    return !presets.presets().isEmpty() || !destinations.favorites().isEmpty() || ledger.count() > 0;
}

void OnboardingStore::setFinished(bool finished)
{
    // Signals on each call, even when the value stays the same.
    m_isFinished = finished;
    Q_EMIT isFinishedChanged();
}

void OnboardingStore::setSavedPreset(std::optional<OffloadPreset> preset)
{
    m_savedPreset = std::move(preset);
    Q_EMIT savedPresetChanged();
}
