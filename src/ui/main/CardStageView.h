#pragma once

#include "ui/main/BadgeGlow.h"
#include "ui/main/CardListKeys.h"
#include "ui/main/CardListView.h"
#include "ui/main/CardRowDelegate.h"
#include "ui/main/CardRowMotions.h"
#include "ui/main/CardRowPress.h"
#include "ui/theme/HoverLifts.h"
#include "ui/theme/SpinnerPhase.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

#include <optional>

class CardListModel;
class InsertCardPrompt;
class MainWindowModel;
class QListView;
class QMenu;
class QStackedWidget;
class StagePanel;

// The first stage of the main window: the mounted cards, the selected one marked with its detail line, its format
// status and its actions; an invitation to insert a card while there is none. A click asks the model to select a
// card (selecting the selected card scans it again); nothing is decided here.
class CardStageView : public QWidget
{
    Q_OBJECT

public:
    explicit CardStageView(MainWindowModel &model, QWidget *parent = nullptr);
    ~CardStageView() override;

    StagePanel *panel() const { return m_panel; }
    QListView *list() const { return m_list; }
    CardListModel *rows() const { return m_rows; }
    InsertCardPrompt *prompt() const { return m_prompt; }
    // The prompt shows rather than the list.
    bool showsPrompt() const;

    // What a click at `point` (in the list's viewport) does: select the card there, or open the actions menu.
    void clickAt(const QPoint &point);
    // The menu the actions button or the context menu shows for the row at `point`; none off the selected, mounted
    // card. Owned by the caller.
    QMenu *menuAt(const QPoint &point);
    // Opens the actions menu of the selected, mounted card under its actions button, as a click on the button does;
    // the menu, or none when no row carries actions or the rows changed without the user a moment ago.
    QMenu *openActionsMenu();
    // A press on the actions, or a key that opens them, acts now: the moment after the rows last changed without the
    // user is over.
    bool actionsTakePresses() const { return m_press.mayAct(); }
    QRect actionsButtonRect() const;
    // The tooltip of the actions button or of the ready badge under `point`, or the whole name of a card whose row
    // shows it shortened (with the row's own help after it); empty elsewhere.
    QString helpAt(const QPoint &point) const;
    // The entrance, the selection, the bounce and the lift of the row of a card path, as drawn now.
    CardRowDelegate::Look look(const QString &path) const;
    // The card path of the row under the pointer; empty when there is none.
    QString hoveredPath() const { return m_hovered; }
    // The rows' own lifts, by card path.
    const HoverLifts<QString> &lifts() const { return m_lifts; }
    // The strength of the "Ready to format" badge's glow, as drawn now.
    double badgeGlow() const { return m_badgeGlow.value(); }
    // How far the spinner of the card being formatted has turned, as drawn now.
    double spinnerTurn() const { return m_spinner.turn(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    // The card at `from` is mounted at `to` now, the same card: whatever is kept of its row by its path follows it.
    void follow(const CardVolume &from, const CardVolume &to);
    void followBusy();
    // The row under the pointer lifts, and the one it left settles back.
    void hover(const QString &path);
    // A card that has just become the selected one is scrolled wholly into view, and kept there while its row grows
    // to take its status line.
    void keepSelectionInView();
    // The selected card may be scrolled into view: the pointer is not over the list, where it would move the row
    // under it, or the selection is the user's own choice.
    bool mayBringSelectionIntoView() const;
    // Notes whether the selected card's row, where it is listed as mounted, is in view.
    void noteSelectionInView();
    void choose(const CardVolume &card);

    MainWindowModel &m_model;
    std::optional<QString> m_selectionShown; // the selected card as the list last showed it
    StagePanel *m_panel;
    QStackedWidget *m_stack;
    InsertCardPrompt *m_prompt;
    CardListView *m_list;
    CardListModel *m_rows;
    CardRowDelegate *m_delegate;
    QString m_hovered;
    QString m_chosen; // the card the user last chose, while it is the selected one
    bool m_choosing = false; // the selection changing is the user's choice
    bool m_selectionInView = true; // the selected card was in view when the rows last changed
    // Last: it may call back into the view as soon as it exists.
    ThemeWatcher m_theme;
    CardListKeys m_keys;
    CardRowPress m_press;        // a click acts only on the row it was pressed on; times its moment on the theme's clock
    CardRowMotions m_rowMotions; // animates through the theme watcher
    BadgeGlow m_badgeGlow;       // likewise
    HoverLifts<QString> m_lifts; // likewise
    SpinnerPhase m_spinner;      // likewise
};
