/*
 * Draws one favorite destination as a checkable button and keeps its spoken description in step
 * with the picture. The constructor and later updates both go through showFavorite, which stores
 * the facts, sets the enabled and checked state and asks for a repaint. paintEvent reads those
 * stored facts, and takes the free space and subtitle from the same helpers that feed the
 * accessible description. Hover is kept apart from the facts, so an update in place does not clear
 * it.
 */
#include "ui/destination/FavoriteRow.h"

#include "app/ByteCount.h"
#include "ui/destination/DestinationStyle.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QPainter>
#include <QPainterPath>

FavoriteRow::FavoriteRow(const FavoriteDestination &favorite, bool isCurrent, bool isDefault,
                         const std::optional<DestinationFacts> &reading, QWidget *parent)
    : QAbstractButton(parent), m_theme(this), m_favorite(favorite)
{
    setCheckable(true);
    // The width stretches with the list, while the height stays at sizeHint, which is worked out
    // from the two text lines.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A checkable button toggles itself on a click; the row's check says only "in use".
    connect(this, &QAbstractButton::clicked, this, [this] { setChecked(m_current); });
    showFavorite(favorite, isCurrent, isDefault, reading);
}

void FavoriteRow::showFavorite(const FavoriteDestination &favorite, bool isCurrent, bool isDefault,
                               const std::optional<DestinationFacts> &reading)
{
    m_favorite = favorite;
    m_current = isCurrent;
    m_default = isDefault;
    // A row is disabled only once a reading says that its path is no directory; with no reading
    // yet it stays usable.
    m_connected = reading ? reading->isDirectory : true;
    m_free = reading ? reading->availableBytes : std::nullopt;
    setEnabled(m_connected);
    setChecked(m_current);
    setToolTip(plainToolTip(helpText()));
    setAccessibleName(m_favorite.displayName());
    // The row's trailing words and its pill, heard after its path.
    QStringList heard{subtitle()};
    // A connected default favorite is heard as its path, the free space, then "Default"; an
    // unconnected one as "Not connected, Default", since freeText gives nothing then.
    if (const auto free = freeText())
        heard << *free;
    if (m_default)
        heard << QStringLiteral("Default");
    setAccessibleDescription(heard.join(QStringLiteral(", ")));
    // Asked for explicitly because setEnabled and setChecked do nothing when their value stays the
    // same, while the name, path or free space may change alone.
    update();
}

QString FavoriteRow::symbolFor(const QString &path)
{
    // Both prefixes end in a slash, so whole path parts are compared: /media/usb/Clips matches,
    // /mediafiles/Clips does not.
    for (const char *root : {"/media/", "/run/media/"}) {
        if (path.startsWith(QLatin1StringView(root)))
            return QStringLiteral("externaldrive.fill");
    }
    return QStringLiteral("folder.fill");
}

QString FavoriteRow::subtitle() const
{
    return m_connected ? DestinationStyle::tildePath(m_favorite.path) : QStringLiteral("Not connected");
}

std::optional<QString> FavoriteRow::freeText() const
{
    if (!m_connected || !m_free)
        return std::nullopt;
    return ByteCount::fileStyle(*m_free) + QStringLiteral(" free");
}

QString FavoriteRow::helpText() const
{
    return m_connected ? m_favorite.path : m_favorite.path + QStringLiteral(" isn\u2019t connected");
}

QSize FavoriteRow::sizeHint() const
{
    // One body line and one caption line plus 11: paintEvent insets the content by 5 above and
    // below and leaves 1 between the lines, so these numbers must change together.
    return {300, QFontMetrics(TextStyles::body()).height() + QFontMetrics(TextStyles::caption()).height() + 11};
}

void FavoriteRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ResolvedTheme &theme = m_theme.theme();
    const bool dark = theme.isDark;
    // Holds for everything drawn after it, so an unreachable row fades as a whole.
    painter.setOpacity(m_connected ? 1.0 : 0.55);
    if (m_hovering && m_connected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SystemColors::primary(dark, 0.08));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QRectF inner = QRectF(rect()).adjusted(8, 5, -8, -5);
    const QColor tint = theme.accent();
    Symbol::paint(painter, QRectF(inner.left(), inner.center().y() - 9, 20, 18), symbolFor(m_favorite.path),
                  m_connected ? tint : SystemColors::tertiary(dark), 16);

    // Trailing: the checkmark keeps its place whether shown or not, then the free space.
    const QRectF check(inner.right() - 12, inner.center().y() - 7, 12, 14);
    if (m_current)
        Symbol::paint(painter, check, QStringLiteral("checkmark"), tint, 12);
    // The right edge left for the two text lines: 6 left of the checkmark's place, then further
    // left by the free-space text and another 6 when there is one.
    qreal trailing = check.left() - 6;
    if (const auto free = freeText()) {
        const QFont font = TextStyles::caption();
        const qreal w = QFontMetricsF(font).horizontalAdvance(*free);
        painter.setFont(font);
        painter.setPen(SystemColors::secondary(dark));
        painter.drawText(QRectF(trailing - w, inner.top(), w, inner.height()), Qt::AlignVCenter | Qt::AlignRight, *free);
        trailing -= w + 6;
    }

    const qreal left = inner.left() + 20 + 10;
    const QFont nameFont = TextStyles::body(QFont::Medium);
    const QFont subFont = TextStyles::caption();
    const QFontMetricsF nameMetrics(nameFont);
    const qreal lineTop = inner.top();
    qreal nameWidth = trailing - left;
    QRectF pill;
    const QString pillText = QStringLiteral("Default");
    if (m_default) {
        const QFont pillFont = DestinationStyle::caption2(QFont::DemiBold);
        const qreal pw = QFontMetricsF(pillFont).horizontalAdvance(pillText) + 10;
        // The pill and its gap come off before eliding, so a long name gives way to the pill
        // instead of pushing it under the free space. The pill then sits 6 after the elided name's
        // real width, not at the right edge.
        nameWidth -= pw + 6;
        const QString name = nameMetrics.elidedText(m_favorite.displayName(), Qt::ElideRight, nameWidth);
        const qreal used = nameMetrics.horizontalAdvance(name);
        pill = QRectF(left + used + 6, lineTop + (nameMetrics.height() - QFontMetricsF(pillFont).height() - 2) / 2, pw,
                      QFontMetricsF(pillFont).height() + 2);
        QColor pillFill = SystemColors::secondary(dark);
        pillFill.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pillFill);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setFont(pillFont);
        painter.setPen(SystemColors::secondary(dark));
        painter.drawText(pill, Qt::AlignCenter, pillText);
    }
    painter.setFont(nameFont);
    painter.setPen(SystemColors::label(dark));
    // nameWidth is already less the pill here, so the name elides to the same text that placed the
    // pill.
    painter.drawText(QRectF(left, lineTop, nameWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_favorite.displayName(), Qt::ElideRight, nameWidth));
    painter.setFont(subFont);
    painter.setPen(SystemColors::secondary(dark));
    const qreal subWidth = trailing - left;
    // The pill takes no room from this line. Eliding in the middle keeps both the start and the
    // last folder of a long path readable.
    painter.drawText(QRectF(left, lineTop + nameMetrics.height() + 1, subWidth, QFontMetricsF(subFont).height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(subFont).elidedText(subtitle(), Qt::ElideMiddle, subWidth));
}

void FavoriteRow::enterEvent(QEnterEvent *event)
{
    // paintEvent reads this flag, so a change to it needs its own repaint request; leaveEvent
    // undoes it the same way.
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FavoriteRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
