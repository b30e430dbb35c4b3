#pragma once

#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

class FlowStream;

// The chevron between two stage panels, in a column 28 points wide: lit in the accent colour when work can move on,
// and while work flows, dimmed under a stream of moving dots (never with reduced motion). Decoration only: assistive
// technologies skip it.
class FunnelArrow : public QWidget
{
    Q_OBJECT

public:
    FunnelArrow(bool lit, bool flowing, QWidget *parent = nullptr);

    bool isLit() const { return m_lit; }
    void setLit(bool lit);
    bool isFlowing() const { return m_flowing; }
    void setFlowing(bool flowing);

    // The dots show: flowing, and motion allowed.
    bool flowShows() const;
    // 0 unlit to 1 lit, and 0 without to 1 with the flow, as drawn now.
    double litAmount() const { return m_litAmount.value(); }
    double flowAmount() const { return m_flowAmount.value(); }
    FlowStream *stream() const { return m_stream; }

    static constexpr int columnWidth = 28;
    static constexpr QSize streamSize{32, 12};

    QSize sizeHint() const override { return {columnWidth, 40}; }
    QSize minimumSizeHint() const override { return {columnWidth, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followFlow(bool animated);
    void placeStream();

    ThemeWatcher m_theme;
    MotionValue m_litAmount;
    MotionValue m_flowAmount;
    FlowStream *m_stream;
    bool m_lit;
    bool m_flowing;
};
