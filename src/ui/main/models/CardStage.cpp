/*
 * Turns the main window model's state into plain values for the card list, keeping nothing between
 * calls. rows() leads for the list: cardsToShow() picks the cards, then detail(), subtitle() and
 * subtitleHelp() supply each row's texts. The format line is worked out apart from the rows, by
 * formatStatus() from the format state and readiness, with rowStatus() wrapping it and offered()
 * filtering a finished status. ejectStatus() and refusalStatus() need only a row that rows() has
 * filled.
 */
#include "ui/main/models/CardStage.h"

#include "app/ByteCount.h"
#include "engine/OffloadFormatting.h"
#include "volumes/CardNames.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace CardStage {

namespace {

// Goes by CardVolume's own equality, whereas the selected card is recognised by its url.
bool listed(const QList<CardVolume> &cards, const CardVolume &card)
{
    return cards.contains(card);
}

bool isFormatting(const FormatState &state)
{
    return state.kind == FormatState::formatting;
}

} // namespace

QList<CardVolume> cardsToShow(const QList<CardVolume> &mounted, const std::optional<CardVolume> &selected)
{
    QList<CardVolume> shown = mounted;
    if (selected && !listed(mounted, *selected))
        shown.prepend(*selected);
    return shown;
}

std::optional<QString> detail(const CardVolume &card, const MainWindowModel &model)
{
    const std::optional<QString> selectedID = model.selectedCardID();
    if (!selectedID || *selectedID != card.url)
        return std::nullopt;
    // The order of these checks decides what is shown: scanning hides any session, and a running
    // copy hides the counts.
    if (model.isScanning())
        return QStringLiteral("Scanning…");
    const std::optional<MainWindowModel::SessionFacts> session = model.session();
    if (!session)
        return std::nullopt;
    // A session that already has its copied count falls through to the counts below, even while
    // the model is busy.
    if (model.isBusy() && !session->copied) {
        // The card's files are being copied: the row says so, not what was new before the copy began.
        if (session->newFiles == 1)
            return QStringLiteral("Offloading 1 file…");
        return QStringLiteral("Offloading ") + QString::number(session->newFiles) + QStringLiteral(" files…");
    }
    // Re-offloaded files are part of newFiles until the copied count is there. With 12 new files
    // of which 5 are copied again, `again` is 5 and `fresh` is 7.
    const qint64 again = session->copied ? 0 : session->reoffloading;
    const qint64 fresh = session->newFiles - again;
    QString text = OffloadFormatting::cardDetail(fresh, session->copied, session->ignoredItems);
    if (again > 0) {
        // Files copied again are not new: the row counts them apart, so that it agrees with the lists beside it,
        // and leaves out "No new files" when they are all there is.
        const QString plain = OffloadFormatting::cardDetail(fresh, std::nullopt, 0);
        const QString reoffload = QString::number(again) + QStringLiteral(" to re-offload");
        // `plain` is the opening of `text` that speaks of new files; cutting its length off leaves
        // the tail, such as the ignored count, to follow the re-offload count. This relies on
        // cardDetail() beginning with the same words whatever number of ignored items it is given.
        text = (fresh > 0 ? plain + QStringLiteral(" · ") + reoffload : reoffload) + text.mid(plain.size());
    }
    return text;
}

QString subtitle(bool isRemoved, const std::optional<QString> &detail, const std::optional<qint64> &capacity,
                 const QString &path)
{
    if (isRemoved)
        return QStringLiteral("Ejected");
    QStringList parts;
    if (detail)
        parts.append(*detail);
    // The card's size is named as such: beside a count of files it would read as the size of those files.
    if (capacity)
        parts.append(ByteCount::fileStyle(*capacity) + QStringLiteral(" card"));
    if (parts.isEmpty())
        return path;
    return parts.join(QStringLiteral(" · "));
}

QString subtitleHelp(const std::optional<QString> &detail)
{
    // The test is on the wording, so the word here must stay the one cardDetail() uses for ignored
    // items.
    if (!detail || !detail->contains(QStringLiteral("ignored")))
        return {};
    return QStringLiteral("Ignored items (system files and your ignore list in Settings ▸ Files) aren’t copied and "
                          "don’t stop the card being ready to format.");
}

QList<Row> rows(const MainWindowModel &model)
{
    const QList<CardVolume> mounted = model.cards();
    const std::optional<QString> selectedID = model.selectedCardID();
    QList<Row> result;
    const QList<CardVolume> shown = cardsToShow(mounted, model.selectedCard());
    for (const CardVolume &card : shown) {
        Row row;
        row.card = card;
        row.isSelected = selectedID && *selectedID == card.url;
        row.isRemoved = !listed(mounted, card);
        row.isNew = !row.isSelected && !row.isRemoved && model.isUnseen(card);
        row.detail = detail(card, model);
        row.subtitle = subtitle(row.isRemoved, row.detail, row.isRemoved ? std::nullopt : model.capacity(card),
                                card.url);
        // Two cards of one name would differ only by their size, or not at all.
        if (const QString apart = CardNames::apart(card, shown); !apart.isEmpty() && row.subtitle != apart)
            row.subtitle += QStringLiteral(" · ") + apart;
        row.help = subtitleHelp(row.detail);
        // A removed card keeps the defaults for these three, so refusalStatus() has nothing to say
        // about it.
        if (!row.isRemoved) {
            row.refusal = model.refusal(card);
            row.isEjecting = model.isEjecting(card);
            row.ejectFailure = model.ejectFailure(card);
        }
        result.append(row);
    }
    return result;
}

// Works on its own copy of the list and replaces only the card. Texts built from the old place,
// such as a path in the subtitle, stay until rows() is run again.
QList<Row> withCardMoved(QList<Row> rows, const CardVolume &from, const CardVolume &to)
{
    for (Row &row : rows)
        if (row.card.url == from.url)
            row.card = to;
    return rows;
}

FormatStatus formatStatus(const FormatState &state, const std::optional<FormatReadiness> &readiness, bool offloading)
{
    switch (state.kind) {
    case FormatState::formatting:
        // A total of zero means there is no progress to count yet. The fixed locale groups digits
        // to match the English sentence: 1200 of 3500 reads "Comparing 1,200 of 3,500 files…".
        if (state.comparing > 0) {
            const QLocale counts(QLocale::English, QLocale::UnitedStates);
            const QString text = QStringLiteral("Comparing %1 of %2 files…")
                                     .arg(counts.toString(state.compared), counts.toString(state.comparing));
            return {FormatStatus::formatting, text};
        }
        if (state.cardBusy)
            return {FormatStatus::formatting,
                    QStringLiteral("Waiting for another program to let go of ") + state.text + QStringLiteral("…")};
        return {FormatStatus::formatting, QStringLiteral("Formatting…")};
    case FormatState::formatted:
        return {FormatStatus::formatted, QStringLiteral("Formatted")};
    // A failure gets no words of its own here and is judged by readiness like an idle card;
    // rowStatus() is where its message is kept.
    case FormatState::failed:
    case FormatState::idle:
        break;
    }
    // Ready takes at least one file and zero in all four counts tested below. A card with 20 files
    // and 1 missing copy therefore goes on to the pending text, and so does an empty card, unless
    // an offload is running.
    if (!readiness)
        return {};
    // Unreadable items may hold footage nobody has seen: such a card is never called ready.
    if (readiness->fileCount > 0 && readiness->notOffloaded + readiness->missingCopies == 0
        && readiness->shortSkippedFiles == 0 && readiness->unreadableItems == 0)
        return {FormatStatus::ready, QStringLiteral("Ready to format")};
    // While the card is offloaded, what it still lacks is being copied: the detail line says so.
    if (offloading)
        return {};
    if (const std::optional<QString> pending = readiness->pendingText())
        return {FormatStatus::pending, *pending};
    return {};
}

FormatStatus rowStatus(const FormatState &state, const std::optional<FormatReadiness> &readiness, bool offloading)
{
    if (state.kind != FormatState::failed)
        return formatStatus(state, readiness, offloading);
    // The pending text is set between a space and a full stop, so a message "X." and a pending
    // text "Y" become "X. Y." in one line. Without anything pending the message stands unchanged.
    const std::optional<QString> lacks = readiness ? readiness->pendingText() : std::nullopt;
    return {FormatStatus::refused, lacks ? state.text + u' ' + *lacks + u'.' : state.text};
}

FormatStatus offered(const FormatStatus &status, bool canFormat)
{
    // Only the ready badge depends on `canFormat`; progress, refusals and pending reasons pass
    // through whatever its value.
    if (status.kind == FormatStatus::ready && !canFormat)
        return {};
    return status;
}

std::optional<FormatStatus> ejectStatus(const Row &row)
{
    // Tested before the failure, so that a new attempt shows its progress even if the last failure
    // is still recorded. The `formatting` kind is borrowed for its spinner.
    if (row.isEjecting)
        return FormatStatus{FormatStatus::formatting, QStringLiteral("Ejecting…")};
    if (row.ejectFailure)
        return FormatStatus{FormatStatus::refused, *row.ejectFailure};
    return std::nullopt;
}

FormatStatus refusalStatus(const Row &row)
{
    if (const std::optional<FormatStatus> eject = ejectStatus(row))
        return *eject;
    if (!row.refusal)
        return {};
    return {FormatStatus::refused, *row.refusal};
}

FormatResult formatResult(const FormatState &state)
{
    // What `state.text` holds depends on the kind: after success it is the name put in quotation
    // marks, after a failure it is the whole message.
    switch (state.kind) {
    case FormatState::formatted:
        return {FormatResult::formatted,
                QStringLiteral("“") + state.text + QStringLiteral("” was formatted and is ready for your camera.")};
    case FormatState::failed:
        return {FormatResult::failed, state.text};
    case FormatState::formatting:
    case FormatState::idle:
        break;
    }
    return {};
}

QString formatHelp(bool canFormat, const std::optional<FormatReadiness> &readiness)
{
    const bool someFiles = readiness && readiness->fileCount > 0;
    // Missing readiness counts as nothing pending, which leads to the general wording in both
    // branches below.
    const qint64 pending = readiness ? readiness->notOffloaded + readiness->missingCopies : 0;
    const bool shortSkipped = readiness && readiness->shortSkippedFiles > 0;
    if (canFormat) {
        // The warning is for a card where skipped short clips are all that is left uncopied. With
        // 3 of them and nothing pending it is shown; with 2 files pending as well, the plain erase
        // text is used.
        if (someFiles && pending == 0 && shortSkipped)
            return QStringLiteral("Erase this card. The skipped short clips weren’t offloaded and will be lost");
        return QStringLiteral("Erase this card so it’s ready for new footage");
    }
    if (shortSkipped && pending > 0)
        return QStringLiteral("Offload the other files first. Include or remove short clips first, or format and "
                              "discard them");
    return QStringLiteral("Available once every file on the card has a verified copy");
}

QList<Action> actions(const MainWindowModel &model)
{
    // Blocks forgetting, ejecting and making writable while an erase runs. The first action does
    // not use it: it is either the stop action, enabled throughout, or takes its state from
    // canFormatSelectedCard().
    const bool formatting = isFormatting(model.formatState());
    const Action format = model.formatState().stoppable()
                              ? Action{Action::stopFormat, QStringLiteral("Stop Formatting"), true}
                              : Action{Action::format, QStringLiteral("Format Card…"), model.canFormatSelectedCard()};
    QList<Action> actions{
        format,
        {Action::forget, QStringLiteral("Forget This Card’s History…"),
         model.selectedCardHistoryCount() > 0 && !model.isBusy() && !formatting},
        {Action::eject, QStringLiteral("Eject Card"), !model.isBusy() && !model.isEjecting() && !formatting},
    };
    // A card an erase left read-only is offered its way back first.
    if (const std::optional<CardVolume> card = model.selectedCard(); card && model.isLeftReadOnly(*card))
        actions.prepend({Action::makeWritable, QStringLiteral("Make Writable"), !formatting});
    return actions;
}

} // namespace CardStage
