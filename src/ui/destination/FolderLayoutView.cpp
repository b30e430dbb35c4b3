#include "ui/destination/FolderLayoutView.h"

#include "ui/destination/DestinationStyle.h"
#include "ui/destination/DragChip.h"
#include "ui/destination/FolderLayoutModel.h"
#include "ui/destination/Legend.h"
#include "ui/destination/TokenPalette.h"
#include "ui/destination/TreeRowView.h"
#include "ui/theme/MotionEffect.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/Snapshot.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/Symbol.h"

#include <QApplication>
#include <QFontDatabase>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QToolButton *headerButton(const QString &symbol, const QString &help, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setProperty("symbol", symbol);
    button->setToolTip(help);
    button->setAccessibleName(name);
    return button;
}

} // namespace

FolderLayoutView::FolderLayoutView(FolderLayoutModel &model, std::function<bool(const QString &)> useFolder,
                                   EditFeedback &feedback, QWidget *parent)
    : QWidget(parent), m_model(model), m_useFolder(std::move(useFolder)), m_feedback(feedback)
{
    setObjectName(QStringLiteral("folderLayout"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    setFont(font);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Layout"), this);
    title->setFont(TextStyles::callout(QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    m_hint = new QLabel(QStringLiteral("Drag to rearrange"), this);
    m_hint->setFont(DestinationStyle::caption2());
    m_hint->setEnabled(false);
    header->addWidget(m_hint);
    m_expandAll = headerButton(QStringLiteral("rectangle.expand.vertical"),
                               QStringLiteral("Expand All (or Alt-click a triangle)"),
                               QStringLiteral("Expand all folders"), this);
    m_collapseAll = headerButton(QStringLiteral("rectangle.compress.vertical"), QStringLiteral("Collapse All"),
                                 QStringLiteral("Collapse all folders"), this);
    m_expandAll->setObjectName(QStringLiteral("expandAll"));
    m_collapseAll->setObjectName(QStringLiteral("collapseAll"));
    connect(m_expandAll, &QToolButton::clicked, this, [this] { m_model.expandAll(); });
    connect(m_collapseAll, &QToolButton::clicked, this, [this] { m_model.collapseAll(); });
    header->addWidget(m_expandAll);
    header->addWidget(m_collapseAll);
    paintHeaderSymbols();
    column->addLayout(header);
    column->addSpacing(3);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent without a style sheet: under one, a row added later would not take the tree's font.
    m_scroll->viewport()->setAutoFillBackground(false);
    // The tree takes the height the stage has to spare, up to all of its rows; what is left over goes below.
    column->addWidget(m_scroll, 1);
    m_legend = new Legend(this);
    column->addSpacing(4);
    column->addWidget(m_legend);
    m_palette = new TokenPalette([this](TemplateToken token) { m_model.addToken(token); }, this);
    column->addSpacing(8);
    column->addWidget(m_palette);
    column->addStretch(0);

    connect(&m_model, &FolderLayoutModel::changed, this, &FolderLayoutView::scheduleRebuild);
    rebuildNow();
}

void FolderLayoutView::paintHeaderSymbols()
{
    for (QToolButton *button : {m_expandAll, m_collapseAll})
        if (button)
            button->setIcon(QIcon(Symbol::pixmap(button->property("symbol").toString(),
                                                           palette().color(QPalette::WindowText), 14, 2)));
}

void FolderLayoutView::scheduleRebuild()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    const QPointer<FolderLayoutView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_scheduled = false;
        // A drag or a menu opened from a row runs its own event loop: rebuilding now would delete the widget
        // it belongs to.
        if (DragChip::active() || QApplication::activePopupWidget()) {
            QTimer::singleShot(30, self, &FolderLayoutView::scheduleRebuild);
            return;
        }
        self->rebuildNow();
    });
}

void FolderLayoutView::rebuildNow()
{
    const QList<TreeRow> rows = m_model.rows();
    const bool editable = m_model.editable();
    // Where the rows are drawn now, a change still under way included: the next change starts from there.
    const QHash<QString, int> placesBefore = m_rows && !m_restyle ? placesNow() : QHash<QString, int>();
    const int heightBefore = m_scroll->maximumHeight() < QWIDGETSIZE_MAX ? m_scroll->maximumHeight() - 2 : 0;
    // A change still under way ends where it was going as soon as the rows change again; a rebuild that changes
    // nothing lets it run on.
    bool changing = false;
    const auto change = [this, &changing] {
        if (!std::exchange(changing, true))
            settleChange();
    };
    if (!m_rows || m_restyle) {
        change();
        // A new appearance colours every row anew, so the rows start from an empty container.
        m_restyle = false;
        auto *container = new QWidget;
        auto *list = new QVBoxLayout(container);
        list->setContentsMargins(0, 3, 0, 3);
        list->setSpacing(2);
        // Below the rows: the room a shrinking tree keeps while the rows that went fade out.
        list->addStretch(1);
        if (QWidget *old = m_scroll->takeWidget())
            old->deleteLater();
        m_scroll->setWidget(container);
        container->setAutoFillBackground(false); // the scroll area turns it on
        m_rows = container;
    }
    // A row whose content did not change keeps its widget: a keystroke in a field that names one folder changes one
    // row, and making and styling every row again cost the main thread on each new plan.
    auto *list = static_cast<QVBoxLayout *>(m_rows->layout());
    QSet<QString> before;
    for (int i = 0; i < list->count(); ++i)
        if (auto *view = qobject_cast<TreeRowView *>(list->itemAt(i)->widget()))
            before.insert(view->row().id);
    const bool firstRows = before.isEmpty();
    QSet<QString> after;
    for (const TreeRow &row : rows)
        after.insert(row.id);
    const bool animated = !firstRows && !m_theme.reduceMotion();
    QList<TreeRowView *> arriving;
    const auto retire = [&](TreeRowView *view) {
        change();
        // A row that went, and that the user could see, fades out where it was drawn as a picture of itself.
        if (animated && !after.contains(view->row().id) && placesBefore.contains(view->row().id)
            && !view->visibleRegion().isEmpty()) {
            auto *picture = new Snapshot(m_rows);
            view->resize(view->width(), view->sizeHint().height());
            picture->take(*view, QRect(view->x(), placesBefore.value(view->row().id), view->width(),
                                       view->sizeHint().height()));
            picture->lower();
            m_leaving.append(picture);
        }
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    };
    const auto rowItems = [list] { return list->count() - 1; }; // the stretch comes last
    const TreeRowFacts facts = m_model.rowFacts();
    for (int i = 0; i < int(rows.size()); ++i) {
        const TreeRow &row = rows[i];
        const TreeRowContent content = facts.content(row);
        const bool acceptsDrops = m_model.acceptsTemplateDrops(row);
        QLayoutItem *item = i < rowItems() ? list->itemAt(i) : nullptr;
        auto *current = item ? qobject_cast<TreeRowView *>(item->widget()) : nullptr;
        if (current && current->row() == row && current->content() == content && current->isEditable() == editable &&
            current->acceptsTemplateDrops() == acceptsDrops) {
            current->update(); // a drop mark it shows may have moved
            continue;
        }
        change();
        auto *view = new TreeRowView(row, content, editable, acceptsDrops, m_model, m_useFolder, m_feedback, m_rows);
        if (current) {
            delete list->replaceWidget(current, view);
            retire(current);
        } else {
            list->insertWidget(i, view);
        }
        // A widget added to a container on screen would only be shown on a later turn, and until then the layout
        // leaves it out of the height the tree is fitted to.
        view->show();
        if (!before.contains(row.id))
            arriving.append(view);
    }
    while (rowItems() > rows.size()) {
        QLayoutItem *item = list->takeAt(rowItems() - 1);
        retire(static_cast<TreeRowView *>(item->widget()));
        delete item;
    }
    if (changing) {
        m_laidOut = placesLaidOut();
        if (animated)
            animateChange(arriving, placesBefore, heightBefore);
    }
    fitHeight();
    m_template = m_model.folderTemplate();
    m_hint->setVisible(editable);
    m_palette->setVisible(editable);
    m_legend->setVisible(m_model.showsExistingFolders(rows));
    setAccessibleName(m_model.accessibilityLabel());
}

QHash<QString, int> FolderLayoutView::placesNow() const
{
    // Where the layout put them, rather than where their widgets stand: a layout run before the tree was fitted to
    // its rows may have squeezed them for a moment.
    QHash<QString, int> places;
    for (const TreeRowView *view : rowViews()) {
        const auto *effect = qobject_cast<const MotionEffect *>(view->graphicsEffect());
        const auto laid = m_laidOut.constFind(view->row().id);
        if (laid != m_laidOut.constEnd())
            places.insert(view->row().id, *laid + int(std::lround(effect ? effect->offset() : 0.0)));
    }
    return places;
}

QHash<QString, int> FolderLayoutView::placesLaidOut() const
{
    // As the layout stacks them: each at its height for the container's width, below the one before.
    QHash<QString, int> places;
    QLayout *list = m_rows->layout();
    const QMargins margins = list->contentsMargins();
    const int width = m_rows->width() - margins.left() - margins.right();
    int y = margins.top();
    for (int i = 0; i < list->count(); ++i) {
        QLayoutItem *item = list->itemAt(i);
        const auto *view = qobject_cast<const TreeRowView *>(item->widget());
        if (!view)
            continue;
        places.insert(view->row().id, y);
        y += (item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height()) + list->spacing();
    }
    return places;
}

void FolderLayoutView::animateChange(const QList<TreeRowView *> &arriving, const QHash<QString, int> &placesBefore,
                                     int heightBefore)
{
    for (TreeRowView *view : arriving)
        m_arriving.append(view);
    const QHash<QString, int> &placesAfter = m_laidOut;
    for (TreeRowView *view : rowViews()) {
        const auto was = placesBefore.constFind(view->row().id);
        if (was == placesBefore.constEnd())
            continue;
        if (const int distance = *was - placesAfter.value(view->row().id); distance != 0)
            m_moving.append({view, distance});
    }
    if (m_arriving.isEmpty() && m_moving.isEmpty() && m_leaving.isEmpty())
        return;
    m_heightBefore = heightBefore;
    const bool templateChanged = m_model.folderTemplate() != m_template;
    m_arrival.set(0);
    m_arrival.animate(1, templateChanged ? MotionCurve::springy(MotionTuning::relayout) : MotionCurve::easeOut(0.18),
                      [this] { settleChange(); });
    followArrival();
}

void FolderLayoutView::followArrival()
{
    if (!m_arrival.isAnimating())
        return;
    const double amount = m_arrival.value();
    const double shown = std::clamp(amount, 0.0, 1.0);
    const auto follow = [](QWidget *widget, double opacity, qreal offset) {
        auto *effect = qobject_cast<MotionEffect *>(widget->graphicsEffect());
        if (!effect) {
            effect = new MotionEffect(widget);
            widget->setGraphicsEffect(effect);
        }
        effect->set(opacity, offset);
    };
    for (const QPointer<TreeRowView> &view : std::as_const(m_arriving))
        if (view)
            follow(view, shown, 0);
    // A spring may carry a moving row a little past its place before it settles there.
    for (const auto &[view, distance] : std::as_const(m_moving))
        if (view)
            follow(view, 1, distance * (1.0 - amount));
    for (const QPointer<Snapshot> &picture : std::as_const(m_leaving))
        if (picture)
            picture->setPose(1.0 - shown);
    fitHeight();
}

void FolderLayoutView::settleChange()
{
    if (m_arrival.isAnimating())
        m_arrival.set(1);
    for (const QPointer<TreeRowView> &view : std::as_const(m_arriving))
        if (view)
            view->setGraphicsEffect(nullptr);
    for (const auto &[view, distance] : std::as_const(m_moving))
        if (view)
            view->setGraphicsEffect(nullptr);
    for (const QPointer<Snapshot> &picture : std::as_const(m_leaving))
        delete picture;
    const bool shrinking = !m_leaving.isEmpty();
    m_arriving.clear();
    m_moving.clear();
    m_leaving.clear();
    if (shrinking)
        fitHeight();
}

QList<QWidget *> FolderLayoutView::leavingRows() const
{
    QList<QWidget *> pictures;
    for (const QPointer<Snapshot> &picture : m_leaving)
        if (picture)
            pictures.append(picture);
    return pictures;
}

int FolderLayoutView::contentHeight() const
{
    QLayout *layout = m_rows->layout();
    const int width = m_scroll->viewport()->width() > 50 ? m_scroll->viewport()->width() : this->width();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : m_rows->sizeHint().height();
}

// The tree is as tall as its rows (wrapped names included) and scrolls only when the stage is shorter. While rows that
// went fade out, a tree they leave shorter shrinks along with them.
void FolderLayoutView::fitHeight()
{
    if (!m_rows)
        return;
    int height = contentHeight();
    if (!m_leaving.isEmpty() && m_heightBefore > height)
        height += int(std::lround((m_heightBefore - height) * (1.0 - std::clamp(m_arrival.value(), 0.0, 1.0))));
    m_scroll->setMaximumHeight(height + 2);
}

void FolderLayoutView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

QList<TreeRowView *> FolderLayoutView::rowViews() const
{
    QList<TreeRowView *> views;
    if (!m_rows)
        return views;
    // In the layout's order, which is the tree's: a replaced row's widget is the container's newest child.
    QLayout *list = m_rows->layout();
    for (int i = 0; i < list->count(); ++i) {
        if (auto *view = qobject_cast<TreeRowView *>(list->itemAt(i)->widget()))
            views.append(view);
    }
    return views;
}

TreeRowView *FolderLayoutView::rowView(const QString &id) const
{
    for (TreeRowView *view : rowViews()) {
        if (view->row().id == id)
            return view;
    }
    return nullptr;
}

bool FolderLayoutView::legendShown() const
{
    return !m_legend->isHidden();
}

bool FolderLayoutView::paletteShown() const
{
    return !m_palette->isHidden();
}

bool FolderLayoutView::hintShown() const
{
    return !m_hint->isHidden();
}

void FolderLayoutView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintHeaderSymbols();
}
