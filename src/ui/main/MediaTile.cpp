/*
 * Shows one media tile as a widget and ties its thumbnail loading to visibility. Showing the
 * widget, or giving it a different clip while it is visible, starts a load; hiding it tells the
 * loader so. Loader changes only schedule a repaint, and painting then reads the loader's current
 * image and opacity along with the info, selection and theme.
 */
#include "ui/main/MediaTile.h"

#include "ui/main/MediaTilePainter.h"
#include "ui/theme/HoverLift.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

MediaTile::MediaTile(const MediaTileInfo &info, ThumbnailProvider *provider, bool isSelected, QWidget *parent)
    : QWidget(parent), m_info(info), m_selected(isSelected), m_loader(provider), m_theme(this),
      m_lift(new HoverLift(this, 11))
{
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_info.accessibilityText());
    connect(&m_loader, &MediaThumbnailLoader::changed, this, qOverload<>(&QWidget::update));
}

void MediaTile::setInfo(const MediaTileInfo &info)
{
    // Compared before m_info is overwritten. If only other fields differ, the thumbnail is kept
    // and the tile just repaints; a hidden tile loads later, in showEvent().
    const bool otherFile = !(info.clip == m_info.clip);
    m_info = info;
    setAccessibleName(m_info.accessibilityText());
    if (otherFile && isVisible())
        load();
    update();
}

void MediaTile::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

int MediaTile::heightForWidth(int width) const
{
    // Rounded up so a fractional height is not cut off: 120.2 gives 121.
    return int(std::ceil(MediaTilePainter::height(width)));
}

QSize MediaTile::sizeHint() const
{
    return {160, heightForWidth(160)};
}

void MediaTile::load()
{
    m_loader.show(m_info.clip, ThumbnailKey::of(m_info.clip, MediaTilePainter::thumbnailPoints, devicePixelRatioF()),
                  !m_theme.reduceMotion());
}

void MediaTile::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void MediaTile::hideEvent(QHideEvent *event)
{
    m_loader.hide();
    QWidget::hideEvent(event);
}

bool MediaTile::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = MediaTilePainter::toolTipAt(m_info, rect(), help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Handled even without text, so QWidget's own tooltip handling never runs.
        return true;
    }
    return QWidget::event(event);
}

void MediaTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = rect();
    // Must precede the paint call, since a painter's transform affects only what is drawn after
    // it.
    m_lift->applyScale(painter, tile);
    MediaTilePainter::State state;
    state.isSelected = m_selected;
    // The lift paints its own tint under the tile.
    state.thumbnail = m_loader.image();
    state.thumbnailOpacity = m_loader.imageOpacity();
    MediaTilePainter::paint(painter, tile, m_info, state, m_theme.theme());
}
