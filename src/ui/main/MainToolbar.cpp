/*
 * Keeps three things in step: the model's showingRecent flag, the check mark of the recent action
 * and the visibility of its popup. A click flips the flag alone; the model's signal then runs
 * refresh(), which sets the check mark and shows or hides the popup. When the popup closes by
 * itself, eventFilter() clears the flag. Until setRecentOffloadsView() has made a popup, refresh()
 * stops after the check mark.
 */
#include "ui/main/MainToolbar.h"

#include "app/MainWindowModel.h"
#include "ui/theme/PopupAccess.h"
#include "ui/theme/ScreenFit.h"
#include "ui/theme/Symbol.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Paints at 36 pixels and then declares a ratio of 2, which gives 18 points, the toolbar's icon
// size. The ratio is set after painting, so the painter's coordinates are plain pixels; set
// earlier, the 36 by 36 rectangle would cover twice the pixmap's width and height.
QIcon symbolIcon(const QString &name, const QColor &color)
{
    QPixmap pixmap(QSize(36, 36));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Symbol::paint(painter, QRectF(0, 0, 36, 36), name, color, 30);
    painter.end();
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}

} // namespace

MainToolbar::MainToolbar(MainWindowModel &model, QWidget *parent)
    : QToolBar(parent), m_model(model), m_presetSwitcher(new QWidget)
{
    PopupAccess::anchor(this, QAccessible::ToolBar);
    setObjectName(QStringLiteral("mainToolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(18, 18));

    // The expanding spacer takes the spare width and so pushes what is added after it to the
    // trailing end.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    m_presetSwitcher->setObjectName(QStringLiteral("presetSwitcher"));
    m_presetAction = addWidget(m_presetSwitcher);

    m_recent = addAction(QStringLiteral("Recent Offloads"));
    m_recent->setObjectName(QStringLiteral("recentOffloads"));
    m_recent->setToolTip(QStringLiteral("Recent Offloads"));
    m_recent->setCheckable(true);
    // Connected to triggered, which setChecked() does not emit, so refresh() can set the check
    // mark without flipping the flag again.
    connect(m_recent, &QAction::triggered, this, [this] { m_model.setShowingRecent(!m_model.showingRecent()); });

    m_settings = addAction(QStringLiteral("Settings"));
    m_settings->setObjectName(QStringLiteral("settings"));
    m_settings->setToolTip(QStringLiteral("Settings (Ctrl+,)"));
    m_settings->setEnabled(false);
    connect(m_settings, &QAction::triggered, this, [this] {
        if (m_openSettings)
            m_openSettings();
    });

    paintIcons();

    connect(&m_model, &MainWindowModel::showingRecentChanged, this, &MainToolbar::refresh);
    refresh();
}

void MainToolbar::paintIcons()
{
    // The theme watcher exists before the constructor's body has made the actions, so a call may
    // come while they are still null. The constructor calls again once both are there.
    if (!m_recent || !m_settings)
        return;
    const QColor ink = palette().color(QPalette::ButtonText);
    m_recent->setIcon(symbolIcon(QStringLiteral("history"), ink));
    m_settings->setIcon(symbolIcon(QStringLiteral("settings"), ink));
}

// Deletes the switcher in place until now, so pointers taken earlier from presetSwitcher() are no
// longer valid. Inserting before the recent action keeps the new one in the same position.
void MainToolbar::setPresetSwitcher(QWidget *switcher)
{
    removeAction(m_presetAction);
    delete m_presetSwitcher;
    m_presetSwitcher = switcher;
    m_presetAction = insertWidget(m_recent, switcher);
}

void MainToolbar::setRecentOffloadsView(QWidget *view)
{
    delete m_popup;
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("recentOffloadsPopup"));
    PopupAccess::popup(m_popup, QStringLiteral("Recent Offloads"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    // The click that closes the popup on the button must not open it again.
    m_popup->setAttribute(Qt::WA_NoMouseReplay);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    m_popup->installEventFilter(this);
    // The flag may already be set when the view arrives; this shows the popup then.
    refresh();
}

void MainToolbar::setOpenSettings(std::function<void()> open)
{
    m_openSettings = std::move(open);
    // An empty function disables the action again.
    m_settings->setEnabled(bool(m_openSettings));
}

void MainToolbar::refresh()
{
    const bool showing = m_model.showingRecent();
    m_recent->setChecked(showing);
    if (!m_popup)
        return;
    if (showing && !m_popup->isVisible()) {
        QWidget *button = widgetForAction(m_recent);
        const QPoint below = button ? button->mapToGlobal(QPoint(button->width() / 2, button->height()))
                                    : mapToGlobal(QPoint(width() / 2, height()));
        // The popup must have its final size before it is measured, since the position is worked
        // out from its width.
        m_popup->adjustSize();
        const QSize outer = ScreenFit::outerSize(m_popup);
        // Centred under its button, but within the window: the button sits near the window's trailing edge, and a
        // panel centred on it would hang past that edge.
        const QWidget *frame = window();
        const int windowRight = frame->mapToGlobal(QPoint(frame->width(), 0)).x();
        const int windowLeft = frame->mapToGlobal(QPoint(0, 0)).x();
        // With a window from 100 to 1180, a button centred at 1150 and a popup 300 wide, centring
        // gives 1000, but the right edge allows 880 at most, so x is 880. The outer max lets the
        // left edge win when the popup is wider than the window.
        const int x = std::max(windowLeft, std::min(below.x() - outer.width() / 2, windowRight - outer.width()));
        m_popup->move(ScreenFit::place(button ? button : static_cast<QWidget *>(this), QPoint(x, below.y() + 4), outer));
        m_popup->show();
    } else if (!showing && m_popup->isVisible()) {
        m_popup->hide();
    }
}

void MainToolbar::changeEvent(QEvent *event)
{
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintIcons();
}

bool MainToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // The flag is still set when the popup was closed by a click outside or Escape. When refresh()
    // hides it, the flag is already clear, so nothing is sent back to the model.
    if (watched == m_popup && event->type() == QEvent::Hide && m_model.showingRecent())
        m_model.setShowingRecent(false);
    return QToolBar::eventFilter(watched, event);
}
