/*
 * Holds the selection, the "no preview" note and the list's focus, and turns clicks, keys and menu
 * actions into changes of them. Input methods edit a copy of the selection and hand it to
 * setSelection(), which signals only a real change. Previews go through showPreview(), which reads
 * the stored selection, so the selection has to be set first. The previewer reports its moves back
 * through onPreviewMoved(). Actions on files go to the session, guarded by the list being ready,
 * or to the host.
 */
#include "app/media/MediaSelection.h"

#include "app/media/ClipPreviewQueue.h"
#include "app/media/MediaStageHost.h"
#include "app/media/MediaListMarks.h"
#include "app/media/NoPreviewFormats.h"
#include "app/media/ShownMediaList.h"
#include "engine/OffloadSession.h"
#include "scanning/FileName.h"
#include "stores/AppSettings.h"

MediaSelection::MediaSelection(ShownMediaList &list, const MediaListMarks &marks, MediaStageHost &host)
    : m_list(list), m_marks(marks), m_host(host)
{
    // The note clears itself: one timeout sets it back to none.
    m_noPreviewTimer.setSingleShot(true);
    m_noPreviewTimer.setInterval(noPreviewMsecs);
    connect(&m_noPreviewTimer, &QTimer::timeout, this, [this] { setNoPreviewID(std::nullopt); });
}

void MediaSelection::setSelection(const ClipSelection &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void MediaSelection::setNoPreviewID(const std::optional<QString> &id)
{
    // Every setting restarts the note's time, also for the same item.
    if (id)
        m_noPreviewTimer.start();
    else
        m_noPreviewTimer.stop();
    // Asking again for the same item prolongs the note without a signal.
    if (id == m_noPreviewID)
        return;
    m_noPreviewID = id;
    Q_EMIT noPreviewChanged();
}

void MediaSelection::setListFocused(bool focused)
{
    if (focused == m_listFocused)
        return;
    m_listFocused = focused;
    Q_EMIT listFocusedChanged();
}

// Emits no signals, unlike the setters, so the caller has to refresh whatever shows these values.
// An open preview stays open.
void MediaSelection::reset()
{
    m_selection = {};
    m_noPreviewID.reset();
    m_noPreviewTimer.stop();
    m_listFocused = false;
}

void MediaSelection::listReplaced(const QStringList &order)
{
    ClipSelection pruned = m_selection;
    pruned.prune(order);
    setSelection(pruned);
    // The window's queue was made from the earlier list, so it is closed rather than left to step
    // through files that may be gone.
    if (m_previewer)
        m_previewer->close();
}

void MediaSelection::click(const QString &id, ClipSelection::Modifier modifier, int clickCount)
{
    ClipSelection selection = m_selection;
    selection.click(id, modifier, m_list.order());
    setSelection(selection);
    setListFocused(true);
    // Sent on every click, while listFocusedChanged follows only when the flag changes.
    Q_EMIT listFocusRequested();
    setNoPreviewID(std::nullopt);
    // Only a plain double click opens the window. With Command or Shift a second click just
    // changes the selection again, and any other click merely updates a window that is already
    // open.
    if (modifier == ClipSelection::Modifier::none && clickCount >= 2) {
        showPreview(id);
        return;
    }
    if (m_previewer && m_previewer->isOpen())
        showPreview(m_selection.focus);
}

void MediaSelection::pressSpace()
{
    if (m_previewer && m_previewer->isOpen()) {
        m_previewer->close();
        return;
    }
    showPreview(m_selection.focus);
}

// Clears the note even if the step is clamped at the end of the list and the selection stays as it
// was.
void MediaSelection::move(int step)
{
    ClipSelection selection = m_selection;
    selection.move(step, m_list.order());
    setSelection(selection);
    setNoPreviewID(std::nullopt);
    if (m_previewer && m_previewer->isOpen())
        showPreview(m_selection.focus);
}

void MediaSelection::escape()
{
    setSelection({});
    setNoPreviewID(std::nullopt);
}

bool MediaSelection::canPreview(const QString &id) const
{
    const std::optional<Clip> clip = m_list.clip(id);
    if (!clip)
        return false;
    // The extension is put in lower case for the lookup, so MOV and mov count as the same. A file
    // without one has no preview.
    const QString extension = FileName::extension(clip->url).toString().toLower();
    return !extension.isEmpty() && !NoPreviewFormats::extensions().contains(extension);
}

void MediaSelection::preview(const QString &id)
{
    // An item inside a larger selection leaves that selection alone, so the preview can run
    // through all of it; any other item becomes the selection first.
    if (!m_selection.selected.contains(id)) {
        ClipSelection selection = m_selection;
        selection.click(id, ClipSelection::Modifier::none, m_list.order());
        setSelection(selection);
    }
    showPreview(id);
}

void MediaSelection::showPreview(const std::optional<QString> &focus)
{
    // `focus` may refer to the stored selection's own member, so it is used up here, before the
    // cases below change the selection.
    const ClipPreviewQueue queue = ClipPreviewQueue::make(m_list.order(), m_selection.selected, focus,
                                                          [this](const QString &id) { return canPreview(id); });
    switch (queue.kind) {
    case ClipPreviewQueue::Kind::show: {
        setNoPreviewID(std::nullopt);
        QList<ClipsPreviewer::Item> items;
        items.reserve(queue.ids.size());
        for (const QString &id : queue.ids) {
            const Clip clip = m_list.clip(id).value_or(Clip());
            items.append({id, clip.url, FileName::lastComponent(clip.url).toString()});
        }
        if (m_previewer)
            m_previewer->show(items, queue.start, [this](const QString &id) { onPreviewMoved(id); });
        break;
    }
    case ClipPreviewQueue::Kind::noPreview:
        if (m_previewer)
            m_previewer->close();
        // The note belongs to a selected item, so a target outside the selection is selected
        // first; a selection that holds it is kept.
        if (!m_selection.selected.contains(queue.target)) {
            ClipSelection selection = m_selection;
            selection.click(queue.target, ClipSelection::Modifier::none, m_list.order());
            setSelection(selection);
        }
        setNoPreviewID(queue.target);
        break;
    case ClipPreviewQueue::Kind::nothing:
        if (m_previewer)
            m_previewer->beep();
        break;
    }
}

void MediaSelection::onPreviewMoved(const QString &id)
{
    ClipSelection selection = m_selection;
    // With a, b and c selected, moving to b keeps all three and only shifts the focus. With just a
    // selected, moving to b selects b alone, as both anchor and focus.
    if (selection.selected.size() >= 2 && selection.selected.contains(id))
        selection.focus = id;
    else
        selection = {{id}, id, id};
    setSelection(selection);
}

// The context menu

QList<MediaSelection::MenuEntry> MediaSelection::menuEntries(const QString &id) const
{
    QList<MenuEntry> entries{{MenuAction::preview, QStringLiteral("Preview")}};
    const std::shared_ptr<OffloadSession> &session = m_list.session();
    // The session is used only past this check; until then Preview is the sole entry.
    if (!m_list.isReady())
        return entries;
    const Clip clip = m_list.clip(id).value_or(Clip());
    const bool isShort = session->isShortClip(clip);
    const bool skipped = session->skippedShort().ids.contains(id);
    // A skipped short clip can be included, one already included can be skipped again, and a
    // longer clip gets neither entry.
    if (isShort && skipped) {
        entries.append({MenuAction::includeAnyway, QStringLiteral("Include Anyway")});
        entries.append({MenuAction::includeAllShort, QStringLiteral("Include All Short Clips")});
    } else if (isShort) {
        entries.append({MenuAction::skipShort, QStringLiteral("Skip This Short Clip")});
    }
    const bool missing = session->missingIDs().contains(id);
    const bool offloaded = session->offloadedIDs().contains(id);
    if (missing || offloaded) {
        const ReoffloadMode mode = session->reoffloadMode();
        // A file's own mark comes first and can be taken back. Otherwise the entry appears only if
        // the mode does not cover the file already: in the missing mode a file whose copy is still
        // there gets it, a missing one does not.
        if (session->reoffloadIDs().contains(id))
            entries.append({MenuAction::dontReoffload, QStringLiteral("Don’t Re-offload This File")});
        else if (mode != ReoffloadMode::everything && !(mode == ReoffloadMode::missing && missing))
            entries.append({MenuAction::reoffload, QStringLiteral("Re-offload This File")});
    }
    // trigger() takes the path to reveal from the ledger's record, so without a record there is
    // nothing to offer.
    if (offloaded && !missing && m_marks.ledgerEntry(clip))
        entries.append({MenuAction::showCopy, QStringLiteral("Show Copy in Files")});
    return entries;
}

void MediaSelection::trigger(MenuAction action, const QString &id)
{
    const Clip clip = m_list.clip(id).value_or(Clip());
    switch (action) {
    case MenuAction::preview:
        preview(id);
        return;
    // Both entries end in the same toggle, as each is offered only in the state it reverses.
    case MenuAction::includeAnyway:
    case MenuAction::skipShort:
        include(clip);
        return;
    case MenuAction::includeAllShort:
        includeAllShort();
        return;
    case MenuAction::dontReoffload:
    case MenuAction::reoffload:
        // Checked again, since the session may have left the ready phase while the menu was open.
        if (m_list.isReady())
            m_list.session()->toggleReoffload(clip);
        return;
    case MenuAction::showCopy:
        if (const std::optional<LedgerEntry> entry = m_marks.ledgerEntry(clip))
            m_host.revealFile(entry->destinationPath);
        return;
    }
}

void MediaSelection::include(const Clip &clip)
{
    // The transition may run the change later, so the clip is captured by value and readiness is
    // checked once more inside.
    if (m_list.isReady())
        changeShown([this, clip] {
            if (m_list.isReady())
                m_list.session()->toggleIncludeShort(clip);
        });
}

void MediaSelection::changeShown(const std::function<void()> &change)
{
    if (m_changeTransition)
        m_changeTransition(change);
    else
        change();
}

void MediaSelection::includeAllShort()
{
    if (m_list.isReady())
        m_list.session()->setIncludeAllShort(true);
}

// The choices on files

void MediaSelection::applyFix(NothingToCopy::Fix fix)
{
    switch (fix) {
    case NothingToCopy::Fix::reoffloadMissing:
        m_host.setReoffloadMode(ReoffloadMode::missing);
        return;
    case NothingToCopy::Fix::includeAllShort:
        includeAllShort();
        return;
    case NothingToCopy::Fix::showAnyDate: {
        // Only the mode changes; the filter's other values are written back as they were.
        DateFilter filter = m_host.settings().dateFilter();
        filter.mode = DateFilter::Mode::any;
        m_host.settings().setDateFilter(filter);
        return;
    }
    }
}

void MediaSelection::dontReoffload()
{
    if (!m_list.isReady())
        return;
    // Single marks and the mode each cause files to be copied again, so both are cleared.
    m_list.session()->setReoffloadIDs({});
    m_host.setReoffloadMode(ReoffloadMode::off);
}
