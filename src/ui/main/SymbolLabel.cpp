/*
 * Pairs an icon and a stretching text label in one row without margins. set() passes symbol, text
 * and colour on to these two children, and the getters read them back from there, so no second
 * copy can fall out of step.
 */
#include "ui/main/SymbolLabel.h"

#include "ui/main/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>

SymbolLabel::SymbolLabel(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_icon = new SymbolIcon(QString(), Qt::black, 15, this);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
}

void SymbolLabel::set(const QString &symbolName, const QString &text, const QColor &color)
{
    m_icon->setSymbol(symbolName);
    m_icon->setColor(color);
    // Text and palette are written only when they differ, so calling set() again with the same
    // values leaves the label untouched.
    if (m_label->text() != text)
        m_label->setText(text);
    QPalette palette = m_label->palette();
    if (palette.color(QPalette::WindowText) != color) {
        palette.setColor(QPalette::WindowText, color);
        m_label->setPalette(palette);
    }
}

void SymbolLabel::setTextFont(const QFont &font)
{
    m_label->setFont(font);
}

void SymbolLabel::setWrapping(bool wrap)
{
    m_label->setWordWrap(wrap);
    // Wrapped text can be several lines high: top alignment keeps the symbol beside the first line
    // instead of halfway down.
    if (wrap)
        layout()->setAlignment(m_icon, Qt::AlignTop);
}

void SymbolLabel::setSelectable(bool selectable)
{
    m_label->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                : Qt::NoTextInteraction);
}

QString SymbolLabel::text() const
{
    return m_label->text();
}

QString SymbolLabel::symbolName() const
{
    return m_icon->symbolName();
}

QColor SymbolLabel::color() const
{
    return m_icon->color();
}
