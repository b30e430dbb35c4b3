/*
 * Stacks a symbol, a title and a message in a column, with equal stretches above and below to hold
 * it at mid-height. The constructor sets texts, fonts and layout once, then calls restyle(), which
 * sets colours alone and runs again whenever the theme watcher calls back.
 */
#include "ui/main/InsertCardPrompt.h"

#include "ui/main/SymbolIcon.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

InsertCardPrompt::InsertCardPrompt(QWidget *parent)
    : QWidget(parent), m_symbol(new SymbolIcon(QStringLiteral("sdcard"), Qt::black, 44, this)), m_title(new QLabel(QStringLiteral("Insert an SD Card"), this)),
      m_message(new QLabel(QStringLiteral("Orvel fills in the rest as soon as a card is mounted."), this)),
      m_theme(this, [this] { restyle(); })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addStretch(1);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    for (QLabel *label : {m_title, m_message}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    m_symbol->setPulsing(true);
    m_title->setFont(TextStyles::sized(15, QFont::DemiBold));
    m_message->setFont(TextStyles::callout());
    m_message->setWordWrap(true);
    // Joined from the labels' own texts, so what a screen reader announces for the widget cannot
    // drift from what is drawn.
    setAccessibleName(m_title->text() + QStringLiteral(". ") + m_message->text());
    restyle();
}

void InsertCardPrompt::restyle()
{
    const ResolvedTheme &theme = m_theme.theme();
    m_symbol->setColor(theme.accent());
    // The palette is copied, changed in one role and set back, which leaves the label's other
    // roles as they were.
    QPalette message = m_message->palette();
    message.setColor(QPalette::WindowText, SystemColors::secondary(theme.isDark));
    m_message->setPalette(message);
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, SystemColors::label(theme.isDark));
    m_title->setPalette(title);
}
