#include "ui/main/CameraField.h"

#include "app/media/MediaStageHost.h"
#include "app/media/MediaStageModel.h"
#include "engine/OffloadSession.h"
#include "stores/CameraStore.h"

#include <QActionGroup>
#include <QMenu>

CameraField::CameraField(MediaStageModel &stage, QWidget *parent) : QToolButton(parent), m_stage(stage)
{
    setObjectName(QStringLiteral("cameraField"));
    setPopupMode(InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setToolTip(QStringLiteral("The camera these files came from. Fills the {camera} token."));
    setMenu(new QMenu(this));
    connect(menu(), &QMenu::aboutToShow, this, &CameraField::rebuildMenu);
    connect(&stage.host().cameras(), &CameraStore::camerasChanged, this, &CameraField::refresh);
    refresh();
}

void CameraField::setUsed(bool used)
{
    if (used == m_used)
        return;
    m_used = used;
    refresh();
}

void CameraField::refresh()
{
    const QList<Camera> &cameras = m_stage.host().cameras().cameras();
    const std::optional<QUuid> selection = m_stage.session() ? m_stage.session()->cameraID() : std::nullopt;
    // Camera names are the user's text: shown as typed, never as a mnemonic.
    setText(MediaStageTexts::cameraLabel(cameras, selection, m_used).replace(u'&', QStringLiteral("&&")));
    setAccessibleName(MediaStageTexts::cameraAccessibility(cameras, selection));
    rebuildMenu();
}

void CameraField::rebuildMenu()
{
    QMenu *popup = menu();
    popup->clear();
    const QList<Camera> &cameras = m_stage.host().cameras().cameras();
    const std::optional<QUuid> selection = m_stage.session() ? m_stage.session()->cameraID() : std::nullopt;
    if (cameras.isEmpty()) {
        popup->addAction(QStringLiteral("No cameras yet"))->setEnabled(false);
    } else {
        auto *group = new QActionGroup(popup);
        for (const Camera &camera : cameras) {
            QAction *action =
                popup->addAction(MediaStageTexts::cameraDisplayName(camera).replace(u'&', QStringLiteral("&&")));
            action->setCheckable(true);
            action->setChecked(selection == camera.id);
            group->addAction(action);
            const QUuid id = camera.id;
            connect(action, &QAction::triggered, this, [this, id] {
                m_stage.host().selectCamera(id);
                refresh();
            });
        }
    }
    popup->addSeparator();
    popup->addAction(cameras.isEmpty() ? QStringLiteral("Add Cameras…") : QStringLiteral("Edit Cameras…"), this,
                     [this] { m_stage.host().openSettingsTab(QStringLiteral("cameras")); });
}
