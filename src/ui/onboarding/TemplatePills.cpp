/*
 * Lays a template out on a single line by splitting it into literal and token pieces and placing
 * them from left to right. sizeHint and paintEvent each split the text afresh and walk the pieces
 * with the same font, pill sizes and gaps, so spacing changes belong in both. The pill's look and
 * measurements come from TokenPill.
 */
#include "ui/onboarding/TemplatePills.h"

#include "app/destination/TemplateRuns.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/TokenPill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

TemplatePills::TemplatePills(const QString &text, qreal points, const OnboardingMetrics &metrics, bool dark,
                             QWidget *parent)
    : QWidget(parent), m_text(text), m_points(points), m_metrics(metrics), m_dark(dark)
{
    // Fixed both ways: a layout gives the widget exactly its sizeHint, so the line is neither
    // squeezed nor stretched.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void TemplatePills::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize TemplatePills::sizeHint() const
{
    const QFontMetricsF fm(m_metrics.font(m_points, QFont::Normal, true));
    qreal width = 0;
    // Starting from the font's height keeps an empty template one line tall.
    qreal height = fm.height();
    const QList<TemplateRuns::Piece> pieces = TemplateRuns::split(m_text);
    for (const TemplateRuns::Piece &piece : pieces) {
        if (piece.kind == TemplateRuns::Piece::Kind::literal) {
            width += fm.horizontalAdvance(piece.text);
        } else {
            const QSizeF pill = TokenPill::size(piece.text, m_points, m_metrics);
            width += pill.width();
            height = std::max(height, pill.height());
        }
    }
    // Gaps lie only between pieces: three pieces add two gaps, 4 points in all. The check also
    // keeps an empty list from adding a negative width.
    if (pieces.size() > 1)
        width += m_metrics.px(2) * qreal(pieces.size() - 1);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void TemplatePills::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = m_metrics.font(m_points, QFont::Normal, true);
    const QFontMetricsF fm(font);
    qreal x = 0;
    const qreal middle = height() / 2.0;
    for (const TemplateRuns::Piece &piece : TemplateRuns::split(m_text)) {
        if (piece.kind == TemplateRuns::Piece::Kind::literal) {
            const qreal w = fm.horizontalAdvance(piece.text);
            painter.setFont(font);
            painter.setPen(OnboardingPalette{m_dark}.primaryText());
            // The rectangle is one pixel wider than the measured text, as slack for rounding. `x`
            // advances by `w` alone, so the slack does not add up.
            painter.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, piece.text);
            x += w;
        } else {
            const QSizeF pill = TokenPill::size(piece.text, m_points, m_metrics);
            // Centred on the same middle line as the literal text. TokenPill::paint restores the
            // painter, so its font and pen do not leak into the next piece.
            TokenPill::paint(painter, QPointF(x, middle - pill.height() / 2), piece.text, piece.token, m_points,
                             m_metrics, m_dark);
            x += pill.width();
        }
        // Also added after the last piece, where nothing follows to be moved by it.
        x += m_metrics.px(2);
    }
}
