/*
 * Paints a one-line key of two entries, each a symbol followed by its text. sizeHint() adds up the
 * same gaps that paintEvent() steps through, so the two must change together.
 */
#include "ui/destination/Legend.h"

#include "ui/destination/DestinationStyle.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"

#include <QPainter>

namespace {
const QString newText = QStringLiteral("New");
const QString thereText = QStringLiteral("Already there");
} // namespace

Legend::Legend(QWidget *parent) : QWidget(parent), m_theme(this)
{
    setObjectName(QStringLiteral("legend"));
    setFont(DestinationStyle::caption2());
    // The texts are only painted, so a screen reader gets them from this name.
    setAccessibleName(newText + QStringLiteral(", ") + thereText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize Legend::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int icon = metrics.height();
    // With a line height of 14 and texts 20 and 70 wide: 14 + 3 + 20 + 10 + 14 + 3 + 70 = 134 wide
    // and 16 high.
    return {icon + 3 + metrics.horizontalAdvance(newText) + 10 + icon + 3 + metrics.horizontalAdvance(thereText),
            metrics.height() + 2};
}

void Legend::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.theme().isDark;
    const QFontMetricsF metrics(font());
    const qreal icon = metrics.height();
    qreal x = 0;
    // `x` is captured by reference and moved on, so the second call starts 10 after the end of the
    // first text.
    auto entry = [&](const QString &symbol, const QColor &color, const QString &text) {
        Symbol::paint(painter, QRectF(x, 1, icon, icon), symbol, color, icon - 1);
        x += icon + 3;
        painter.setFont(font());
        painter.setPen(SystemColors::secondary(dark));
        const qreal w = metrics.horizontalAdvance(text);
        painter.drawText(QRectF(x, 1, w + 1, icon), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += w + 10;
    };
    entry(QStringLiteral("folder"), m_theme.theme().accent(), newText);
    entry(QStringLiteral("folder.fill"), SystemColors::secondary(dark), thereText);
}
