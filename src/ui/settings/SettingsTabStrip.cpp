/*
 * Builds the strip from checkable buttons in an exclusive group, where a button's group id is also
 * its index in the button and symbol lists. Clicks leave as that index.
 */
#include "ui/settings/SettingsTabStrip.h"

#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

SettingsTabStrip::SettingsTabStrip(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    m_group->setExclusive(true);
    // idClicked answers to clicks, not to setChecked, so a window that sets the index in response
    // starts no loop.
    connect(m_group, &QButtonGroup::idClicked, this, &SettingsTabStrip::currentChanged);
}

void SettingsTabStrip::addTab(const QString &symbolName, const QString &text)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("tab"));
    button->setIconSize(QSize(20, 20));
    button->setText(text);
    button->setFont(TextStyles::caption());
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setMinimumWidth(64);
    // The size is read before the append: the first button gets id 0, the second 1.
    m_group->addButton(button, int(m_buttons.size()));
    m_buttons.append(button);
    m_symbols.append(symbolName);
    layout()->addWidget(button);
    paintSymbols();
}

void SettingsTabStrip::paintSymbols()
{
    // Lightness runs from 0 to 255, so a window colour of 40 counts as dark and 240 as light.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QColor ink = SystemColors::secondary(dark);
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setIcon(QIcon(Symbol::pixmap(m_symbols.at(i), ink, 18, devicePixelRatioF())));
}

void SettingsTabStrip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintSymbols();
}

QString SettingsTabStrip::tabText(int index) const
{
    // value gives a null pointer for an index out of range, hence the empty text.
    const QToolButton *button = m_buttons.value(index);
    return button ? button->text() : QString();
}

int SettingsTabStrip::currentIndex() const
{
    // Is -1 until a button is checked.
    return m_group->checkedId();
}

void SettingsTabStrip::setCurrentIndex(int index)
{
    // An index without a button changes nothing.
    if (QToolButton *button = m_buttons.value(index))
        button->setChecked(true);
}
