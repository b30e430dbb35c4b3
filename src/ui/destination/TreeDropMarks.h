#pragma once

#include "ui/destination/TreeRow.h"
#include "ui/theme/MotionValue.h"

#include <QWidget>

#include <functional>
#include <optional>

class ThemeWatcher;

// Draws the drop marks of one row of the layout tree over the row's children; takes no pointer events. A mark fades
// in and out over 0.12 seconds (at once with reduced motion); one that fades out keeps its place meanwhile. A slot
// line also grows from 0.6 of its size out of its ring as it comes, and shrinks back into it as it goes, so the eye
// follows the slot it points at.
class TreeDropMarks : public QWidget
{
public:
    // The rectangle of the inline mark for a slot between the row's name pieces; empty without measured pieces.
    using InlineMarker = std::function<QRectF(int slot)>;

    TreeDropMarks(const ThemeWatcher &theme, const TreeRow &row, InlineMarker inlineMarker, QWidget *parent);

    // The mark's opacity as drawn now (0 without one).
    double opacity() const { return m_place ? m_opacity.value() : 0.0; }
    // How large a slot line is drawn now, about its ring: 0.6 when it is not shown, 1 when it is fully there.
    double lineScale() const;

    // Shows the mark when the drag's target is this row, and lets it go otherwise.
    void follow(const std::optional<TreeDropTarget> &target);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ThemeWatcher &m_theme;
    QString m_rowID;
    int m_depth;
    InlineMarker m_inlineMarker;
    MotionValue m_opacity;
    std::optional<TreeDropPlace> m_place;
};
