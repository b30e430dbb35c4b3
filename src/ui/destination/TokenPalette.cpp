/*
 * Stacks a small title over a wrapping set of TokenChip buttons, one for each entry of tokens().
 * Every chip gets its own copy of the add callback and handles its clicks and drags itself, so the
 * palette only builds and arranges them.
 */
#include "ui/destination/TokenPalette.h"

#include "ui/destination/DestinationStyle.h"
#include "ui/destination/FlowLayout.h"
#include "ui/destination/TokenChip.h"
#include "ui/theme/SystemColors.h"

#include <QLabel>
#include <QVBoxLayout>

TokenPalette::TokenPalette(std::function<void(TemplateToken)> add, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tokenPalette"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto *title = new QLabel(QStringLiteral("Add a level"), this);
    title->setFont(DestinationStyle::caption2());
    title->setEnabled(false); // the secondary style
    column->addWidget(title);
    auto *chips = new QWidget(this);
    auto *flow = new FlowLayout(4, chips);
    for (TemplateToken token : tokens())
        flow->addWidget(new TokenChip(token, add, chips));
    column->addWidget(chips);
}

const QList<TemplateToken> &TokenPalette::tokens()
{
    // The order here is the order of the chips on screen. The list is built on the first call and
    // shared afterwards, which is why a reference can be returned.
    static const QList<TemplateToken> list{TemplateToken::date, TemplateToken::project, TemplateToken::camera,
                                           TemplateToken::type, TemplateToken::year,    TemplateToken::month,
                                           TemplateToken::day,  TemplateToken::card};
    return list;
}

QList<TokenChip *> TokenPalette::chips() const
{
    // The chips are children of the inner widget, not of the palette; findChildren() reaches them
    // because it searches all descendants by default.
    return findChildren<TokenChip *>();
}
