/*
 * Derives the header's texts from the session, the user's choice and the plan's facts handed in.
 * The static functions work them out without touching any state, and update() stores the results
 * and signals the differences. The shown list is settled first, because the trailing text and the
 * categories depend on it.
 */
#include "app/media/MediaPlanTexts.h"

#include "app/media/MediaStageTexts.h"
#include "engine/OffloadSession.h"
#include "scanning/ClipCounts.h"

namespace {

// Stores the value only if it differs and tells whether it did.
template <typename T>
bool take(T &held, T value)
{
    if (value == held)
        return false;
    held = std::move(value);
    return true;
}

} // namespace

void MediaPlanTexts::update(const Input &input)
{
    const ListScope shown = shownScope(input.session, input.chosen);
    QList<ScopeTitle> scopes;
    for (ListScope scope : availableScopes(input.session))
        scopes.append({scope, title(input.session, scope)});
    const bool picks = input.session && shown == ListScope::toCopy && !input.session->newClips().isEmpty();

    // All four values are stored before the first signal, so a slot on any of them reads a
    // matching set.
    const bool scopesChanged = take(m_scopes, std::move(scopes));
    const bool shownChanged = take(m_shownScope, shown);
    const bool trailingChanged = take(m_trailing, trailing(input.session, shown, input.planFolderSummary));
    const bool categoriesChanged = take(m_categories, picks ? input.planCategories : QList<MediaCategory>());
    // The local flags hide the signals of the same name, hence `this->`.
    if (scopesChanged)
        Q_EMIT this->scopesChanged();
    if (shownChanged)
        Q_EMIT shownScopeChanged();
    if (trailingChanged)
        Q_EMIT this->trailingChanged();
    if (categoriesChanged)
        Q_EMIT this->categoriesChanged();
}

QList<ListScope> MediaPlanTexts::availableScopes(const OffloadSession *session)
{
    QList<ListScope> scopes{ListScope::toCopy};
    if (!session || session->phase() != OffloadSession::Phase::ready)
        return scopes;
    // Only copies in the included categories count, so leaving a category out can withdraw this
    // list.
    if (ClipCounts::copiedInCategories(session->inventory(), session->includedCategories()) > 0)
        scopes.append(ListScope::offloaded);
    if (!session->skippedShort().clips.isEmpty())
        scopes.append(ListScope::skipped);
    return scopes;
}

ListScope MediaPlanTexts::shownScope(const OffloadSession *session, ListScope chosen)
{
    // The choice itself is not changed: with the offloaded list chosen, a run shows the to-copy
    // list, and the same choice applies again once the session is ready.
    return availableScopes(session).contains(chosen) ? chosen : ListScope::toCopy;
}

QString MediaPlanTexts::title(const OffloadSession *session, ListScope scope)
{
    if (!session)
        return MediaStageTexts::title(scope, 0, 0);
    const qint64 copied = ClipCounts::copiedInCategories(session->inventory(), session->includedCategories());
    return MediaStageTexts::title(scope, copied, session->skippedShort().clips.size());
}

QString MediaPlanTexts::trailing(const OffloadSession *session, ListScope shown, const QString &planFolderSummary)
{
    if (!session)
        return {};
    switch (shown) {
    case ListScope::toCopy:
        // A folder summary without new files would describe nothing, so it is left out.
        return session->newClips().isEmpty() ? QString() : planFolderSummary;
    case ListScope::offloaded:
        return MediaStageTexts::offloadedTrailing(
            ClipCounts::inCategories(session->inventory().missing, session->includedCategories()));
    case ListScope::skipped:
        break;
    }
    return {};
}
