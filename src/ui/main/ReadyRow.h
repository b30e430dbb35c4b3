#pragma once

#include "ui/theme/PressSettle.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

class OffloadBarModel;
struct OffloadBarState;
class QPushButton;
class QShortcut;
class SymbolLabel;
class ThemeProminentButton;

// The offload bar's row while nothing is copying: on the left how far the last look before an erase has compared,
// with its Stop, or the last card format's result, or what stands in the way of an offload, or that all is ready; on
// the right the Offload button, which is the window's Return key while
// nothing stands in the way. The button takes a press only once the plan it would start is known, and not for a
// moment after the card it would offload, or what that card holds, changed without the user.
class ReadyRow : public QWidget
{
    Q_OBJECT

public:
    explicit ReadyRow(OffloadBarModel &model, QWidget *parent = nullptr);

    static QString readyText() { return QStringLiteral("Ready. Every file is verified with SHA-256 after copying."); }

    SymbolLabel *statusLine() const { return m_status; }
    QPushButton *stopCheckButton() const { return m_stopCheck; }
    ThemeProminentButton *offloadButton() const { return m_button; }

private:
    void refresh();
    // The line's words about erasing the card, or what stands in the way of an offload, or that all is ready.
    void showFormatState(const OffloadBarState &state, bool comparing);
    void press();
    bool canStart() const;

    OffloadBarModel &m_model;
    ThemeWatcher m_theme;
    PressSettle m_settle;
    quint64 m_unpromptedSeen = 0;
    SymbolLabel *m_status;
    QPushButton *m_stopCheck;
    ThemeProminentButton *m_button;
    QList<QShortcut *> m_shortcuts;
};
