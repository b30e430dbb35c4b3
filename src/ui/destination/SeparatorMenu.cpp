/*
 * A tool button that shows the current separator and opens a menu of those InlineLevel offers. The
 * constructor builds text and menu once, checking the entry equal to the given separator. Choosing
 * an entry calls the set callback with that separator; the button's text is set only at
 * construction.
 */
#include "ui/destination/SeparatorMenu.h"

#include "engine/InlineLevel.h"
#include "ui/destination/DestinationStyle.h"
#include "ui/theme/PopupAccess.h"

#include <QMenu>

SeparatorMenu::SeparatorMenu(const QString &separator, std::function<void(const QString &)> set, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("separatorMenu"));
    PopupAccess::anchor(this, QAccessible::ButtonMenu);
    setText(glyph(separator));
    setFont(DestinationStyle::caption2(QFont::DemiBold));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolTip(QStringLiteral("What goes between the names side by side"));
    setAccessibleName(QStringLiteral("Separator, ") + InlineLevel::name(separator));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *menu = new QMenu(this);
    // Each action captures its own copy of the callback and the entry, since the loop variable is
    // gone by the time the menu is used.
    for (const QString &entry : InlineLevel::separators()) {
        QAction *action = menu->addAction(entryTitle(entry), this, [set, entry] { set(entry); });
        action->setCheckable(true);
        action->setChecked(entry == separator);
    }
    setMenu(menu);
}

QString SeparatorMenu::glyph(const QString &separator)
{
    // A space or an empty text would leave the button looking blank, so both get something
    // visible.
    if (separator == QStringLiteral(" "))
        return QStringLiteral("\u2423");
    if (separator.isEmpty())
        return QStringLiteral("none");
    return separator;
}

QString SeparatorMenu::entryTitle(const QString &separator)
{
    return InlineLevel::name(separator) + QStringLiteral("  ") + glyph(separator);
}
