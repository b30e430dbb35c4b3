/*
 * Draws a media tile in layers. paint() takes the stage's item for the row, fits the tile into its
 * cell and lays down the frame and symbol that chrome() renders and caches. Over that go the
 * thumbnail, if there is one, then the length and file-count chips, the status badge, the corner
 * mark and the two lines of text. The picture rectangle is worked out in both chrome() and
 * paint(), and the two must agree. The cache is mutable because it is filled while painting, from
 * const methods.
 */
#include "ui/main/ClipsGridDelegate.h"

#include "app/MediaStageModel.h"
#include "scanning/DurationFormatting.h"
#include "ui/main/MediaSymbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeWatcher.h"

#include <QPainter>
#include <QPainterPath>

ClipsGridDelegate::ClipsGridDelegate(MediaStageModel &stage, const ThemeWatcher &theme, QWidget *view)
    : QStyledItemDelegate(view), m_stage(stage), m_theme(theme)
{
}

// The gap is added here because paint() takes half of it off each side again: a cell of 140 by 158
// leaves a tile of 132 by 150.
QSize ClipsGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {132 + gap, tileHeight + gap};
}

// Looks the picture up under a key made of its arguments and draws it on a miss. Whatever else
// comes to change the drawing must join the key, or tiles would show a pixmap made for another
// look.
QPixmap ClipsGridDelegate::chrome(const QSizeF &size, qreal scale, bool dark, const QColor &accent, bool selected,
                                  MediaCategory category) const
{
    const QString key = QStringLiteral("%1x%2@%3 %4 %5 %6 %7")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(scale)
                            .arg(dark)
                            .arg(accent.rgba())
                            .arg(selected)
                            .arg(int(MediaCategory::Value(category)));
    if (const auto found = m_chrome.constFind(key); found != m_chrome.cend())
        return *found;
    // Each new tile width makes new keys, so the cache is emptied whole once it has passed its
    // limit. It can hold 65 pictures; the next miss clears them before adding its own.
    if (m_chrome.size() > 64)
        m_chrome.clear();
    // The pixmap is sized in device pixels, and the ratio set on it lets the drawing below stay in
    // tile units: 132 by 150 at scale 2 makes 264 by 300 pixels.
    QPixmap pixmap((size * scale).toSize());
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(QPointF(0, 0), size);
    QPainterPath frame;
    // One unit in, the accent's pen, 2 wide and centred on the path, reaches the pixmap's edge
    // without being cut off.
    frame.addRoundedRect(tile.adjusted(1, 1, -1, -1), 10, 10);
    p.fillPath(frame, SystemColors::primary(dark, 0.04));
    p.setPen(selected ? QPen(accent, 2) : QPen(SystemColors::separator(dark), 1));
    p.drawPath(frame);
    // Must match the picture area in paint(), where the thumbnail covers this symbol. A tile 150
    // high gives a picture 98 high, with 46 left below it for the text.
    const QRectF picture(6, 6, tile.width() - 12, tile.height() - 52);
    QPainterPath picturePath;
    picturePath.addRoundedRect(picture, 6, 6);
    p.fillPath(picturePath, SystemColors::primary(dark, 0.07));
    MediaSymbol::paint(p, picture, MediaStageTexts::categorySymbol(category), SystemColors::tertiary(dark), 30);
    m_chrome.insert(key, pixmap);
    return pixmap;
}

void ClipsGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QList<MediaStageModel::Item> &items = m_stage.items();
    // The row comes from the view's model but the items are read live from the stage, so a row
    // past the end is left unpainted. Returning before save() keeps the painter's state balanced.
    if (index.row() >= items.size())
        return;
    const MediaStageModel::Item &item = items.at(index.row());
    const MediaStageModel::Cell cell = m_stage.cell(item);
    const ResolvedTheme &theme = m_theme.theme();
    const bool dark = theme.isDark;
    const QColor accent = theme.accent();
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QRectF tile = QRectF(option.rect).adjusted(gap / 2.0, gap / 2.0, -gap / 2.0, -gap / 2.0);
    // A tile over the limit is centred in its cell. In a cell 240 wide the tile is 232 wide, moves
    // right by 16 and is then cut to 200; the shift has to be worked out before the width changes.
    if (tile.width() > maxTileWidth) {
        tile.moveLeft(tile.left() + (tile.width() - maxTileWidth) / 2);
        tile.setWidth(maxTileWidth);
    }
    const bool selected = m_stage.selection().selected.contains(item.id);
    const MediaCategory category = MediaCategory::ofName(item.clip.url);
    const qreal scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    p.drawPixmap(tile.topLeft(), chrome(tile.size(), scale, dark, accent, selected, category));

    // Picture area.
    const QRectF picture(tile.left() + 6, tile.top() + 6, tile.width() - 12, tile.height() - 52);
    QPixmap pixmap;
    if (m_pictures)
        pixmap = m_pictures(item.clip, picture.size().toSize(), scale);
    if (!pixmap.isNull()) {
        QPainterPath picturePath;
        picturePath.addRoundedRect(picture, 6, 6);
        // The inner save and restore confine the rounded clip to the thumbnail; otherwise the name
        // and detail below the picture would be clipped away.
        p.save();
        p.setClipPath(picturePath);
        p.drawPixmap(picture.toRect(), pixmap);
        p.restore();
    }
    // Set before the chips, whose widths are measured with the painter's current font.
    p.setFont(TextStyles::caption(QFont::DemiBold));
    if (cell.duration) {
        const QString text = DurationFormatting::shortText(*cell.duration);
        const QRectF chip(picture.left() + 5, picture.bottom() - 19, p.fontMetrics().horizontalAdvance(text) + 10, 15);
        QPainterPath chipPath;
        chipPath.addRoundedRect(chip, 7, 7);
        p.fillPath(chipPath, QColor(0, 0, 0, 150));
        p.setPen(Qt::white);
        p.drawText(chip, Qt::AlignCenter, text);
    }
    if (cell.sidecars > 0) {
        const QString text = u'+' + QString::number(cell.sidecars);
        const qreal width = p.fontMetrics().horizontalAdvance(text) + 10;
        // This chip grows to the left, so its right edge stays 5 inside the picture however many
        // digits the count has.
        const QRectF chip(picture.right() - width - 5, picture.bottom() - 19, width, 15);
        QPainterPath chipPath;
        chipPath.addRoundedRect(chip, 7, 7);
        p.fillPath(chipPath, QColor(0, 0, 0, 150));
        p.setPen(Qt::white);
        p.drawText(chip, Qt::AlignCenter, text);
    }

    // Status badge.
    const QRectF badge(picture.right() - 22, picture.top() + 4, 18, 18);
    using Status = MediaStageModel::Cell::Status;
    QPainterPath disc;
    disc.addEllipse(badge);
    switch (cell.status) {
    case Status::verified:
    case Status::offloaded:
        p.fillPath(disc, dark ? QColor(30, 30, 30, 200) : QColor(255, 255, 255, 220));
        MediaSymbol::paint(p, badge, QStringLiteral("checkmark.circle.fill"),
                      cell.status == Status::verified ? SystemColors::green(dark) : SystemColors::secondary(dark), 17);
        break;
    case Status::missing:
        p.fillPath(disc, dark ? QColor(30, 30, 30, 200) : QColor(255, 255, 255, 220));
        MediaSymbol::paint(p, badge, QStringLiteral("exclamationmark.triangle.fill"), QColor(255, 149, 0), 14);
        break;
    case Status::skipped:
        p.fillPath(disc, dark ? QColor(30, 30, 30, 200) : QColor(255, 255, 255, 220));
        MediaSymbol::paint(p, badge, QStringLiteral("timer"), SystemColors::secondary(dark), 13);
        break;
    case Status::copying:
        p.fillPath(disc, dark ? QColor(30, 30, 30, 200) : QColor(255, 255, 255, 220));
        p.setPen(QPen(SystemColors::primary(dark, 0.15), 2.5));
        p.drawEllipse(badge.adjusted(3, 3, -3, -3));
        p.setPen(QPen(accent, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, from three o'clock and anticlockwise. The arc
        // therefore starts at the top and runs clockwise: a fraction of 0.25 gives a span of
        // -1440, a quarter turn.
        p.drawArc(badge.adjusted(3, 3, -3, -3), 90 * 16, -int(360 * 16 * cell.fraction));
        break;
    case Status::pending:
        break;
    }
    // Both marks share one corner; where both flags are set, the re-offload arrow wins.
    if (cell.isReoffload || cell.isIncludedShort)
        MediaSymbol::paint(p, QRectF(picture.left() + 4, picture.top() + 4, 16, 16),
                      cell.isReoffload ? QStringLiteral("arrow.clockwise.circle.fill") : QStringLiteral("timer"), accent,
                      14);

    // Name and detail.
    const qreal textLeft = tile.left() + 8;
    const int textWidth = int(tile.width() - 16);
    QFont name = TextStyles::callout(QFont::Medium);
    p.setFont(name);
    p.setPen(cell.isPlaceholderName ? SystemColors::secondary(dark) : SystemColors::label(dark));
    // The y values are baselines, 26 and 10 above the tile's bottom. Eliding in the middle keeps
    // the end of a long name, with its extension, readable.
    p.drawText(QPointF(textLeft, tile.bottom() - 26),
               p.fontMetrics().elidedText(cell.name, Qt::ElideMiddle, textWidth));
    p.setFont(TextStyles::caption());
    p.setPen(cell.status == Status::missing ? QColor(255, 149, 0) : SystemColors::secondary(dark));
    p.drawText(QPointF(textLeft, tile.bottom() - 10),
               p.fontMetrics().elidedText(cell.detail, Qt::ElideMiddle, textWidth));
    p.restore();
}
