#pragma once

#include <QString>
#include <QWidget>

// A tooltip that shows `text` exactly as written. QToolTip guesses rich text, so a card named "<b>A</b>" would be drawn
// bold; the text is escaped and marked as rich text so that every character shows as typed.
inline QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// Gives `widget` the tooltip `text`, shown as typed, and the same words, plain, as what a screen reader hears of it: a
// widget without an accessible description of its own is described by its tooltip, which here is markup.
inline void setPlainToolTip(QWidget &widget, const QString &text)
{
    widget.setToolTip(plainToolTip(text));
    widget.setAccessibleDescription(text);
}

// The text of a menu entry or button that shows a name as typed. There "&" marks the keyboard mnemonic, so a name's own
// "&" ("R&D") would vanish and underline the next letter; it is doubled.
inline QString plainActionText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

// Gives `widget` its whole text on hover while what it shows is shortened, and no tooltip while it is shown whole.
inline void followCut(QWidget &widget, const QString &shown, const QString &whole)
{
    const QString tip = shown == whole ? QString() : plainToolTip(whole);
    if (tip != widget.toolTip())
        widget.setToolTip(tip);
    // Its tooltip would otherwise be read as its description, markup and all.
    const QString description = shown == whole ? QString() : whole;
    if (description != widget.accessibleDescription())
        widget.setAccessibleDescription(description);
}
