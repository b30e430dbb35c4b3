#pragma once

#include <QPixmap>
#include <QWidget>

#include <optional>

// A picture of a widget as it was drawn, lying where the widget stood: what is left on screen of something that went
// or changed, while it fades away (and perhaps sinks) in place of a jump. It takes no clicks and no focus. Its owner
// says how it is drawn at each moment (setPose); nothing in it moves on its own.
class Snapshot : public QWidget
{
    Q_OBJECT

public:
    explicit Snapshot(QWidget *parent);

    // Takes the picture of `source` as it is drawn now and shows it at `place` (in the parent's coordinates), fully
    // opaque.
    void take(QWidget &source, const QRect &place);
    // Lets go of the picture and hides.
    void drop();
    bool hasPicture() const { return !m_picture.isNull(); }
    // Where the picture lies at rest.
    QRect place() const { return m_place; }

    // Draws the picture at `opacity`, `offset` points below its place (clipped by the parent).
    void setPose(double opacity, qreal offset = 0);
    double opacity() const { return m_opacity; }
    qreal offset() const { return m_offset; }
    // Draws only the part of the picture above `edge` (in the parent's coordinates): what comes in below it is
    // never drawn over. None: the whole picture.
    void setBottomEdge(std::optional<int> edge);
    // The part of the parent the picture is drawn over now; empty while nothing of it shows.
    QRect shownRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The part of the parent the picture covers as drawn, shown or not.
    QRect drawnRect() const;

    QPixmap m_picture;
    QRect m_place;
    double m_opacity = 1;
    qreal m_offset = 0;
    std::optional<int> m_bottomEdge;
};
