/*
 * Draws a button with a camera's name before its arrow and fills its menu from the camera store.
 * The title, the accessible texts and the menu are derived in refresh(), which runs at
 * construction, when the store's cameras change, when the used flag changes and after a choice.
 * The width decides the rest: shownText() cuts the title to titleRect(), and both the painting and
 * the tooltip go by that cut.
 */
#include "ui/main/CameraField.h"

#include "app/media/MediaStageHost.h"
#include "app/media/MediaStageModel.h"
#include "engine/OffloadSession.h"
#include "stores/CameraStore.h"

#include "ui/theme/PlainToolTip.h"
#include "ui/theme/PopupAccess.h"

#include <QActionGroup>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int margin = 8;     // before the title
constexpr int arrowRoom = 18; // the arrow and the space around it, after the title
const QString help = QStringLiteral("The camera these files came from. Fills the {camera} token.");

} // namespace

CameraField::CameraField(MediaStageModel &stage, QWidget *parent) : QToolButton(parent), m_stage(stage)
{
    setObjectName(QStringLiteral("cameraField"));
    PopupAccess::anchor(this, QAccessible::ButtonMenu);
    setPopupMode(InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setToolTip(help);
    setMenu(new QMenu(this));
    // Built anew before each opening too, so the check mark is right even if the session's camera
    // changed without a refresh().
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
    m_title = MediaStageTexts::cameraLabel(cameras, selection, m_used);
    setText(plainActionText(m_title));
    setAccessibleName(MediaStageTexts::cameraAccessibility(cameras, selection));
    // Needs the new m_title. A title that changes at the same width brings no resize event to do
    // this.
    followCut();
    updateGeometry();
    update();
    rebuildMenu();
}

QSize CameraField::sizeHint() const
{
    const QSize button = QToolButton::sizeHint();
    // The title's advance rounded up, and a pixel more: at exactly its whole-pixel advance the eliding already cuts it.
    const int title = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_title))) + 1;
    // A title 60.2 pixels wide counts as 62, which makes the button 8 + 62 + 18 = 88 wide.
    return {margin + title + arrowRoom, button.height()};
}

QSize CameraField::minimumSizeHint() const
{
    return sizeHint();
}

QRect CameraField::titleRect() const
{
    // At a width of 100 the title gets 74 pixels; below 26 the width stays at 0 instead of turning
    // negative.
    return QRect(margin, 0, std::max(0, width() - margin - arrowRoom), height());
}

QRect CameraField::arrowRect() const
{
    // At a width of 100 the arrow starts at 86 and is 8 wide, leaving 4 pixels before it and 6
    // after.
    return QRect(width() - arrowRoom + 4, 0, arrowRoom - 10, height());
}

QString CameraField::shownText() const
{
    return fontMetrics().elidedText(m_title, Qt::ElideRight, titleRect().width());
}

void CameraField::followCut()
{
    const QString tip = shownText() == m_title ? help : plainToolTip(m_title + u'\n' + help);
    // Every resize comes through here, and setToolTip() sends a change event even for an unchanged
    // text.
    if (tip != toolTip())
        setToolTip(tip);
    // Its tooltip would otherwise be read as its description, markup and all.
    const QString description = shownText() == m_title ? help : m_title + u'\n' + help;
    if (description != accessibleDescription())
        setAccessibleDescription(description);
}

void CameraField::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    followCut();
}

void CameraField::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The button's face alone: the style would put the title in the middle and its menu arrow in the corner, over
    // the title's end.
    option.text.clear();
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    // Without the mnemonic flag an ampersand is drawn as it stands, so the title goes in
    // unescaped, unlike in setText() and the menu.
    painter.drawItemText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, option.palette,
                         isEnabled(), shownText(), QPalette::ButtonText);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = arrowRect();
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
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
        // The group is exclusive, so one camera at most carries the mark; without a selection none
        // does.
        auto *group = new QActionGroup(popup);
        for (const Camera &camera : cameras) {
            QAction *action =
                popup->addAction(MediaStageTexts::cameraDisplayName(camera).replace(u'&', QStringLiteral("&&")));
            action->setCheckable(true);
            action->setChecked(selection == camera.id);
            group->addAction(action);
            // The handler keeps the id by value, since the camera itself belongs to a list that
            // may have changed by the time of the click.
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
