#include "ui/main/CardActions.h"

#include "app/MainWindowModel.h"
#include "ui/main/models/CardStage.h"

#include <QMenu>
#include <QPointer>

namespace CardActions {

void fill(QMenu &menu, MainWindowModel &model, const CardRef &card)
{
    menu.clear();
    const QPointer<MainWindowModel> target(&model);
    for (const CardStage::Action &action : CardStage::actions(model)) {
        if (action.kind == CardStage::Action::eject)
            menu.addSeparator();
        QAction *item = menu.addAction(action.text);
        item->setEnabled(action.enabled);
        QObject::connect(item, &QAction::triggered, &menu, [target, card, kind = action.kind] {
            if (!target)
                return;
            switch (kind) {
            case CardStage::Action::format:
                target->confirmFormat(card);
                break;
            case CardStage::Action::forget:
                target->confirmForgetHistory(card);
                break;
            case CardStage::Action::eject:
                target->eject(card);
                break;
            }
        });
    }
    // A menu left open while another card arrived would offer this card's actions under another card's selection.
    QPointer<QMenu> open(&menu);
    QObject::connect(&model, &MainWindowModel::changed, &menu, [target, open, card] {
        if (open && open->isVisible() && target && !target->isSelected(card))
            open->close();
    });
}

} // namespace CardActions
