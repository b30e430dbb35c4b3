/*
 * Draws the drag capsule and runs the drag itself. run() builds the text payload and the picture,
 * then blocks until the drop or cancel. Meanwhile a counter shared by the whole process makes
 * active() true for code that runs during the drag.
 */
#include "ui/destination/DragChip.h"

#include "ui/destination/DestinationStyle.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

namespace DragChip {

namespace {
int g_active = 0;
}

QPixmap pixmap(const QString &text, const QString &symbol, bool dark, qreal dpr)
{
    const QFont font = TextStyles::caption(QFont::Medium);
    const QFontMetricsF metrics(font);
    const qreal iconSize = metrics.height();
    // Text 50 wide and 14 high gives 8+14+4+50+8 = 84 by 4+14+4 = 22.
    const QSizeF size(8 + iconSize + 4 + metrics.horizontalAdvance(text) + 8, 4 + metrics.height() + 4);
    // Allocated in device pixels but painted in logical ones: 84 by 22 at ratio 2 becomes 168 by
    // 44.
    QPixmap pixmap((size * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SystemColors::material(dark));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), size.height() / 2, size.height() / 2);
    Symbol::paint(painter, QRectF(8, 4, iconSize, iconSize), symbol, SystemColors::label(dark), iconSize);
    painter.setFont(font);
    painter.setPen(SystemColors::label(dark));
    painter.drawText(QRectF(8 + iconSize + 4, 4, size.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    return pixmap;
}

void run(QWidget *source, const QString &payloadText, const QString &chipText, const QString &symbol, bool dark)
{
    auto *drag = new QDrag(source);
    auto *data = new QMimeData;
    data->setText(payloadText);
    drag->setMimeData(data);
    drag->setPixmap(pixmap(chipText, symbol, dark, source->devicePixelRatioF()));
    ++g_active;
    // The count must bracket this blocking call; Qt disposes of the QDrag afterwards.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    --g_active;
}

bool active()
{
    return g_active > 0;
}

} // namespace DragChip
