/*
 * Shows which media list is on screen, a summary beside it, and the controls that act on the list.
 * Texts flow in from MediaPlanTexts, whose signals run refreshScopes() and refreshTrailing().
 * Choices flow out: a menu entry sets the stage's scope, "Include All" goes to the selection, and
 * the layout picker works on the settings by itself. The header does not change its own title on a
 * click, but waits for the texts to report the new scope.
 */
#include "ui/main/MediaListHeader.h"

#include "app/media/MediaStageHost.h"
#include "app/media/MediaStageModel.h"
#include "stores/AppSettings.h"
#include "ui/main/ElidedLabel.h"
#include "ui/main/MediaLayoutPicker.h"
#include "ui/theme/PopupAccess.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/TextStyles.h"

#include <QActionGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace {

// The list title as a menu: its words and a chevron beside them, in place of the style's small arrow in the button's
// corner, which reads as a stray mark under the title.
class TitleMenuButton final : public QToolButton
{
public:
    using QToolButton::QToolButton;

    // Asks for the style's own width plus the strip for the chevron, so the title is not cut short
    // to make room for it.
    QSize sizeHint() const override
    {
        QSize size = QToolButton::sizeHint();
        size.rwidth() += chevronRoom;
        return size;
    }
    // The minimum equals the full hint, so the layout takes width from the summary label and not
    // from the title.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Without this flag the style draws no arrow of its own. The menu still opens, since only
        // the copied option is changed and not the button.
        option.features &= ~QStyleOptionToolButton::HasMenu;
        // The style draws in what is left of the chevron's strip. In a button 112 wide it gets 0
        // to 100, and the chevron covers 100 to 109, centred in the height.
        option.rect.setWidth(width() - chevronRoom);
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        const qreal side = 9;
        const QRectF chevron(width() - chevronRoom, (height() - side) / 2.0, side, side);
        Symbol::paint(painter, chevron, QStringLiteral("chevron.down"), palette().color(QPalette::ButtonText), side);
    }

private:
    // Holds the chevron of 9 and a gap of 3 at the edge. sizeHint() and paintEvent() must use the
    // same value, or the title and the chevron would overlap or drift apart.
    static constexpr int chevronRoom = 12;
};

} // namespace

MediaListHeader::MediaListHeader(const MediaPlanTexts &texts, MediaSelection &choices, MediaStageModel &stage,
                                 QWidget *parent)
    : QWidget(parent),
      m_texts(texts),
      m_choices(choices),
      m_stage(stage),
      m_plainTitle(new QLabel(QStringLiteral("Name Preview"), this)),
      m_menu(new TitleMenuButton(this)),
      m_trailingLabel(new ElidedLabel(this)),
      m_includeAll(new QPushButton(QStringLiteral("Include All"), this)),
      m_layoutPicker(new MediaLayoutPicker(stage.host().settings(), this))
{
    setObjectName(QStringLiteral("listHeader"));
    PopupAccess::anchor(m_menu, QAccessible::ButtonMenu);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QFont title = TextStyles::sized(12, QFont::DemiBold);
    m_plainTitle->setFont(title);
    m_plainTitle->setTextFormat(Qt::PlainText);
    m_menu->setFont(title);
    m_menu->setAutoRaise(true);
    // A press opens the menu at once, as the button has no action of its own.
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setToolTip(QStringLiteral("Switch between the files to copy, files offloaded before and skipped short clips"));
    m_menu->setAccessibleName(QStringLiteral("Show list"));
    // setMenu() does not take ownership, so the menu gets the button as its parent and goes with
    // it. It starts empty and is filled by refreshScopes().
    m_menu->setMenu(new QMenu(m_menu));
    layout->addWidget(m_plainTitle);
    layout->addWidget(m_menu);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(10);
    m_trailingLabel->setFont(mono);
    m_trailingLabel->setForegroundRole(QPalette::PlaceholderText);
    m_trailingLabel->setAlignment(Qt::AlignRight);
    m_trailingLabel->setObjectName(QStringLiteral("listTrailing"));
    m_trailingLabel->setMinimumWidth(20);
    // All the room the other controls leave: the summary is shortened only when the line has no more to give.
    layout->addWidget(m_trailingLabel, 1);
    m_includeAll->setToolTip(QStringLiteral("Offload every short clip on this card"));
    m_includeAll->setFont(TextStyles::callout());
    connect(m_includeAll, &QPushButton::clicked, this,
            [this] { m_choices.changeShown([this] { m_choices.includeAllShort(); }); });
    layout->addWidget(m_includeAll);
    layout->addSpacing(6);
    layout->addWidget(m_layoutPicker);
    connect(&texts, &MediaPlanTexts::scopesChanged, this, &MediaListHeader::refreshScopes);
    connect(&texts, &MediaPlanTexts::shownScopeChanged, this, &MediaListHeader::refreshScopes);
    connect(&texts, &MediaPlanTexts::trailingChanged, this, &MediaListHeader::refreshTrailing);
    refresh();
}

void MediaListHeader::refresh()
{
    refreshScopes();
    refreshTrailing();
}

// With fewer than two lists there is nothing to choose, so the plain title stands in for the menu;
// with two or more it is the other way round. The menu's entries are built anew on each such call,
// so pointers to its actions must not be kept.
void MediaListHeader::refreshScopes()
{
    const QList<MediaPlanTexts::ScopeTitle> &scopes = m_texts.scopes();
    const ListScope shown = m_texts.shownScope();
    m_plainTitle->setVisible(scopes.size() < 2);
    m_menu->setVisible(scopes.size() >= 2);
    if (scopes.size() >= 2) {
        QMenu *menu = m_menu->menu();
        menu->clear();
        auto *group = new QActionGroup(menu);
        for (const MediaPlanTexts::ScopeTitle &scope : scopes) {
            // The button carries the title of the list on screen. If no entry matches, its former
            // text stays.
            if (scope.scope == shown)
                m_menu->setText(scope.title);
            QAction *action = menu->addAction(scope.title);
            action->setCheckable(true);
            action->setChecked(scope.scope == shown);
            group->addAction(action);
            // The scope is copied into the handler, because the loop's reference is gone by the
            // time the entry is chosen. setChecked() above does not emit triggered, so building
            // the menu does not set a scope.
            connect(action, &QAction::triggered, this, [this, scope = scope.scope] { m_stage.setScope(scope); });
        }
    }
    // Outside the branch above, so that it is also right when there is just one list and no menu.
    m_includeAll->setVisible(shown == ListScope::skipped);
}

void MediaListHeader::refreshTrailing()
{
    // The full text is kept apart from the label, so trailingText() returns it whole even when the
    // label shows it shortened.
    m_trailing = m_texts.trailing();
    m_trailingLabel->setText(m_trailing);
}
