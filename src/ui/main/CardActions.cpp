#include "ui/main/CardActions.h"

#include "app/cards/CardStage.h"
#include "app/MainWindowModel.h"

#include <QMenu>
#include <QPointer>

namespace CardActions {

void fill(QMenu &menu, MainWindowModel &model)
{
    menu.clear();
    const QPointer<MainWindowModel> target(&model);
    for (const CardStage::Action &action : CardStage::actions(model)) {
        if (action.kind == CardStage::Action::eject)
            menu.addSeparator();
        QAction *item = menu.addAction(action.text);
        item->setEnabled(action.enabled);
        QObject::connect(item, &QAction::triggered, &menu, [target, kind = action.kind] {
            if (!target)
                return;
            switch (kind) {
            case CardStage::Action::format:
                target->confirmFormatSelectedCard();
                break;
            case CardStage::Action::forget:
                target->confirmForgetSelectedCardHistory();
                break;
            case CardStage::Action::eject:
                if (const std::optional<CardVolume> card = target->selectedCard())
                    target->ejectCard(*card);
                break;
            }
        });
    }
}

} // namespace CardActions
