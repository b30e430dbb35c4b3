#include "ui/main/ElidedLabel.h"

#include "ui/theme/PlainToolTip.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    followCut();
    updateGeometry();
    update();
}

void ElidedLabel::followCut()
{
    // A text shortened for its width is given whole on hover; screen readers have it whole always.
    ::followCut(*this, shownText(), m_text);
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followCut();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        followCut();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    followCut();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void ElidedLabel::setTextColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, m_mode, width());
}

int ElidedLabel::lineHeight() const
{
    // A pixel above and below the font's box: underscores and descenders sit on its bottom edge, and antialiasing
    // spills past it.
    return int(std::ceil(QFontMetricsF(font()).height())) + 2;
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text), lineHeight()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, lineHeight()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color.isValid() ? m_color : palette().color(foregroundRole()));
    painter.drawText(rect(), m_alignment | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}
