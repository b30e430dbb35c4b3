#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/StageState.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

// The header row of a stage panel: a round step badge (the number, or a check mark once the stage is done) and the
// stage's title, shortened with an ellipsis when the stage is too narrow for it and then given whole as the tooltip.
// A change of state cross-fades over 0.35 seconds. For assistive technologies it is one heading, "Step 2, Media,
// needs your attention".
class StageHeader : public QWidget
{
    Q_OBJECT

public:
    StageHeader(int number, const QString &title, StageState state, QWidget *parent = nullptr);

    int number() const { return m_number; }
    QString title() const { return m_title; }
    StageState state() const { return m_state; }
    void setState(StageState state);
    void setTitle(const QString &title);
    // The title as drawn at the current width.
    QString shownTitle() const;

    static constexpr int badgeSize = 22;
    static QString accessibleText(int number, const QString &title, StageState state);
    // The badge's fill for a state (a gradient when active and not plain), painted over `rect`.
    static QBrush badgeFill(const ResolvedTheme &theme, StageState state, const QRectF &rect);

    // How far the latest change of state has come (1 when at rest).
    double transition() const { return m_transition.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void followCut();
    void paintBadge(QPainter &painter, StageState state, double opacity) const;
    void updateAccessibleText();

    ThemeWatcher m_theme;
    MotionValue m_transition;
    int m_number;
    QString m_title;
    StageState m_state;
    StageState m_previous;
    bool m_appeared = false;
};
