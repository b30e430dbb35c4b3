#include "ui/main/CardActions.h"

#include "app/MainWindowModel.h"
#include "ui/main/models/CardStage.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

// A held Return repeats: the press that opened the menu would go on to highlight an item and then choose it. Only a
// fresh press chooses here.
class FreshPressOnly : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        return key->isAutoRepeat()
               && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
    }
};

} // namespace

namespace CardActions {

void fill(QMenu &menu, MainWindowModel &model, const CardRef &card)
{
    menu.clear();
    const QString guard = QStringLiteral("freshPressOnly");
    if (!menu.findChild<QObject *>(guard, Qt::FindDirectChildrenOnly)) {
        auto *filter = new FreshPressOnly(&menu);
        filter->setObjectName(guard);
        menu.installEventFilter(filter);
    }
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
            case CardStage::Action::stopFormat:
                target->stopFormatCheck(card);
                break;
            case CardStage::Action::forget:
                target->confirmForgetHistory(card);
                break;
            case CardStage::Action::eject:
                target->eject(card);
                break;
            case CardStage::Action::makeWritable:
                target->makeWritable(card);
                break;
            }
        });
    }
    // The menu stays with its card while other cards come and go and take the selection; it goes only with its card,
    // and the user is told that nothing was done to it.
    QPointer<QMenu> open(&menu);
    QObject::connect(&model, &MainWindowModel::cardsChanged, &menu, [target, open, card] {
        if (!open || !open->isVisible() || !target || target->isConnected(card))
            return;
        open->close();
        target->menuWithdrawn(card);
    });
}

} // namespace CardActions
