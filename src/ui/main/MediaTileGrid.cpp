#include "ui/main/MediaTileGrid.h"

#include "ui/main/models/MediaTileModel.h"
#include "ui/main/PaintedItemsAccessible.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"
#include "ui/theme/MotionTuning.h"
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

namespace {

// One tile, whose actions are its context menu's choices.
class TileItem : public PaintedItemsAccessible::Item
{
public:
    using Item::Item;

    QStringList actionNames() const override
    {
        return isValid() ? grid()->tileActions(id()) : QStringList();
    }

    void doAction(const QString &name) override
    {
        if (isValid())
            grid()->triggerTileAction(id(), name);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return grid()->tile(index()).accessibilityText();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = grid()->tileRect(index()).toAlignedRect();
        return QRect(grid()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        if (!isValid())
            return state;
        state.selected = grid()->isSelected(id());
        state.offscreen = !grid()->viewport()->rect().intersects(grid()->tileRect(index()).toAlignedRect());
        return state;
    }

private:
    MediaTileGrid *grid() const { return owner<MediaTileGrid>(); }
    QString id() const { return grid()->tileID(index()); }
};

// What assistive technologies see of the tile grid: a list whose items are the tiles, each one element announced
// with the tile's sentence and marked selected when it is. The grid draws its tiles without widgets, so the items are
// made here, on demand, and dropped when the tiles change.
class MediaTileGridAccessible : public PaintedItemsAccessible
{
public:
    explicit MediaTileGridAccessible(MediaTileGrid *grid) : PaintedItemsAccessible(grid) {}

    int childCount() const override { return grid()->count(); }

private:
    QAccessibleInterface *makeItem(int index) const override { return new TileItem(grid(), index); }
    int itemAt(const QPoint &global) const override
    {
        return grid()->tileAt(grid()->viewport()->mapFromGlobal(global));
    }
    MediaTileGrid *grid() const { return static_cast<MediaTileGrid *>(widget()); }
};

} // namespace

MediaTileGrid::MediaTileGrid(ThumbnailProvider *provider, QWidget *parent)
    : QAbstractScrollArea(parent),
      m_provider(provider),
      m_theme(this),
      m_lifts(m_theme, [this] { viewport()->update(); }),
      m_checks(m_theme, [this] { viewport()->update(); })
{
    PaintedItemsAccessible::installFactoryFor<MediaTileGrid, MediaTileGridAccessible>();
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

MediaTileGrid::~MediaTileGrid()
{
    dropLoaders();
}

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
    if (auto *accessible = dynamic_cast<MediaTileGridAccessible *>(QAccessible::queryAccessibleInterface(this)))
        accessible->forgetItems();
    relayout();
}

void MediaTileGrid::tilesChanged(const QModelIndex &first, const QModelIndex &last)
{
    m_allTiles.reset();
    // Only the tiles on screen are taken again; the others are asked for when they scroll in.
    const auto [low, high] = std::minmax_element(m_shown.keyBegin(), m_shown.keyEnd());
    if (m_shown.isEmpty() || last.row() < *low || first.row() > *high)
        return;
    updateVisible();
    viewport()->update();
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
    const auto shown = m_shown.constFind(index);
    return shown != m_shown.constEnd() ? *shown : m_model->tile(index);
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
    if (selected == m_selected)
        return;
    std::erase_if(m_selectionMoves, [](const auto &move) { return !move.second->isAnimating(); });
    if (!m_theme.reduceMotion() && isVisible()) {
        // A tile whose selection is still moving turns back from where it is.
        const auto ease = [this](const QString &id, bool on) {
            std::unique_ptr<MotionValue> &move = m_selectionMoves[id];
            if (!move)
                move = std::make_unique<MotionValue>(m_theme, [this] { viewport()->update(); }, on ? 0.0 : 1.0);
            move->animate(on ? 1.0 : 0.0, MotionCurve::easeOut(selectionSeconds));
        };
        for (const QString &id : selected - m_selected)
            ease(id, true);
        for (const QString &id : m_selected - selected)
            ease(id, false);
    } else {
        m_selectionMoves.clear();
    }
    m_selected = selected;
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
    }
}

int MediaTileGrid::columns(double width)
{
    if (width <= 0)
        return 1;
    return std::max(1, int((width - 2 * margin + spacing) / (minimumColumn + spacing)));
}

int MediaTileGrid::columns() const
{
    return geometry().columns;
}

MediaTileGrid::Geometry MediaTileGrid::geometry() const
{
    Geometry g;
    const double width = viewport()->width();
    g.columns = columns(width);
    const double inner = std::max(0.0, width - 2 * margin);
    g.columnWidth = std::clamp((inner - (g.columns - 1) * spacing) / g.columns, 1.0, maximumColumn);
    const double used = g.columns * g.columnWidth + (g.columns - 1) * spacing;
    g.left = margin + std::max(0.0, (inner - used) / 2);
    g.rowHeight = MediaTilePainter::height(g.columnWidth);
    const qsizetype rows = (count() + g.columns - 1) / g.columns;
    g.contentHeight = rows == 0 ? 0 : 2 * margin + rows * g.rowHeight + (rows - 1) * spacing;
    return g;
}

QRectF MediaTileGrid::tileRect(int index) const
{
    const Geometry g = geometry();
    const int row = index / g.columns;
    const int column = index % g.columns;
    return {g.left + column * (g.columnWidth + spacing),
            margin + row * (g.rowHeight + spacing) - verticalScrollBar()->value(), g.columnWidth, g.rowHeight};
}

int MediaTileGrid::tileAt(const QPoint &point) const
{
    const Geometry g = geometry();
    const double y = point.y() + verticalScrollBar()->value() - margin;
    const double x = point.x() - g.left;
    if (x < 0 || y < 0)
        return -1;
    const int column = int(x / (g.columnWidth + spacing));
    const int row = int(y / (g.rowHeight + spacing));
    if (column >= g.columns || x - column * (g.columnWidth + spacing) > g.columnWidth ||
        y - row * (g.rowHeight + spacing) > g.rowHeight)
        return -1;
    const int index = row * g.columns + column;
    return index < count() ? index : -1;
}

std::pair<int, int> MediaTileGrid::shownRange() const
{
    if (viewport()->height() <= 0 || viewport()->width() <= 0)
        return {0, -1};
    const Geometry g = geometry();
    const double top = verticalScrollBar()->value();
    const double pitch = g.rowHeight + spacing;
    const int firstRow = std::max(0, int((top - margin) / pitch));
    const int lastRow = int((top + viewport()->height() - margin) / pitch);
    return {firstRow * g.columns, std::min(count(), (lastRow + 1) * g.columns) - 1};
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
    const Geometry g = geometry();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, int(std::ceil(g.contentHeight)) - viewport()->height()));
    updateVisible();
    viewport()->update();
}

void MediaTileGrid::updateVisible()
{
    if (!isVisible() || !m_model) {
        dropLoaders();
        m_shown.clear();
        m_shownStates.clear();
        m_rings.clear();
        m_checks.clear();
        return;
    }
    const Geometry g = geometry();
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    const double pitch = g.rowHeight + spacing;
    const int firstRow = std::max(0, int((top - margin) / pitch));
    const int lastRow = int((bottom - margin) / pitch);
    const int n = count();
    QHash<QString, std::shared_ptr<MediaThumbnailLoader>> loaders;
    QHash<int, MediaTileInfo> shown;
    QHash<QString, MediaTileInfo::Status::Kind> states;
    QHash<QString, std::shared_ptr<Ring>> rings;
    QList<RowCopyMotion::Row> checks;
    const double scale = viewport()->devicePixelRatioF();
    for (int row = firstRow; row <= lastRow; ++row) {
        // The first row may lie wholly in the spacing above the top edge: off screen, it asks for nothing.
        if (margin + row * pitch + g.rowHeight <= top || margin + row * pitch >= bottom)
            continue;
        for (int column = 0; column < g.columns; ++column) {
            const int index = row * g.columns + column;
            if (index >= n)
                break;
            const MediaTileInfo tile = m_model->tile(index);
            const QString &id = tile.clip.relativePath;
            const auto was = m_shownStates.constFind(id);
            // Seen on screen before as something else: the change is the tile's own, and it moves.
            const bool changedOnScreen = was != m_shownStates.constEnd() && *was != tile.status.kind;
            checks.append({id, false, tile.status.kind == MediaTileInfo::Status::verified});
            std::shared_ptr<Ring> ring = m_rings.take(id);
            if (tile.status.kind == MediaTileInfo::Status::copying) {
                // The ring follows the copy smoothly; a ring first seen starts where the copy is.
                const double fraction = tile.status.fraction;
                if (!ring) {
                    ring = std::make_shared<Ring>(m_theme, [this] { viewport()->update(); }, fraction,
                                                  changedOnScreen ? 0.0 : 1.0);
                } else if (!std::isfinite(fraction) || !std::isfinite(ring->fraction.target())) {
                    ring->fraction.set(fraction);
                } else if (ring->fraction.target() != fraction) {
                    ring->fraction.animate(fraction, MotionCurve::linear(ringSeconds));
                }
                if (ring->opacity.target() != 1.0)
                    ring->opacity.animate(1.0, MotionCurve::springy(MotionTuning::status));
                rings.insert(id, std::move(ring));
            } else if (ring && (ring->opacity.target() != 0.0 || ring->opacity.isAnimating())) {
                // The copy is over: the ring fades out where it stopped.
                if (ring->opacity.target() != 0.0)
                    ring->opacity.animate(0.0, MotionCurve::springy(MotionTuning::status));
                if (ring->opacity.isAnimating())
                    rings.insert(id, std::move(ring));
            }
            keepLoading(loaders, tile.clip, scale, 0);
            states.insert(id, tile.status.kind);
            shown.insert(index, tile);
        }
    }
    // The copy leads the view down the grid: the tiles it is about to bring into view ask after those in view, the
    // nearest first, so that each has its picture by the time it comes in.
    if (m_followingCopy && !shown.isEmpty()) {
        const int afterView = std::min(n, (lastRow + 1) * g.columns);
        const int ahead = std::max(aheadScreens * int(shown.size()), aheadAtLeast);
        for (int index = afterView; index < std::min(n, afterView + ahead); ++index)
            keepLoading(loaders, m_model->tile(index).clip, scale, 1 + index - afterView);
    }
    // What scrolled away stops asking.
    dropLoaders();
    m_loaders = std::move(loaders);
    m_shown = std::move(shown);
    m_shownStates = std::move(states);
    m_rings = std::move(rings);
    // A tile seen before that turned verified grows its check.
    m_checks.follow(checks);
}

void MediaTileGrid::keepLoading(QHash<QString, std::shared_ptr<MediaThumbnailLoader>> &loaders, const Clip &clip,
                                qreal scale, int rank)
{
    if (!m_provider)
        return;
    const QString &id = clip.relativePath;
    std::shared_ptr<MediaThumbnailLoader> loader = m_loaders.take(id);
    if (!loader) {
        loader = std::make_shared<MediaThumbnailLoader>(m_provider, m_theme);
        connect(loader.get(), &MediaThumbnailLoader::changed, viewport(), qOverload<>(&QWidget::update));
    }
    loader->show(clip, ThumbnailKey::of(clip, MediaTilePainter::thumbnailPoints, scale), rank);
    loaders.insert(id, std::move(loader));
}

void MediaTileGrid::setFollowingCopy(bool following)
{
    if (following == m_followingCopy)
        return;
    m_followingCopy = following;
    updateVisible();
}

void MediaTileGrid::dropLoaders()
{
    for (const auto &loader : std::as_const(m_loaders))
        loader->hide();
    m_loaders.clear();
}

void MediaTileGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const ResolvedTheme &theme = m_theme.theme();
    // Only the rows on screen are drawn, whatever the number of tiles.
    const Geometry g = geometry();
    const double top = verticalScrollBar()->value();
    const double pitch = g.rowHeight + spacing;
    const int firstRow = std::max(0, int((top - margin) / pitch));
    const int lastRow = int((top + viewport()->height() - margin) / pitch);
    const int n = count();
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < g.columns; ++column) {
            const int index = row * g.columns + column;
            if (index >= n)
                return;
            const QRectF rect(g.left + column * (g.columnWidth + spacing), margin + row * pitch - top, g.columnWidth,
                              g.rowHeight);
            const StaggeredReveal::Pose pose = tilePose(index);
            if (pose.opacity <= 0)
                continue;
            const MediaTileInfo tile = this->tile(index);
            const MediaTilePainter::State state = stateOf(tile);
            // A tile coming in is drawn where its entrance has brought it.
            painter.save();
            painter.setOpacity(pose.opacity);
            painter.translate(pose.offset, 0);
            // Each tile under the pointer, or settling back after it left, is tinted and grows on its own spring.
            if (const double scale = m_lifts.scale(tile.clip.relativePath); scale != 1.0) {
                painter.translate(rect.center());
                painter.scale(scale, scale);
                painter.translate(-rect.center());
            }
            MediaTilePainter::paint(painter, rect, tile, state, theme);
            painter.restore();
        }
    }
}

MediaTilePainter::State MediaTileGrid::stateOf(const MediaTileInfo &tile) const
{
    const QString &id = tile.clip.relativePath;
    MediaTilePainter::State state;
    state.isSelected = m_selected.contains(id);
    if (const auto move = m_selectionMoves.find(id); move != m_selectionMoves.end())
        state.selection = move->second->value();
    if (const auto ring = m_rings.constFind(id); ring != m_rings.constEnd()) {
        state.ringFraction = (*ring)->fraction.value();
        state.ringOpacity = std::clamp((*ring)->opacity.value(), 0.0, 1.0);
    }
    state.check = m_checks.look(id, false, tile.status.kind == MediaTileInfo::Status::verified).check;
    if (const auto loader = m_loaders.value(id)) {
        state.thumbnail = loader->image();
        state.thumbnailOpacity = loader->imageOpacity();
    }
    state.hover = m_lifts.amount(id);
    return state;
}

MediaTilePainter::State MediaTileGrid::tileState(const QString &id) const
{
    const int index = indexOf(id);
    return index < 0 ? MediaTilePainter::State() : stateOf(tile(index));
}

bool MediaTileGrid::isAnimating() const
{
    return m_checks.isMoving()
           || std::any_of(m_selectionMoves.begin(), m_selectionMoves.end(),
                          [](const auto &move) { return move.second->isAnimating(); });
}

std::optional<double> MediaTileGrid::ringFraction(const QString &id) const
{
    const auto ring = m_rings.constFind(id);
    return ring == m_rings.constEnd() ? std::nullopt : std::optional<double>((*ring)->fraction.value());
}

double MediaTileGrid::ringOpacity(const QString &id) const
{
    const auto ring = m_rings.constFind(id);
    return ring == m_rings.constEnd() ? 0.0 : std::clamp((*ring)->opacity.value(), 0.0, 1.0);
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

void MediaTileGrid::scrollContentsBy(int, int)
{
    updateVisible();
    viewport()->update();
}

void MediaTileGrid::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
}

void MediaTileGrid::hideEvent(QHideEvent *event)
{
    dropLoaders();
    m_shown.clear();
    m_shownStates.clear();
    m_rings.clear();
    m_checks.clear();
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
