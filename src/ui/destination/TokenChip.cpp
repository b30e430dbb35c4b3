/*
 * A hand-drawn pill button for one token that tells a click from a drag. The press position is
 * remembered, and each move with the left button held is measured against it. Below the drag
 * distance the base class goes on to handle a normal click, which calls the add callback; from
 * that distance on, the press is cancelled and the token's text is dragged instead.
 */
#include "ui/destination/TokenChip.h"

#include "engine/FolderTemplateEditor.h"
#include "stores/OffloadPreset.h"
#include "ui/destination/DestinationStyle.h"
#include "ui/destination/DragChip.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/SystemColors.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

TokenChip::TokenChip(TemplateToken token, std::function<void(TemplateToken)> add, QWidget *parent)
    : QAbstractButton(parent), m_theme(this), m_token(token)
{
    setObjectName(QStringLiteral("tokenChip"));
    setText(chipText(token));
    setFont(DestinationStyle::caption2(QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setPlainToolTip(*this, TemplateTokens::summary(token)
                               + QStringLiteral(". Drag between folders for a new level, or onto the side of a "
                                                "folder\u2019s name to combine them. Click to add it as the last "
                                                "folder."));
    setAccessibleName(QStringLiteral("Add ") + text() + QStringLiteral(" folder level"));
    connect(this, &QAbstractButton::clicked, this, [add, token] { add(token); });
}

QString TokenChip::chipText(TemplateToken token)
{
    // Wraps the raw name in braces, which makes it a one-token template level, and asks for that
    // level's description.
    return TemplateDescription::level(u'{' + TemplateTokens::rawValue(token) + u'}');
}

QString TokenChip::dragText() const
{
    return FolderTemplateEditor::text(FolderTemplateEditor::Payload::ofToken(m_token));
}

QSize TokenChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Adds 7 pixels on each side and 3 above and below; paintEvent() centres the text in that
    // room.
    return {metrics.horizontalAdvance(text()) + 14, metrics.height() + 6};
}

void TokenChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.theme().isDark;
    // The half-pixel inset keeps the 1 pixel outline, which is centred on the path, inside the
    // widget instead of being cut at its edge.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(SystemColors::primary(dark, fillOpacity()));
    painter.setPen(QPen(SystemColors::primary(dark, 0.08), 1));
    painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    painter.setFont(font());
    painter.setPen(SystemColors::label(dark));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void TokenChip::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    // The hover state reaches the screen only through fillOpacity() in paintEvent(), so a change
    // needs a repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void TokenChip::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TokenChip::mousePressEvent(QMouseEvent *event)
{
    // Stored for any button; the move handler checks for the left one.
    m_pressAt = event->position().toPoint();
    QAbstractButton::mousePressEvent(event);
}

void TokenChip::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && isDown()
        && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        // With the button no longer down, the release emits no clicked(), so the token is not also
        // added as the last level. It also makes isDown() fail for later moves of the same press.
        setDown(false); // a drag, not a click
        DragChip::run(this, dragText(), text(), QStringLiteral("folder.badge.plus"), m_theme.theme().isDark);
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}
