#include "ui/main/MediaTileGrid.h"

#include "ui/main/MediaTileGridAccessible.h"
#include "ui/main/models/MediaTileModel.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/SmoothScroll.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

MediaTileGrid::MediaTileGrid(ThumbnailProvider *provider, QWidget *parent)
    : QAbstractScrollArea(parent),
      m_theme(this),
      m_inView(provider, m_theme, [this](const QString &id, MediaTilePainter::Part part) { updateTile(id, part); }),
      m_lifts(m_theme, [this] { viewport()->update(); }),
      m_selection(m_theme, [this](const QString &id) { updateTile(id); })
{
    PaintedItemsAccessible::installFactoryFor<MediaTileGrid, MediaTileGridAccessible<MediaTileGrid>>();
    setObjectName(QStringLiteral("mediaTileGrid"));
    setAccessibleName(QStringLiteral("Files"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    m_scroll = new SmoothScroll(verticalScrollBar(), m_theme);
    verticalScrollBar()->setSingleStep(24);
}

MediaTileGrid::~MediaTileGrid() = default;

void MediaTileGrid::setModel(MediaTileModel *model)
{
    if (model == m_model)
        return;
    for (const QMetaObject::Connection &link : std::as_const(m_modelLinks))
        disconnect(link);
    m_modelLinks.clear();
    m_model = model;
    if (m_model) {
        const auto reset = [this] { tilesReset(); };
        m_modelLinks.append(connect(m_model, &QAbstractItemModel::modelReset, this, reset));
        m_modelLinks.append(connect(m_model, &QAbstractItemModel::layoutChanged, this, reset));
        m_modelLinks.append(connect(m_model, &QAbstractItemModel::rowsInserted, this, reset));
        m_modelLinks.append(connect(m_model, &QAbstractItemModel::rowsRemoved, this, reset));
        m_modelLinks.append(connect(m_model, &QAbstractItemModel::dataChanged, this, &MediaTileGrid::tilesChanged));
    }
    tilesReset();
}

void MediaTileGrid::setTiles(const QList<MediaTileInfo> &tiles)
{
    if (!m_ownModel) {
        m_ownModel = new MediaTileListModel(this);
        setModel(m_ownModel);
    }
    m_ownModel->setTiles(tiles);
}

void MediaTileGrid::tilesReset()
{
    m_allTiles.reset();
    hover(-1);
    if (auto *accessible = dynamic_cast<PaintedItemsAccessible *>(QAccessible::queryAccessibleInterface(this)))
        accessible->forgetItems();
    relayout();
}

void MediaTileGrid::tilesChanged(const QModelIndex &first, const QModelIndex &last)
{
    m_allTiles.reset();
    // Only the tiles on screen are taken again; the others are asked for when they scroll in.
    const QHash<int, MediaTileInfo> before = m_inView.shown();
    const auto [low, high] = std::minmax_element(before.keyBegin(), before.keyEnd());
    if (before.isEmpty() || last.row() < *low || first.row() > *high)
        return;
    // Of the tiles on screen, only those that look different now are drawn again.
    updateVisible();
    for (auto tile = m_inView.shown().constBegin(); tile != m_inView.shown().constEnd(); ++tile)
        if (const auto was = before.constFind(tile.key()); was == before.constEnd() || !(*was == tile.value()))
            updateTile(tile.value().clip.relativePath);
}

const QList<MediaTileInfo> &MediaTileGrid::tiles() const
{
    if (!m_allTiles) {
        QList<MediaTileInfo> all;
        const int n = count();
        all.reserve(n);
        for (int i = 0; i < n; ++i)
            all.append(m_model->tile(i));
        m_allTiles = std::move(all);
    }
    return *m_allTiles;
}

int MediaTileGrid::count() const
{
    return m_model ? m_model->rowCount() : 0;
}

QString MediaTileGrid::tileID(int index) const
{
    return m_model->id(index);
}

MediaTileInfo MediaTileGrid::tile(int index) const
{
    const auto shown = m_inView.shown().constFind(index);
    return shown != m_inView.shown().constEnd() ? *shown : m_model->tile(index);
}

int MediaTileGrid::indexOf(const QString &id) const
{
    return m_model ? m_model->rowOf(id) : -1;
}

QStringList MediaTileGrid::tileActions(const QString &) const
{
    return {};
}

void MediaTileGrid::triggerTileAction(const QString &, const QString &) {}

QList<QString> MediaTileGrid::order() const
{
    QList<QString> ids;
    const int n = count();
    ids.reserve(n);
    for (int i = 0; i < n; ++i)
        ids.append(m_model->id(i));
    return ids;
}

void MediaTileGrid::setSelection(const QSet<QString> &selected)
{
    if (!m_selection.set(selected, !m_theme.reduceMotion() && isVisible()))
        return;
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
    }
}

int MediaTileGrid::columns(double width)
{
    return MediaTileLayout::columns(width);
}

int MediaTileGrid::columns() const
{
    return geometry().columns;
}

MediaTileLayout::Grid MediaTileGrid::geometry() const
{
    return MediaTileLayout::of(viewport()->width(), count());
}

QRectF MediaTileGrid::tileRect(int index) const
{
    return MediaTileLayout::tileRect(geometry(), index, verticalScrollBar()->value());
}

int MediaTileGrid::tileAt(const QPoint &point) const
{
    return MediaTileLayout::tileAt(geometry(), point, verticalScrollBar()->value(), count());
}

std::pair<int, int> MediaTileGrid::shownRange() const
{
    if (viewport()->height() <= 0 || viewport()->width() <= 0)
        return {0, -1};
    const MediaTileLayout::Grid g = geometry();
    const auto rows = MediaTileLayout::rowsInView(g, verticalScrollBar()->value(), viewport()->height());
    return {rows.first * g.columns, std::min(count(), (rows.last + 1) * g.columns) - 1};
}

void MediaTileGrid::scrollToTile(const QString &id)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    const QRectF rect = tileRect(index);
    QScrollBar *bar = verticalScrollBar();
    if (rect.top() < 0)
        bar->setValue(bar->value() + int(std::floor(rect.top())) - int(margin));
    else if (rect.bottom() > viewport()->height())
        bar->setValue(bar->value() + int(std::ceil(rect.bottom() - viewport()->height())) + int(margin));
}

void MediaTileGrid::centreOnTile(const QString &id, bool animated)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    const QRectF rect = tileRect(index);
    const double target = verticalScrollBar()->value() + rect.center().y() - viewport()->height() / 2.0;
    // Files that finish faster than the glide move its target on; the tile being copied stays wholly in view.
    m_scroll->scrollTo(int(std::lround(target)), animated,
                       std::max(0, int(std::floor((viewport()->height() - rect.height()) / 2.0)) - 1));
}

void MediaTileGrid::relayout()
{
    const MediaTileLayout::Grid g = geometry();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, int(std::ceil(g.contentHeight)) - viewport()->height()));
    updateVisible();
    viewport()->update();
}

void MediaTileGrid::updateVisible()
{
    if (!isVisible() || !m_model) {
        m_inView.forget();
        return;
    }
    const MediaTileLayout::Grid g = geometry();
    const double top = verticalScrollBar()->value();
    const auto rows = MediaTileLayout::rowsInView(g, top, viewport()->height());
    const int n = count();
    QList<std::pair<int, MediaTileInfo>> shown;
    for (int row = rows.first; row <= rows.last; ++row) {
        // The first row may lie wholly in the spacing above the top edge: off screen, it asks for nothing.
        if (!MediaTileLayout::rowIsInView(g, row, top, viewport()->height()))
            continue;
        for (int index = row * g.columns; index < std::min(n, (row + 1) * g.columns); ++index)
            shown.append({index, m_model->tile(index)});
    }
    // The copy leads the view down the grid: the tiles it is about to bring into view ask after those in view, the
    // nearest first, so that each has its picture by the time it comes in.
    QList<Clip> ahead;
    if (m_followingCopy && !shown.isEmpty()) {
        const int afterView = std::min(n, (rows.last + 1) * g.columns);
        // Counted in whole screens, not in the rows a scroll happens to cut: a count that changed with every partial
        // row let the farthest tiles drop out and ask again, their pictures half made and thrown away each time.
        const int screen = g.columns * std::max(1, int(std::ceil(viewport()->height() / g.pitch())));
        const int count = std::max(aheadScreens * screen, aheadAtLeast);
        for (int index = afterView; index < std::min(n, afterView + count); ++index)
            ahead.append(m_model->clip(index));
    }
    m_inView.take(shown, ahead, viewport()->devicePixelRatioF());
}

void MediaTileGrid::setFollowingCopy(bool following)
{
    if (following == m_followingCopy)
        return;
    m_followingCopy = following;
    updateVisible();
}

QRectF MediaTileGrid::reach(const QRectF &rect, int index) const
{
    // A lift grows a tile by a point and a half on each side at most, a little more while its spring overshoots.
    constexpr double lift = spacing / 2;
    return rect.translated(tilePose(index).offset, 0).adjusted(-lift, -lift, lift, lift);
}

void MediaTileGrid::updateTile(const QString &id, MediaTilePainter::Part part)
{
    const int index = m_model ? indexOf(id) : -1;
    if (index < 0)
        return;
    const QRectF rect = tileRect(index);
    // A lifted tile is drawn larger: all of it is drawn again.
    const QRectF changed = part == MediaTilePainter::Part::whole || m_lifts.scale(id) != 1.0
                               ? reach(rect, index)
                               : MediaTilePainter::partRect(part, rect).translated(tilePose(index).offset, 0);
    const QRect drawn = changed.toAlignedRect() & viewport()->rect();
    if (!drawn.isEmpty())
        viewport()->update(drawn);
}

void MediaTileGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRegion &region = event->region();
    const ResolvedTheme &theme = m_theme.theme();
    // Only the tiles that reach into the region are drawn, in the order a whole view draws them, so that each pixel
    // of the region comes out as the whole view's would.
    const MediaTileLayout::Grid g = geometry();
    const double top = verticalScrollBar()->value();
    const auto rows = MediaTileLayout::rowsInView(g, top, viewport()->height());
    const int n = count();
    for (int row = rows.first; row <= rows.last; ++row) {
        for (int column = 0; column < g.columns; ++column) {
            const int index = row * g.columns + column;
            if (index >= n)
                return;
            const QRectF rect = MediaTileLayout::tileRect(g, index, top);
            if (!region.intersects(reach(rect, index).toAlignedRect()))
                continue;
            const StaggeredReveal::Pose pose = tilePose(index);
            if (pose.opacity <= 0)
                continue;
            const MediaTileInfo tile = this->tile(index);
            const MediaTilePainter::State state = stateOf(tile);
            // The part of the region the tile reaches, where it stands once its entrance has moved it.
            const QRectF needed =
                QRectF((region & reach(rect, index).toAlignedRect()).boundingRect()).translated(-pose.offset, 0);
            // A tile coming in is drawn where its entrance has brought it.
            painter.save();
            painter.setOpacity(pose.opacity);
            painter.translate(pose.offset, 0);
            // Each tile under the pointer, or settling back after it left, is tinted and grows on its own spring.
            if (const double scale = m_lifts.scale(tile.clip.relativePath); scale != 1.0) {
                painter.translate(rect.center());
                painter.scale(scale, scale);
                painter.translate(-rect.center());
                MediaTilePainter::paint(painter, rect, tile, state, theme);
            } else {
                MediaTilePainter::paint(painter, rect, tile, state, theme, needed);
            }
            painter.restore();
        }
    }
}

MediaTilePainter::State MediaTileGrid::stateOf(const MediaTileInfo &tile) const
{
    const QString &id = tile.clip.relativePath;
    MediaTilePainter::State state;
    state.isSelected = m_selection.isSelected(id);
    state.selection = m_selection.easing(id);
    m_inView.addTo(state, tile);
    state.hover = m_lifts.amount(id);
    return state;
}

MediaTilePainter::State MediaTileGrid::tileState(const QString &id) const
{
    const int index = indexOf(id);
    return index < 0 ? MediaTilePainter::State() : stateOf(tile(index));
}

StaggeredReveal::Pose MediaTileGrid::tilePose(int) const
{
    return {};
}

void MediaTileGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void MediaTileGrid::scrollContentsBy(int dx, int dy)
{
    updateVisible();
    // What stays in view moves as it is; only the tiles brought in are drawn.
    viewport()->scroll(dx, dy);
}

void MediaTileGrid::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
}

void MediaTileGrid::hideEvent(QHideEvent *event)
{
    m_inView.forget();
    QAbstractScrollArea::hideEvent(event);
}

void MediaTileGrid::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const int index = tileAt(event->position().toPoint());
    if (index >= 0 && event->button() == Qt::LeftButton)
        Q_EMIT tileClicked(tileID(index), event->modifiers());
    QAbstractScrollArea::mousePressEvent(event);
}

void MediaTileGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int index = tileAt(event->position().toPoint());
    if (index >= 0 && event->button() == Qt::LeftButton)
        Q_EMIT tileDoubleClicked(tileID(index));
}

void MediaTileGrid::hover(int index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    m_lifts.hover(index >= 0 ? std::optional<QString>(tileID(index)) : std::nullopt);
    viewport()->update();
}

void MediaTileGrid::mouseMoveEvent(QMouseEvent *event)
{
    hover(tileAt(event->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

void MediaTileGrid::leaveEvent(QEvent *event)
{
    hover(-1);
    QAbstractScrollArea::leaveEvent(event);
}

void MediaTileGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_Escape:
        // The media stage moves the selection and opens the preview.
        event->ignore();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void MediaTileGrid::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = tileAt(event->pos());
    if (index >= 0)
        Q_EMIT contextMenuRequestedForTile(tileID(index), event->globalPos());
}

bool MediaTileGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = tileAt(help->pos());
        const QString text =
            index >= 0 ? MediaTilePainter::toolTipAt(tile(index), tileRect(index), help->pos()) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), plainToolTip(text), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
