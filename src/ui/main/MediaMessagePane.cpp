/*
 * Paints a symbol, a title and an explanation around the middle of the widget. setMessage stores
 * the three strings and asks for a repaint; paintEvent and sentence() both read them from there.
 * Colours are looked up at each paint, so none are stored that a theme change could leave stale.
 */
#include "ui/main/MediaMessagePane.h"

#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QPainter>

void MediaMessagePane::setMessage(const QString &symbol, const QString &title, const QString &explanation)
{
    m_symbol = symbol;
    m_title = title;
    m_explanation = explanation;
    // Painted, so a screen reader is told the same words.
    setAccessibleName(title);
    setAccessibleDescription(explanation);
    update();
}

QString MediaMessagePane::sentence() const
{
    // With either part empty there is nothing to join, and back() below needs a title that is not
    // empty.
    if (m_explanation.isEmpty() || m_title.isEmpty())
        return m_title + m_explanation;
    const QChar last = m_title.back();
    // "Sound" and "No output" become "Sound. No output", while "Ready?" gets only a space.
    const bool ended = last == u'.' || last == u'?' || last == u'!' || last == u'\u2026';
    return m_title + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) + m_explanation;
}

void MediaMessagePane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = ThemeEnvironment::of(this)->theme().isDark;
    const QColor ink = SystemColors::secondary(dark);
    const QPointF centre = QRectF(rect()).center();
    // The offsets stack without overlap: the symbol's box ends 16 above the centre, the title runs
    // from 6 above to 16 below, and the explanation starts at 18 below.
    Symbol::paint(painter, QRectF(centre.x() - 32, centre.y() - 80, 64, 64), m_symbol,
                  ink, 56);
    painter.setPen(SystemColors::label(dark));
    painter.setFont(TextStyles::headline());
    painter.drawText(QRectF(0, centre.y() - 6, width(), 22), Qt::AlignHCenter | Qt::AlignTop, m_title);
    painter.setPen(ink);
    painter.setFont(TextStyles::callout());
    painter.drawText(QRectF(24, centre.y() + 18, width() - 48, 60), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     m_explanation);
}
