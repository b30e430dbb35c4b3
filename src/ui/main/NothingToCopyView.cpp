/*
 * Shows the stage's reason for an empty list as a symbol, a title, a text and a row of buttons. A
 * refresh copies the reason from the stage, fills the labels and makes the buttons anew; painting
 * then draws the symbol from that copy. Clicking a button passes its fix to the stage's list
 * selection.
 */
#include "ui/main/NothingToCopyView.h"

#include "app/media/MediaStageModel.h"
#include "engine/OffloadSession.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

NothingToCopyView::NothingToCopyView(MediaStageModel &stage, QWidget *parent)
    : QWidget(parent), m_stage(stage), m_title(new QLabel(this)), m_text(new QLabel(this)), m_buttonRow(new QHBoxLayout)
{
    setObjectName(QStringLiteral("nothingToCopy"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    // Keeps room above the title for the symbol, which is painted and not part of the layout.
    layout->addSpacing(52);
    for (QLabel *label : {m_title, m_text}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    m_title->setFont(TextStyles::sized(17, QFont::DemiBold));
    m_text->setForegroundRole(QPalette::PlaceholderText);
    // One stretch stays on each side of the buttons and keeps them centred.
    m_buttonRow->addStretch(1);
    m_buttonRow->addStretch(1);
    layout->addLayout(m_buttonRow);
    layout->addStretch(1);
}

QString NothingToCopyView::title() const
{
    return m_title->text();
}

QString NothingToCopyView::text() const
{
    return m_text->text();
}

void NothingToCopyView::refresh()
{
    const std::optional<NothingToCopy> &reason = m_stage.state().nothingToCopy;
    // With no reason to show, the last texts and buttons stay as they were.
    if (!reason)
        return;
    m_reason = *reason;
    m_title->setText(m_reason.title);
    m_text->setText(m_reason.text);
    // Deleting a button also takes it out of the row's layout, which leaves the two stretches.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (NothingToCopy::Fix fix : m_reason.fixes) {
        auto *button = new QPushButton(NothingToCopy::fixTitle(fix), this);
        connect(button, &QPushButton::clicked, this, [this, fix] { m_stage.listSelection().applyFix(fix); });
        // Inserting before the last stretch keeps the order of the fixes: the first button lands
        // at index 1, the second at 2.
        m_buttonRow->insertWidget(m_buttonRow->count() - 1, button);
        m_buttons.append(button);
    }
    update();
}

void NothingToCopyView::paintEvent(QPaintEvent *)
{
    if (m_reason.symbol.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The symbol hangs from the title, so it follows when the texts wrap. Its square of 44 starts
    // 52 above the title, which leaves a gap of 8; in a view 400 wide it spans 178 to 222.
    const QRectF symbol(width() / 2.0 - 22, m_title->geometry().top() - 52, 44, 44);
    Symbol::paint(p, symbol, m_reason.symbol, SystemColors::secondary(ThemeEnvironment::of(this)->theme().isDark),
                       40);
}
