/*
 * Joins a line edit and a button with a menu of recent names, and reports typed and chosen names
 * through the same signal. The widget watches the line edit's focus events to fade a ring, which
 * it paints itself in the margin around the edit.
 */
#include "ui/main/NameField.h"

#include "ui/theme/PopupAccess.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

NameField::NameField(const QString &title, QWidget *parent)
    : QWidget(parent),
      m_edit(new QLineEdit(this)),
      m_recents(new QToolButton(this)),
      m_theme(this),
      m_ring(m_theme, [this] { update(); }, 0.0)
{
    auto *layout = new QHBoxLayout(this);
    // The margin is the room for the focus ring: its line runs 1.75 outside the edit and is 2.5
    // wide, so it reaches 1.75 + 1.25 = 3.
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(6);
    m_edit->setObjectName(QStringLiteral("projectField"));
    m_edit->setAccessibleName(title);
    m_edit->setAccessibleDescription(QStringLiteral("Used in file and folder names when the naming template includes it"));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Focus goes to the line edit, not to this widget, so its events have to be watched from here.
    m_edit->installEventFilter(this);
    // A narrow window squeezes the media stage's fields: the name keeps room for a few words ("Wedding 2026"), rather
    // than scroll its first letters out of sight.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("Wedding 2026")) + 16);
    layout->addWidget(m_edit, 1);
    m_recents->setObjectName(QStringLiteral("recentProjects"));
    PopupAccess::anchor(m_recents, QAccessible::ButtonMenu);
    m_recents->setText(Symbol::glyph(QStringLiteral("clock.arrow.circlepath")));
    m_recents->setFont(Symbol::font(16));
    m_recents->setAutoRaise(true);
    m_recents->setPopupMode(QToolButton::InstantPopup);
    m_recents->setToolTip(QStringLiteral("Recent projects"));
    m_recents->setAccessibleName(QStringLiteral("Recent projects"));
    m_recents->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_recents->setMenu(new QMenu(m_recents));
    m_recents->hide();
    layout->addWidget(m_recents);
    // Qt sends textEdited for the user's edits but not for setText, which is why setting the text
    // from code reports nothing.
    connect(m_edit, &QLineEdit::textEdited, this, &NameField::edited);
}

void NameField::setText(const QString &text)
{
    // Setting the same text again would move the cursor to the end while the user types.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void NameField::setPrompt(const QString &prompt)
{
    m_edit->setPlaceholderText(prompt);
}

void NameField::setFieldDisabled(bool disabled)
{
    m_edit->setDisabled(disabled);
    m_recents->setDisabled(disabled);
}

void NameField::setRecents(const QStringList &recents, std::function<void()> clear)
{
    // The menu is made again only when its entries change: an entry may be the one being chosen right now.
    const bool sameEntries = recents == m_names && bool(clear) == bool(m_clear) && !m_recents->menu()->isEmpty();
    // Taken over even when the menu stays as it is: the clear entry reads this member when it is
    // chosen, so it runs the newest callback.
    m_clear = std::move(clear);
    if (sameEntries)
        return;
    m_names = recents;
    QMenu *menu = m_recents->menu();
    menu->clear();
    for (const QString &name : recents) {
        // The name as stored: plain text, no mnemonic.
        QAction *action = menu->addAction(QString(name).replace(u'&', QStringLiteral("&&")));
        // The action holds the name without the doubled ampersands, so \"A & B\" is put in the
        // field as it was given. As setText does not count as an edit, the signal is sent here.
        connect(action, &QAction::triggered, this, [this, name] {
            m_edit->setText(name);
            Q_EMIT edited(name);
        });
    }
    if (m_clear) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Clear Recent Projects"), this, [this] {
            if (m_clear)
                m_clear();
        });
    }
    // Without names the button goes, even when a clear callback is set.
    m_recents->setVisible(!recents.isEmpty());
}

bool NameField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_ring.fade(event->type() == QEvent::FocusIn ? 1 : 0, MotionCurve::easeOut(ringSeconds));
    // The event is watched but not consumed, so the line edit still handles its focus.
    return QWidget::eventFilter(watched, event);
}

void NameField::paintEvent(QPaintEvent *)
{
    if (m_ring.value() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ring = m_theme.theme().accent();
    // The ring is three quarters opaque at full strength; halfway through the fade its alpha is
    // 0.75 × 0.5 = 0.375.
    ring.setAlphaF(0.75 * std::clamp(m_ring.value(), 0.0, 1.0));
    p.setPen(QPen(ring, 2.5));
    p.drawRoundedRect(QRectF(m_edit->geometry()).adjusted(-1.75, -1.75, 1.75, 1.75), 6, 6);
}
