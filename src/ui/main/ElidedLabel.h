#pragma once

#include <QWidget>

// One line of plain text that gives way when space runs short: it is shortened with an ellipsis (in the middle by
// default) instead of pushing its neighbours, always for the width it has when drawn. Its accessible name is always the
// whole text, and so is its tooltip while it is shortened. Drawn in its foreground role's colour unless given one.
class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setElideMode(Qt::TextElideMode mode);
    // Left by default; only the horizontal part counts.
    void setAlignment(Qt::Alignment alignment);
    void setTextColor(const QColor &color);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void followCut();
    int lineHeight() const;

    QString m_text;
    Qt::TextElideMode m_mode = Qt::ElideMiddle;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QColor m_color;
};
