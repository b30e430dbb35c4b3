/*
 * Draws the chosen destination as a button and opens the favorites list beneath it. The owner
 * hands in the folder through setFolder(); the shared readings say whether it is there, and the
 * settings and favorites supply its name. Changes of the folder, its reading, the destination or
 * the session end in refresh(), which updates the enabled state and the accessible texts and asks
 * for a repaint. The list is built at the first opening, then hidden and rebuilt rather than
 * created again.
 */
#include "ui/destination/DestinationPicker.h"

#include "app/cards/CardController.h"
#include "app/destination/DestinationController.h"
#include "stores/AppSettings.h"
#include "stores/DestinationStore.h"
#include "ui/destination/DestinationStyle.h"
#include "ui/destination/FavoritesList.h"
#include "app/destination/DestinationReadings.h"
#include "ui/theme/PopupAccess.h"
#include "ui/theme/ScreenFit.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>

DestinationPicker::DestinationPicker(DestinationParts parts, DestinationReadings &readings,
                                     std::function<void(const QString &)> openSettings, QWidget *parent)
    : QAbstractButton(parent), m_theme(this), m_parts(parts), m_readings(readings),
      m_openSettings(std::move(openSettings))
{
    PopupAccess::anchor(this, QAccessible::Button);
    setObjectName(QStringLiteral("destinationPicker"));
    setToolTip(QStringLiteral("Choose where files are copied"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { showingList() ? closeList() : showList(); });
    // The readings cover other folders as well, so news about any path but this one is passed
    // over.
    connect(&m_readings, &DestinationReadings::readingChanged, this, [this](const QString &path) {
        if (path == m_folder)
            refresh();
    });
    connect(&m_parts.destination, &DestinationController::destinationChanged, this,
            &DestinationPicker::refresh);
    // Disabled while an offload runs.
    for (auto signal : {&CardController::sessionChanged, &CardController::sessionStateChanged})
        connect(&m_parts.cards, signal, this, &DestinationPicker::refresh);
}

void DestinationPicker::setFolder(const QString &path)
{
    if (path == m_folder)
        return;
    m_folder = path;
    refresh();
}

QString DestinationPicker::title() const
{
    // The favorite is looked up by the path in the settings, the fallback name comes from
    // m_folder. The two agree once the owner has passed the settings' path to setFolder().
    if (const auto favorite = m_parts.destinations.favoriteForPath(m_parts.settings.destinationPath()))
        return favorite->displayName();
    return QFileInfo(m_folder).fileName();
}

bool DestinationPicker::isConnected() const
{
    // A folder without a reading yet counts as connected, so "Not connected" appears only after a
    // reading has said that it is no directory.
    const auto reading = m_readings.reading(m_folder);
    return !reading || reading->isDirectory;
}

QString DestinationPicker::subtitle() const
{
    return isConnected() ? DestinationStyle::tildePath(m_folder) : QStringLiteral("Not connected");
}

void DestinationPicker::refresh()
{
    setEnabled(!m_parts.destination.isBusy());
    // A list left open when the destination becomes busy would still offer folders to switch to.
    if (m_parts.destination.isBusy())
        closeList();
    // The button paints its own text and never sets text(), so a screen reader depends on the name
    // composed here.
    QString name = QStringLiteral("Destination, ") + title();
    if (!isConnected())
        name += QStringLiteral(", not connected");
    setAccessibleName(name);
    setAccessibleDescription(QStringLiteral("Shows your favorite destinations"));
    updateGeometry();
    update();
}

FavoritesList *DestinationPicker::popover() const
{
    return m_popover;
}

bool DestinationPicker::showingList() const
{
    return m_popover && m_popover->isVisible();
}

void DestinationPicker::showList()
{
    // Checked here as well because showList() is public and can be called without a click on the
    // enabled button.
    if (m_parts.destination.isBusy())
        return;
    if (!m_popover) {
        m_popover = new FavoritesList(
            m_parts.settings, m_parts.destinations, m_parts.destination, m_readings,
            [this] { closeList(); }, m_openSettings, this);
        // The list has this button as its parent, which deletes it in the end; the popup flag
        // still makes it a window of its own. Changing window flags hides a widget, so this comes
        // before show().
        m_popover->setWindowFlags(Qt::Popup);
        PopupAccess::popup(m_popover, QStringLiteral("Favorites"));
        m_popover->setFrameShape(QFrame::StyledPanel);
    } else {
        m_popover->rebuild();
    }
    // The size must be settled before the placing, which uses it to fit the list on the screen, 4
    // pixels below the button.
    m_popover->adjustSize();
    m_popover->move(ScreenFit::place(this, mapToGlobal(QPoint(0, height() + 4)), ScreenFit::outerSize(m_popover)));
    m_popover->show();
    update();
}

void DestinationPicker::closeList()
{
    if (m_popover)
        m_popover->hide();
    // The background fill depends on showingList(), so hiding the list needs a repaint.
    update();
}

QSize DestinationPicker::sizeHint() const
{
    // The 36-pixel icon plus the 6 pixels of padding that paintEvent() takes off above and below.
    return {240, 36 + 12};
}

void DestinationPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.theme().isDark;
    if (m_hovering || showingList()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SystemColors::primary(dark, 0.06));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    // Set after the hover fill, so the icon, the chevron and both texts are dimmed while the fill
    // is not.
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF inner = QRectF(rect()).adjusted(6, 6, -6, -6);
    const QRectF icon(inner.left(), inner.center().y() - 18, 36, 36);
    const bool connected = isConnected();
    if (connected) {
        // The theme's generic folder icon: asking the disk for this folder's own icon could block on a slow drive.
        QFileIconProvider().icon(QFileIconProvider::Folder).paint(&painter, icon.toRect());
    } else {
        Symbol::paint(painter, icon.adjusted(4, 4, -4, -4), QStringLiteral("externaldrive.badge.xmark"),
                      SystemColors::secondary(dark), 26);
    }
    const QRectF chevron(inner.right() - 12, inner.center().y() - 6, 12, 12);
    Symbol::paint(painter, chevron, QStringLiteral("chevron.up.chevron.down"), SystemColors::secondary(dark), 11);
    const qreal left = icon.right() + 10;
    // What lies between icon and chevron. In a button 240 wide the icon ends at 42 and the text
    // starts at 52; the chevron starts at 222, which leaves 222 - 4 - 52 = 166.
    const qreal width = chevron.left() - 4 - left;
    const QFont titleFont = TextStyles::body(QFont::DemiBold);
    const QFont subFont = TextStyles::caption();
    const QFontMetricsF tm(titleFont);
    const QFontMetricsF sm(subFont);
    // Centres the two lines as one block, with 2 pixels between them.
    const qreal top = inner.center().y() - (tm.height() + 2 + sm.height()) / 2;
    painter.setFont(titleFont);
    painter.setPen(SystemColors::label(dark));
    painter.drawText(QRectF(left, top, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     tm.elidedText(title(), Qt::ElideRight, width));
    painter.setFont(subFont);
    painter.setPen(connected ? SystemColors::secondary(dark) : hexColor(m_theme.theme().warningText()));
    // A long path loses its middle, which keeps its beginning and the last folder readable; the
    // title above loses its end.
    painter.drawText(QRectF(left, top + tm.height() + 2, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     sm.elidedText(subtitle(), Qt::ElideMiddle, width));
}

void DestinationPicker::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DestinationPicker::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
