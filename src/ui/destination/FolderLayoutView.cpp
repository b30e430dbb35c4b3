#include "ui/destination/FolderLayoutView.h"

#include "ui/destination/DestinationStyle.h"
#include "ui/destination/DragChip.h"
#include "ui/destination/FolderLayoutModel.h"
#include "ui/destination/Legend.h"
#include "ui/destination/TokenPalette.h"
#include "ui/destination/TreeRowView.h"
#include "ui/theme/MotionEffect.h"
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
    if (!m_rows || m_restyle) {
        // A new appearance colours every row anew, so the rows start from an empty container.
        m_restyle = false;
        auto *container = new QWidget;
        auto *list = new QVBoxLayout(container);
        list->setContentsMargins(0, 3, 0, 3);
        list->setSpacing(2);
        if (QWidget *old = m_scroll->takeWidget())
            old->deleteLater();
        m_scroll->setWidget(container);
        container->setAutoFillBackground(false); // the scroll area turns it on
        m_rows = container;
    }
    // A row whose content did not change keeps its widget: a keystroke in a field that names one folder changes one
    // row, and making and styling every row again cost the main thread on each new plan.
    QLayout *list = m_rows->layout();
    QSet<QString> before;
    for (int i = 0; i < list->count(); ++i)
        if (auto *view = qobject_cast<TreeRowView *>(list->itemAt(i)->widget()))
            before.insert(view->row().id);
    const bool firstRows = before.isEmpty();
    QList<TreeRowView *> arriving;
    const auto retire = [](QWidget *view) {
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    };
    for (int i = 0; i < int(rows.size()); ++i) {
        const TreeRow &row = rows[i];
        const TreeRowContent content = m_model.content(row);
        const bool acceptsDrops = m_model.acceptsTemplateDrops(row);
        QLayoutItem *item = list->itemAt(i);
        auto *current = item ? qobject_cast<TreeRowView *>(item->widget()) : nullptr;
        if (current && current->row() == row && current->content() == content && current->isEditable() == editable &&
            current->acceptsTemplateDrops() == acceptsDrops) {
            current->update(); // a drop mark it shows may have moved
            continue;
        }
        auto *view = new TreeRowView(row, content, editable, acceptsDrops, m_model, m_useFolder, m_feedback, m_rows);
        if (current) {
            delete list->replaceWidget(current, view);
            retire(current);
        } else {
            list->addWidget(view);
        }
        // A widget added to a container on screen would only be shown on a later turn, and until then the layout
        // leaves it out of the height the tree is fitted to.
        view->show();
        if (!before.contains(row.id))
            arriving.append(view);
    }
    while (list->count() > rows.size()) {
        QLayoutItem *item = list->takeAt(list->count() - 1);
        retire(item->widget());
        delete item;
    }
    fitHeight();
    if (!firstRows)
        fadeIn(arriving);
    m_template = m_model.folderTemplate();
    m_hint->setVisible(editable);
    m_palette->setVisible(editable);
    m_legend->setVisible(m_model.showsExistingFolders(rows));
    setAccessibleName(m_model.accessibilityLabel());
}

void FolderLayoutView::fadeIn(const QList<TreeRowView *> &views)
{
    // Rows still fading from the last change are simply there.
    m_arrival.set(1);
    followArrival();
    m_arriving.clear();
    if (views.isEmpty() || m_theme.reduceMotion())
        return;
    for (TreeRowView *view : views)
        m_arriving.append(view);
    const bool templateChanged = m_model.folderTemplate() != m_template;
    m_arrival.set(0);
    m_arrival.animate(1, templateChanged ? MotionCurve::springy(0.35, 0.8) : MotionCurve::easeOut(0.18));
    followArrival();
}

void FolderLayoutView::followArrival()
{
    const double amount = std::clamp(m_arrival.value(), 0.0, 1.0);
    const bool resting = amount >= 1 && m_arrival.target() >= 1;
    for (const QPointer<TreeRowView> &view : std::as_const(m_arriving)) {
        if (!view)
            continue;
        auto *effect = qobject_cast<MotionEffect *>(view->graphicsEffect());
        if (resting) {
            if (effect)
                view->setGraphicsEffect(nullptr);
            continue;
        }
        if (!effect) {
            effect = new MotionEffect(view);
            view->setGraphicsEffect(effect);
        }
        effect->set(amount, 0);
    }
    if (resting)
        m_arriving.clear();
}

// The tree is as tall as its rows (wrapped names included) and scrolls only when the stage is shorter.
void FolderLayoutView::fitHeight()
{
    if (!m_rows)
        return;
    QLayout *layout = m_rows->layout();
    const int width = m_scroll->viewport()->width() > 50 ? m_scroll->viewport()->width() : this->width();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : m_rows->sizeHint().height();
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
