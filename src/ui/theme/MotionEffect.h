#pragma once

#include <QGraphicsEffect>

// A widget drawn faded, shifted down by an offset or scaled about its centre while it comes, goes or answers a drag.
// Qt lays a widget out where it stands and cannot move or scale it with its children; the effect moves the picture
// instead, so the layout stays put. Drawn outside its place, the picture is clipped by the parent.
class MotionEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit MotionEffect(QObject *parent = nullptr);

    double opacity() const { return m_opacity; }
    // Points down from the widget's place (negative: up).
    qreal offset() const { return m_offset; }
    double scale() const { return m_scale; }
    void set(double opacity, qreal offset, double scale = 1.0);
    // Kept within its own place: a picture shifted out of it is cut at its edges, so a panel that slides in from
    // behind a header shows from under it instead of over it.
    void setClipped(bool clipped);
    bool isClipped() const { return m_clipped; }

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    double m_opacity = 1;
    qreal m_offset = 0;
    double m_scale = 1;
    bool m_clipped = false;
};
