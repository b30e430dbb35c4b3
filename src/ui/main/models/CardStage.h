#pragma once

#include "app/cards/FormatState.h"
#include "app/MainWindowModel.h"
#include "engine/FormatReadiness.h"
#include "scanning/CardVolume.h"

#include <QList>
#include <QString>

#include <optional>

// What the card stage shows, worked out from the model's values alone: the listed cards, each row's texts, the format
// status and the card actions with their enabled states.
namespace CardStage {

// The watcher's cards, with the selected card first when it is no longer among them (it stays selected after it was
// removed during or after an offload).
QList<CardVolume> cardsToShow(const QList<CardVolume> &mounted, const std::optional<CardVolume> &selected);

// The selected card's detail line: "Scanning…", "Offloading 20 files…" while they are copied, else the new, copied
// and ignored counts; none for other cards.
std::optional<QString> detail(const CardVolume &card, const MainWindowModel &model);

// "Ejected" for a removed card; else the detail and the card's capacity ("64 GB card") joined by " · "; else the
// card's path.
QString subtitle(bool isRemoved, const std::optional<QString> &detail, const std::optional<qint64> &capacity,
                 const QString &path);

// The tooltip of a subtitle that counts ignored items; empty otherwise.
QString subtitleHelp(const std::optional<QString> &detail);

// One row of the card list, as drawn.
struct Row
{
    CardVolume card;
    bool isSelected = false;
    bool isRemoved = false;
    bool isNew = false; // came while the user worked with another card, and not looked at since
    std::optional<QString> detail;
    QString subtitle;
    QString help;
    // Why the card was last not erased, for a card still connected, selected or not.
    std::optional<QString> refusal;
    // The card is being ejected; why its last eject failed. Both for a card still connected, selected or not.
    bool isEjecting = false;
    std::optional<QString> ejectFailure;

    // The selected card's actions, context menu and format status line belong to it while it is mounted.
    bool carriesActions() const { return isSelected && !isRemoved; }
    friend bool operator==(const Row &a, const Row &b)
    {
        return a.card == b.card && a.isSelected == b.isSelected && a.isRemoved == b.isRemoved
               && a.isNew == b.isNew && a.detail == b.detail && a.subtitle == b.subtitle && a.help == b.help
               && a.refusal == b.refusal && a.isEjecting == b.isEjecting && a.ejectFailure == b.ejectFailure;
    }
};
QList<Row> rows(const MainWindowModel &model);
// The rows with the card at `from` listed at `to`, the same card where it is mounted now; the rest as they are.
QList<Row> withCardMoved(QList<Row> rows, const CardVolume &from, const CardVolume &to);

// The one line under the selected card about formatting it.
struct FormatStatus
{
    enum Kind {
        none,       // nothing to say
        formatting, // a spinner and "Formatting…", or how far comparing files with their copies has got; a
                    // spinner and "Ejecting…"
        formatted,  // "Formatted" in green
        ready,      // the green "Ready to format" badge
        pending,    // why the card is not ready yet, in the secondary colour
        refused,    // why the card was last not erased, and what it still lacks, in orange
    };
    Kind kind = none;
    QString text;

    friend bool operator==(const FormatStatus &, const FormatStatus &) = default;
};
// `offloading`: the card's files are being copied now, so nothing is said of what is not offloaded yet.
FormatStatus formatStatus(const FormatState &state, const std::optional<FormatReadiness> &readiness,
                          bool offloading = false);
// The line in the card's row: the same, except that why the card was last not erased stays there, followed by what it
// still lacks, until the user acts on the card (the offload bar's result line says it too).
FormatStatus rowStatus(const FormatState &state, const std::optional<FormatReadiness> &readiness,
                       bool offloading = false);
// The badge promises what the card's menu offers: `status` as it is, except that "Ready to format" is said only while
// "Format Card…" can be chosen (`canFormat`); else nothing.
FormatStatus offered(const FormatStatus &status, bool canFormat);
// The line in the row of a card the selection is not on: the card's eject (ejectStatus()), else why it was last not
// erased, else nothing.
FormatStatus refusalStatus(const Row &row);
// What the card's row says of its eject, selected or not: "Ejecting…" with a spinner while it runs, then why it
// failed, in orange; none otherwise. It comes before anything about formatting: it is what the user did last.
std::optional<FormatStatus> ejectStatus(const Row &row);

// The outcome of the last format in full words: green when it worked, orange with the system's message when not.
struct FormatResult
{
    enum Kind { none, formatted, failed };
    Kind kind = none;
    QString text;

    friend bool operator==(const FormatResult &, const FormatResult &) = default;
};
FormatResult formatResult(const FormatState &state);

// The tooltip of the "Format Card…" button.
QString formatHelp(bool canFormat, const std::optional<FormatReadiness> &readiness);

// The selected card's actions, in menu order; a separator sits between `forget` and `eject`. While the last look
// before an erase tells how far its comparing is, `stopFormat` takes the place of `format`.
struct Action
{
    enum Kind { format, stopFormat, forget, eject, makeWritable };
    Kind kind;
    QString text;
    bool enabled = false;

    friend bool operator==(const Action &, const Action &) = default;
};
QList<Action> actions(const MainWindowModel &model);

} // namespace CardStage
