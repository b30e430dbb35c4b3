#include "ui/main/ContentView.h"

#include "app/MainWindowModel.h"
#include "ui/main/CardStageView.h"
#include "ui/main/LedgerDamageBanner.h"
#include "ui/main/StatusNotice.h"
#include "ui/theme/FunnelArrow.h"
#include "ui/theme/StagePanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QList>
#include <QVBoxLayout>

#include <array>

namespace {

// A stage whose own view has not been put in yet: its numbered, empty panel.
QWidget *placeholder(const QString &name, int number, const QString &title)
{
    auto *panel = new StagePanel(number, title, StageState::pending);
    panel->setObjectName(name);
    return panel;
}

} // namespace

ContentView::ContentView(MainWindowModel &model, QWidget *parent)
    : ThemeBackground(parent), m_model(model), m_stages(new QHBoxLayout), m_column(new QVBoxLayout(this)),
      m_cardStage(new CardStageView(model)), m_cardArrow(new FunnelArrow(false, false)),
      m_mediaStage(placeholder(QStringLiteral("mediaStage"), 2, QStringLiteral("Media"))),
      m_destinationArrow(new FunnelArrow(false, false)),
      m_destinationStage(placeholder(QStringLiteral("destinationStage"), 3, QStringLiteral("Destination"))),
      m_offloadBar(new QWidget)
{
    setObjectName(QStringLiteral("contentView"));
    m_offloadBar->setObjectName(QStringLiteral("offloadBar"));
    m_offloadBar->setMinimumHeight(offloadBarHeight);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Less above and below than at the sides: the height is what the media list is short of.
    m_stages->setContentsMargins(padding, verticalPadding, padding, verticalPadding);
    m_stages->setSpacing(0);

    m_cardStage->setFixedWidth(cardStageWidth);
    m_mediaStage->setMinimumWidth(0);
    m_mediaStage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_destinationStage->setFixedWidth(destinationStageWidth);
    m_stages->addWidget(m_cardStage);
    m_stages->addWidget(m_cardArrow);
    m_stages->addWidget(m_mediaStage, 1);
    m_stages->addWidget(m_destinationArrow);
    m_stages->addWidget(m_destinationStage);

    // A hairline in the palette's separator shade, which follows the theme.
    auto *divider = new QWidget;
    divider->setObjectName(QStringLiteral("offloadBarDivider"));
    divider->setAutoFillBackground(true);
    divider->setBackgroundRole(QPalette::Mid);
    divider->setFixedHeight(1);
    // Above everything it bears on: what a damaged record of earlier offloads kept, read before choosing what to copy.
    m_column->addWidget(new LedgerDamageBanner(model, this));
    m_column->addLayout(m_stages, 1);
    m_column->addWidget(divider);
    m_column->addWidget(m_offloadBar);
    // Below everything: what happened on its own, said without a dialog over the window.
    m_column->addWidget(new StatusNotice(model, this));

    for (auto signal : {&MainWindowModel::sessionChanged, &MainWindowModel::busyChanged,
                        &MainWindowModel::hasDestinationChanged})
        connect(&m_model, signal, this, &ContentView::refresh);
    connect(qApp, &QApplication::focusChanged, this, &ContentView::focusMoved);
    refresh();
}

ContentView::~ContentView()
{
    // The stages go with this view's children, and a child that had the focus gives it up as it goes: nothing is
    // handed on then.
    disconnect(qApp, nullptr, this, nullptr);
}

void ContentView::focusMoved(QWidget *old, QWidget *now)
{
    if (!old || !isAncestorOf(old) || (old->isEnabled() && old->isVisibleTo(this)))
        return;
    QListView *list = m_cardStage->list();
    if (now == list || !list->isEnabled() || !list->isVisibleTo(this) || (now && !isAncestorOf(now) && now != this))
        return;
    list->setFocus(Qt::OtherFocusReason);
}

void ContentView::refresh()
{
    const bool session = m_model.session().has_value();
    const bool busy = m_model.isBusy();
    m_cardArrow->setLit(session);
    m_cardArrow->setFlowing(busy);
    m_destinationArrow->setLit(session && m_model.hasDestination());
    m_destinationArrow->setFlowing(busy);
}

QWidget *ContentView::replace(QWidget *old, QWidget *replacement, QLayout *layout)
{
    if (replacement->objectName().isEmpty())
        replacement->setObjectName(old->objectName());
    delete layout->replaceWidget(old, replacement);
    delete old;
    return replacement;
}

void ContentView::setMediaStage(QWidget *stage)
{
    stage->setMinimumWidth(0);
    stage->setSizePolicy(QSizePolicy::Expanding, stage->sizePolicy().verticalPolicy());
    m_mediaStage = replace(m_mediaStage, stage, m_stages);
    orderTabs();
}

void ContentView::setDestinationStage(QWidget *stage)
{
    stage->setFixedWidth(destinationStageWidth);
    m_destinationStage = replace(m_destinationStage, stage, m_stages);
    orderTabs();
}

void ContentView::setOffloadBar(QWidget *bar)
{
    m_offloadBar = replace(m_offloadBar, bar, m_column);
    orderTabs();
}

void ContentView::orderTabs()
{
    // The stages themselves take no focus, so the order is set between the controls inside them, each stage's kept
    // as its own chain has it.
    const std::array<QWidget *, 4> stages{m_cardStage, m_mediaStage, m_destinationStage, m_offloadBar};
    std::array<QList<QWidget *>, 4> stops;
    QWidget *top = window();
    for (QWidget *widget = top->nextInFocusChain(); widget && widget != top; widget = widget->nextInFocusChain()) {
        if (!(widget->focusPolicy() & Qt::TabFocus))
            continue;
        for (size_t i = 0; i < stages.size(); ++i) {
            if (stages[i]->isAncestorOf(widget)) {
                stops[i].append(widget);
                break;
            }
        }
    }
    QWidget *previous = nullptr;
    for (const QList<QWidget *> &stage : stops) {
        for (QWidget *widget : stage) {
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

bool ContentView::focusNextPrevChild(bool next)
{
    // Rows, pages and menus made after the window was assembled join the end of the window's chain: put them back in
    // their stage's place before the focus moves.
    orderTabs();
    return ThemeBackground::focusNextPrevChild(next);
}
