#pragma once

#include "ui/main/BadgeGlow.h"
#include "ui/main/models/CardStage.h"
#include "ui/theme/SpinnerPhase.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

class MainWindowModel;

// The one line about formatting the selected card: a spinner with "Formatting…", "Formatted", the green "Ready to
// format" badge, or why the card is not ready yet. The card row paints the same line with paint(); the widget is for
// hosts that place it among other widgets.
class FormatStatusLine : public QWidget
{
    Q_OBJECT

public:
    explicit FormatStatusLine(MainWindowModel &model, QWidget *parent = nullptr);

    CardStage::FormatStatus status() const { return m_status; }
    double badgeGlow() const { return m_glow.value(); }
    double sealScale() const { return m_glow.sealScale(); }
    // How far the spinner has turned, as drawn now.
    double spinnerTurn() const { return m_spinner.turn(); }

    // The lines the text takes within `width` (no limit at 0): its words wrap onto as many lines as they need, so a
    // reason the card is not ready is never cut short. The badge stays on one line.
    static QStringList lines(const CardStage::FormatStatus &status, qreal width = 0);
    // The line's size within `width` (its natural size at 0), and the line drawn at the left of `rect`, as wide as
    // `rect`. `spin` turns the spinner (0 to 1); `glow` is the strength of the badge's glow (0 to 1) and `seal` the
    // scale of the badge's seal as it bounces.
    static QSize sizeFor(const CardStage::FormatStatus &status, qreal width = 0);
    static void paint(QPainter &painter, const QRectF &rect, const CardStage::FormatStatus &status,
                      const ResolvedTheme &theme, qreal spin, qreal glow, qreal seal = 1.0);
    static QString badgeHelp();
    // The tooltip of the line: the badge's explanation, else none.
    static QString help(const CardStage::FormatStatus &status);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    MainWindowModel &m_model;
    ThemeWatcher m_theme;
    CardStage::FormatStatus m_status;
    SpinnerPhase m_spinner;
    BadgeGlow m_glow;
};
