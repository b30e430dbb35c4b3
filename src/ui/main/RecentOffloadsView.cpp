/*
 * Shows the tail of the ledger as a list of rows, or a placeholder when there is nothing to list,
 * under a header with the full count and a line for the ledger's last error. Ledger signals lead
 * to scheduleReload, which either starts a zero-length timer or, while the view is hidden, marks
 * it stale for showEvent to catch up. Both paths end in reload, which rebuilds the rows only when
 * the listed ids differ. Colours take a separate path, from changeEvent to restyle.
 */
#include "ui/main/RecentOffloadsView.h"

#include "app/history/HistoryController.h"
#include "app/cards/CardController.h"
#include "ui/main/FinderReveal.h"
#include "ui/main/SymbolIcon.h"
#include "ui/main/SymbolLabel.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

RecentOffloadsView::RecentOffloadsView(const Ledger &ledger, const RecentRow::Actions &actions, QWidget *parent)
    : QWidget(parent), m_ledger(ledger), m_actions(actions)
{
    setObjectName(QStringLiteral("recentOffloads"));
    setFixedSize(fixedSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 14, 14, 14);
    auto *title = new QLabel(QStringLiteral("Recent Offloads"), header);
    title->setFont(TextStyles::headline());
    m_total = new QLabel(header);
    m_total->setObjectName(QStringLiteral("total"));
    m_total->setTextFormat(Qt::PlainText);
    m_total->setFont(TextStyles::caption());
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_total);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);

    m_error = new SymbolLabel(this);
    m_error->setObjectName(QStringLiteral("ledgerError"));
    m_error->setTextFont(TextStyles::caption());
    m_error->setWrapping(true);
    m_error->setContentsMargins(10, 10, 10, 10);
    m_error->hide();

    m_stack = new QStackedWidget(this);
    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    m_clock = new SymbolIcon(QStringLiteral("clock"), QColor(), 36, m_empty);
    auto *emptyTitle = new QLabel(QStringLiteral("No Offloads Yet"), m_empty);
    emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle->setFont(TextStyles::sized(17, QFont::DemiBold));
    m_emptyText = new QLabel(QStringLiteral("Files you offload will be listed here."), m_empty);
    emptyColumn->addWidget(m_clock, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_scroll);

    column->addWidget(header);
    column->addWidget(divider);
    column->addWidget(m_error);
    column->addWidget(m_stack, 1);

    // A single shot of zero length fires once control is back in the event loop. Signals emitted
    // in one go therefore share one reload, and the rows are not replaced in the middle of the
    // signal that reported the change.
    m_reload.setSingleShot(true);
    m_reload.setInterval(0);
    connect(&m_reload, &QTimer::timeout, this, &RecentOffloadsView::reload);
    connect(&m_ledger, &Ledger::entriesChanged, this, &RecentOffloadsView::scheduleReload);
    connect(&m_ledger, &Ledger::lastErrorChanged, this, &RecentOffloadsView::scheduleReload);
    restyle();
    reload();
}

// Qt can deliver a palette or style change while the constructor is still running. m_emptyText is
// created after m_total, m_error and m_clock, so once it is set the other widgets used here exist
// too.
void RecentOffloadsView::restyle()
{
    // The view is built once and kept: its colours follow every change of the palette (a switch between light and
    // dark), not the one it was built in.
    if (!m_emptyText)
        return;
    for (QLabel *label : {m_total, m_emptyText}) {
        QPalette secondary = label->palette();
        secondary.setColor(QPalette::WindowText, SystemColors::secondary(isDark()));
        label->setPalette(secondary);
    }
    m_clock->setColor(SystemColors::secondary(isDark()));
    showError();
}

bool RecentOffloadsView::isDark() const
{
    // Lightness runs from 0 to 255, so a window colour in the lower half counts as dark.
    return palette().color(QPalette::Window).lightness() < 128;
}

void RecentOffloadsView::showError()
{
    const QString error = m_ledger.lastError();
    // The text is set even when it is empty, so an error that has been cleared leaves no old words
    // behind in the hidden line.
    m_error->set(QStringLiteral("exclamationmark.triangle"), error, hexColor(m_theme.theme().warningText()));
    m_error->setVisible(!error.isEmpty());
}

void RecentOffloadsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

RecentOffloadsView *RecentOffloadsView::forHistory(const Ledger &ledger, HistoryController &history,
                                                   const CardController &cards, QWidget *parent,
                                                   std::function<void(const QString &copy)> revealCopy)
{
    RecentRow::Actions actions;
    // The actions hold references to the history and the cards, so both must outlive the view and
    // its rows.
    actions.forget = [&history](const LedgerEntry &entry) { history.forgetLedgerEntry(entry); };
    actions.isBusy = [&cards] { return cards.isBusy(); };
    // The file manager opens the copy's folder with the copy selected.
    actions.reveal = [revealCopy = std::move(revealCopy)](const LedgerEntry &entry) {
        if (revealCopy)
            revealCopy(entry.destinationPath);
        else
            FinderReveal::show(FinderReveal::Target{FinderReveal::Target::select, entry.destinationPath});
    };
    return new RecentOffloadsView(ledger, actions, parent);
}

QList<LedgerEntry> RecentOffloadsView::recent(const QList<LedgerEntry> &entries)
{
    QList<LedgerEntry> newest;
    const qsizetype count = std::min<qsizetype>(entries.size(), shownEntries);
    newest.reserve(count);
    // Walks back from the end, where the newest entry is expected. With 60 entries the count is 50
    // and i runs from 59 down to 10; with none, i starts at -1 and the loop does not run.
    for (qsizetype i = entries.size() - 1; i >= entries.size() - count; --i)
        newest.append(entries[i]);
    return newest;
}

QString RecentOffloadsView::totalText() const
{
    return m_total->text();
}

bool RecentOffloadsView::isEmptyStateShown() const
{
    return m_stack->currentWidget() == m_empty;
}

QList<RecentRow *> RecentOffloadsView::rows() const
{
    // There is no list before the first entry arrives or in the empty state, and the result is
    // then empty.
    return m_list ? m_list->findChildren<RecentRow *>(Qt::FindDirectChildrenOnly) : QList<RecentRow *>{};
}

void RecentOffloadsView::scheduleReload()
{
    // Rebuilding the rows costs the main thread a few milliseconds after every file an offload records; nobody sees
    // them while the popover is closed.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    // A reload that is already pending will read this change too, so the timer is not started
    // again.
    if (!m_reload.isActive())
        m_reload.start();
}

void RecentOffloadsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        reload();
}

void RecentOffloadsView::reload()
{
    // This reload covers whatever a pending timer or a stale mark was waiting for, so both are
    // cleared first. Otherwise a direct call would be followed by a needless second one.
    m_reload.stop();
    m_stale = false;
    // The whole list is never copied here: an offload changes the ledger after every file, and a ledger of years holds
    // a hundred thousand entries.
    m_total->setText(QString::number(m_ledger.count()) + QStringLiteral(" total"));

    showError();

    // The ledger hands over at most 50 entries, and recent() turns them round so that the last one
    // comes first.
    const QList<LedgerEntry> newest = recent(m_ledger.newest(shownEntries));
    QStringList ids;
    for (const LedgerEntry &entry : newest)
        ids.append(entry.id());
    // The same ids in the same order keep the existing rows and, with them, the scroll position.
    // The total and the error are already up to date by now. Without a list the code goes on, so
    // that an empty ledger still reaches the placeholder on the first call, when both id lists are
    // empty.
    if (m_list && ids == m_shownIDs)
        return;
    m_shownIDs = ids;
    if (newest.isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        // takeWidget passes ownership to the caller, so the old list is deleted here together with
        // its rows. Clearing m_list keeps rows() from reaching into it and makes the next reload
        // build a new one.
        delete m_scroll->takeWidget();
        m_list = nullptr;
        return;
    }
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    for (const LedgerEntry &entry : newest)
        rows->addWidget(new RecentRow(entry, m_actions, list));
    // The stretch takes up the spare height, so a few rows stay together at the top.
    rows->addStretch(1);
    delete m_scroll->takeWidget();
    // The scroll area owns the list from here on; m_list only points to it and has to change
    // whenever the list is replaced.
    m_scroll->setWidget(list);
    m_list = list;
    m_stack->setCurrentWidget(m_scroll);
}
