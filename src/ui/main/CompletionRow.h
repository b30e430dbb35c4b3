#pragma once

#include "app/offload/OffloadBarState.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CompletionBurst;
class CountUpText;
class DrawnCheckmark;
class OffloadBarModel;
class Popover;
class QLabel;
class QPushButton;
class QShortcut;
class SymbolIcon;
class SymbolLabel;
class ThemeProminentButton;

// The offload bar's row once a run has ended: how it ended (a drawn check mark with a glow and a burst for a clean
// run, otherwise a symbol that bounces once), the counts, the card's eject and format state, and what to do next:
// look at the problems, show the copies, format or eject the card, and Done (the Return key). Made afresh for each
// finished run, so its appearance plays once.
class CompletionRow : public QWidget
{
    Q_OBJECT

public:
    // `done` is what Done does (the bar's dismissal).
    CompletionRow(OffloadBarModel &model, std::function<void()> done, QWidget *parent = nullptr);
    ~CompletionRow() override;

    QString title() const;
    // The count line with its final figures (what it counts up to).
    QString countLine() const;
    bool isClean() const { return m_clean; }

    // The card's Format button and format status, made by the card stage's views; the row places them and hides the
    // button once the card is gone.
    void setFormatViews(QWidget *statusLine, QWidget *button);

    QPushButton *problemsButton() const { return m_problems; }
    QPushButton *showInFilesButton() const { return m_showInFiles; }
    QPushButton *ejectButton() const { return m_eject; }
    ThemeProminentButton *doneButton() const { return m_done; }
    SymbolIcon *resultSymbol() const { return m_symbol; }
    DrawnCheckmark *checkmark() const { return m_checkmark; }
    CompletionBurst *burst() const { return m_burst; }
    SymbolLabel *formatResult() const { return m_formatResult; }
    CountUpText *countText() const { return m_count; }
    Popover *problemsPopover() const;
    double glow() const { return m_glow.value(); }
    void showProblems();
    // Seconds after the row appears before a result symbol bounces.
    static constexpr double bounceDelay = 0.15;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeBurst();
    OffloadSummary summary() const;

    OffloadBarModel &m_model;
    std::function<void()> m_onDone;
    ThemeWatcher m_theme;
    MotionValue m_glow;
    bool m_clean = false;
    bool m_appeared = false;

    QWidget *m_icon = nullptr;
    SymbolIcon *m_symbol = nullptr;
    DrawnCheckmark *m_checkmark = nullptr;
    CompletionBurst *m_burst = nullptr;
    QLabel *m_title;
    QWidget *m_statusSlot;
    CountUpText *m_count;
    SymbolLabel *m_formatResult;
    QPushButton *m_problems;
    QPushButton *m_showInFiles;
    QWidget *m_formatSlot;
    QPointer<QWidget> m_formatButton;
    QPushButton *m_eject;
    ThemeProminentButton *m_done;
    QList<QShortcut *> m_shortcuts;
    QPointer<Popover> m_popover;
};
