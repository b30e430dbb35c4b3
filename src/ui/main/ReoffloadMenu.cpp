/*
 * Draws a capsule button whose menu switches the session's re-offload mode. State runs in a
 * circle: a click goes through choose() or dontReoffload() to the stage, and refresh() then reads
 * label, checks and entries back from the counts. The same refresh() runs when the counts report a
 * change, so the menu holds no mode of its own. The cached m_count decides both which entries show
 * and how the capsule is coloured.
 */
#include "ui/main/ReoffloadMenu.h"

#include "app/media/MediaStageHost.h"
#include "app/media/MediaStageModel.h"
#include "ui/theme/PopupAccess.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

ReoffloadMenu::ReoffloadMenu(const MediaCounts &counts, MediaStageModel &stage, QWidget *parent)
    : QToolButton(parent), m_counts(counts), m_stage(stage)
{
    setObjectName(QStringLiteral("reoffloadMenu"));
    PopupAccess::anchor(this, QAccessible::ButtonMenu);
    setPopupMode(InstantPopup);
    setToolTip(QStringLiteral("Copy files again that were offloaded before. New copies never overwrite old ones."));
    auto *menu = new QMenu(this);
    m_missing = menu->addAction(QString());
    m_missing->setCheckable(true);
    m_everything = menu->addAction(QStringLiteral("Re-offload Everything on This Card…"));
    m_everything->setCheckable(true);
    m_separator = menu->addSeparator();
    m_dont = menu->addAction(QStringLiteral("Don’t Re-offload"));
    // triggered comes from activating an entry and not from setChecked(), so the checks that
    // refresh() sets don't lead back into choose().
    connect(m_missing, &QAction::triggered, this, [this] { choose(m_missing, ReoffloadMode::missing); });
    connect(m_everything, &QAction::triggered, this, [this] { choose(m_everything, ReoffloadMode::everything); });
    connect(m_dont, &QAction::triggered, this, [this] {
        m_stage.listSelection().dontReoffload();
        refresh();
    });
    connect(&counts, &MediaCounts::reoffloadChanged, this, &ReoffloadMenu::refresh);
    setMenu(menu);
    setFont(TextStyles::caption(QFont::Medium));
    // Comes last because refresh() writes to the actions created above.
    refresh();
}

void ReoffloadMenu::choose(QAction *action, int mode)
{
    // Qt has already flipped the check; the request decides, and the checks are read back from the session.
    const bool on = action->isChecked();
    // Unchecking either entry asks for the mode "off", whichever mode that entry stands for.
    m_stage.host().setReoffloadMode(on ? ReoffloadMode(ReoffloadMode::Value(mode)) : ReoffloadMode(ReoffloadMode::off));
    refresh();
}

void ReoffloadMenu::refresh()
{
    const MediaCounts::Reoffload &facts = m_counts.reoffload();
    m_count = facts.reoffloading;
    m_missing->setText(MediaStageTexts::reoffloadMissingTitle(facts.missingInView));
    m_missing->setEnabled(facts.missingInView > 0);
    m_missing->setChecked(facts.mode == ReoffloadMode::missing);
    m_everything->setChecked(facts.mode == ReoffloadMode::everything);
    // The separator and "Don’t Re-offload" come and go together, so no stray line is left at the
    // end of the menu when nothing is marked.
    m_separator->setVisible(m_count > 0);
    m_dont->setVisible(m_count > 0);
    setText(MediaStageTexts::reoffloadLabel(m_count));
    setAccessibleName(MediaStageTexts::reoffloadAccessibility(m_count));
    // The size hint depends on the new text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize ReoffloadMenu::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The width must agree with paintEvent(), which starts the text at 26 and leaves 4 at the
    // right. A text 100 wide gives 134, and its rectangle is then 104 wide, enough to avoid
    // clipping.
    return {metrics.horizontalAdvance(text()) + 14 + 16 + 4, metrics.height() + 8};
}

// Replaces the button's own painting entirely, so the style draws no frame, menu arrow or hover
// effect.
void ReoffloadMenu::paintEvent(QPaintEvent *)
{
    const ResolvedTheme &theme = ThemeEnvironment::of(this)->theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // Half a pixel is taken off each side, and the radius is half of what remains: a height of 24
    // leaves 23 and a radius of 11.5, which makes the ends full half circles.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    QColor fill = m_count == 0 ? SystemColors::primary(theme.isDark, 0.06) : theme.accent();
    if (m_count > 0)
        fill.setAlphaF(0.14);
    p.fillPath(capsule, fill);
    const QColor ink = m_count == 0 ? SystemColors::label(theme.isDark) : theme.accent();
    Symbol::paint(p, QRectF(8, 0, 14, height()), QStringLiteral("arrow.clockwise"), ink, 12);
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRectF(26, 0, width() - 30, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
