#pragma once

#include "ui/main/RecentRow.h"
#include "ui/theme/ThemeWatcher.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class CardController;
class HistoryController;
class Ledger;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SymbolIcon;
class SymbolLabel;

// The newest verified copies in the ledger, newest first (at most 50), each with its file, card, time and size; a
// row can show its copy in the file manager or be forgotten. Follows the ledger: a forgotten entry leaves at once,
// and a burst of changes (an offload recording copy after copy) is redrawn once; while the view is hidden, it is
// redrawn when it shows. 440 by 480 points.
class RecentOffloadsView : public QWidget
{
    Q_OBJECT

public:
    RecentOffloadsView(const Ledger &ledger, const RecentRow::Actions &actions, QWidget *parent = nullptr);
    // Forgets through the history, and only while no offload of `cards` runs; shows copies with the file manager.
    // `revealCopy` shows a copy in its folder; without it the file manager is asked directly.
    static RecentOffloadsView *forHistory(const Ledger &ledger, HistoryController &history,
                                          const CardController &cards, QWidget *parent = nullptr,
                                          std::function<void(const QString &copy)> revealCopy = {});

    static constexpr int shownEntries = 50;
    static constexpr QSize fixedSize{440, 480};

    // The entries shown, newest first.
    static QList<LedgerEntry> recent(const QList<LedgerEntry> &entries);

    QString totalText() const;
    bool isEmptyStateShown() const;
    QList<RecentRow *> rows() const;
    SymbolLabel *errorLine() const { return m_error; }
    // Reads the ledger again now rather than on the next turn of the event loop.
    void reload();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleReload();
    void restyle();
    bool isDark() const;
    void showError();

    const Ledger &m_ledger;
    RecentRow::Actions m_actions;
    QTimer m_reload;
    QLabel *m_total;
    QLabel *m_emptyText = nullptr;
    SymbolIcon *m_clock = nullptr;
    SymbolLabel *m_error = nullptr;
    QStackedWidget *m_stack;
    QWidget *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_list = nullptr;
    QStringList m_shownIDs;
    bool m_stale = false; // the ledger changed while the view was hidden
    // The error's words take the theme's readable orange.
    ThemeWatcher m_theme{this, [this] {
                             if (m_error)
                                 showError();
                         }};
};
