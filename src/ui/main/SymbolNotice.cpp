/*
 * Stacks the given labels in the vertical centre and paints a symbol into a gap reserved above the
 * first one.
 */
#include "ui/main/SymbolNotice.h"

#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

SymbolNotice::SymbolNotice(QString symbol, QLabel *title, QLabel *text, QWidget *parent)
    : QWidget(parent), m_symbol(std::move(symbol))
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    // Room for the symbol: paintEvent() starts its 40-pixel box 44 pixels above the title, which
    // leaves 4 between them.
    layout->addSpacing(44);
    for (QLabel *label : {title, text}) {
        if (!label)
            continue;
        label->setParent(this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    // Painting reads this label's geometry, so unlike `text`, `title` must not be null.
    m_anchor = title;
}

void SymbolNotice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Symbol::paint(p, QRectF(width() / 2.0 - 20, m_anchor->geometry().top() - 44, 40, 40), m_symbol,
                  SystemColors::secondary(ThemeEnvironment::of(this)->theme().isDark), 34);
}
