/*
 * Runs the destination stage: an empty page inviting a choice, or a page with the picker, the free
 * space and the folder layout. Signals from the controllers, the settings, the stores and the
 * session lead to scheduleRefresh(), which gathers them into one refreshNow(); that reads the
 * current state afresh and pushes it into the widgets. Two animated values run beside this, one
 * for the layout panel's entrance and one for the highlight of a dragged folder, and each has a
 * follow method that turns its value into graphics effects.
 */
#include "ui/destination/DestinationStageView.h"

#include "app/cards/CardController.h"
#include "app/destination/DestinationController.h"
#include "app/destination/PreviewPlanner.h"
#include "app/destination/SpaceNeeded.h"
#include "app/offload/OffloadController.h"
#include "engine/OffloadSession.h"
#include "stores/AppSettings.h"
#include "stores/DestinationStore.h"
#include "ui/destination/DestinationPicker.h"
#include "ui/destination/DestinationStyle.h"
#include "ui/destination/EditFeedback.h"
#include "ui/destination/FolderDrop.h"
#include "ui/destination/FolderLayoutModel.h"
#include "ui/destination/FolderLayoutView.h"
#include "ui/destination/SpaceInfo.h"
#include "ui/theme/MotionEffect.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/StagePanel.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeProminentButton.h"
#include "ui/theme/Symbol.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Condenses the session into a text that changes when the phase does or a plan comes or goes:
// phase number 2 with a plan gives "2p", without one "2-". refreshNow() compares it with the
// previous one.
QString phaseKey(const CardController &cards)
{
    const auto &session = cards.session();
    if (!session)
        return QStringLiteral("none");
    return QString::number(int(session->phase())) + (session->plan() ? QStringLiteral("p") : QStringLiteral("-"));
}

} // namespace

// With empty services the stage uses the system's feedback, the model's own lister and the
// desktop's way of opening a folder.
DestinationStageView::DestinationStageView(DestinationParts parts, QWidget *parent)
    : DestinationStageView(parts, Services{}, parent)
{
}

// m_feedback is taken from m_services and m_layoutModel from m_feedback. Members are initialised
// in the order of their declaration, so the class must declare them in that order.
DestinationStageView::DestinationStageView(DestinationParts parts, Services services, QWidget *parent)
    : QWidget(parent), m_parts(parts), m_services(std::move(services)),
      m_feedback(m_services.feedback ? *m_services.feedback : EditFeedback::system()),
      m_layoutModel(std::make_unique<FolderLayoutModel>(parts.settings, m_feedback))
{
    setObjectName(QStringLiteral("destinationStage"));
    setAcceptDrops(true);
    if (m_services.lister)
        m_layoutModel->setLister(m_services.lister);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_panel = new StagePanel(3, QStringLiteral("Destination"), StageState::active, this);
    outer->addWidget(m_panel);
    // The order of the pages matters: refreshNow() and showsChosenFolder() take index 0 as the
    // empty state and index 1 as the chosen folder.
    m_pages = new QStackedWidget;
    m_pages->addWidget(makeEmptyState());
    m_pages->addWidget(makeChosenColumn());
    m_panel->setContent(m_pages);
    // Lies over the whole stage and belongs to no layout, so setFolderTargeted() has to give it
    // its geometry.
    m_highlight = new FolderDropHighlight(this);
    m_highlight->hide();
    paintSymbols();

    // The folder and its facts, the session and the model's plan of the names are what the stage shows.
    for (auto signal : {&DestinationController::destinationChanged, &DestinationController::factsChanged})
        connect(&m_parts.destination, signal, this, &DestinationStageView::scheduleRefresh);
    connect(&m_parts.cards, &CardController::sessionStateChanged, this,
            &DestinationStageView::scheduleRefresh);
    // A start being planned holds the destination as a run does.
    for (auto signal : {&OffloadController::namingChanged, &OffloadController::startingChanged})
        connect(&m_parts.offload, signal, this, &DestinationStageView::scheduleRefresh);
    // The links to the old session are replaced first, so that later changes of the new one are
    // heard.
    connect(&m_parts.cards, &CardController::sessionChanged, this, [this] {
        followSession();
        scheduleRefresh();
    });
    connect(&m_parts.settings, &AppSettings::destinationPathChanged, this, &DestinationStageView::scheduleRefresh);
    // The destination controller reads every folder's facts again when the mounts change; the layout lists anew.
    connect(&m_parts.destinations, &DestinationStore::mountRevisionChanged, this,
            &DestinationStageView::scheduleRefresh);
    // The gauge, the picker and the blocker read the same cache of facts: they never disagree.
    connect(&readings(), &DestinationReadings::readingChanged, this, &DestinationStageView::scheduleRefresh);
    connect(&m_parts.preview, &PreviewPlanner::planChanged, this, &DestinationStageView::scheduleRefresh);
    followSession();
    // Called directly, so the stage is already filled in when the constructor returns instead of
    // one turn of the event loop later.
    refreshNow();
}

// Defaulted here, where FolderLayoutModel is a complete type, as the unique_ptr needs for deleting
// it.
DestinationStageView::~DestinationStageView() = default;

DestinationReadings &DestinationStageView::readings() const
{
    return m_parts.destination.readings();
}

void DestinationStageView::paintSymbols()
{
    // The pixmaps are coloured once and don't follow the palette by themselves; changeEvent() has
    // them painted again.
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    if (m_emptyIcon)
        m_emptyIcon->setPixmap(
            Symbol::pixmap(QStringLiteral("folder.badge.plus"), secondary, 40, devicePixelRatioF()));
    if (m_show)
        m_show->setIcon(QIcon(Symbol::pixmap(QStringLiteral("arrow.up.forward.app"), secondary, 12, 2)));
}

QWidget *DestinationStageView::makeEmptyState()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("noDestination"));
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    m_emptyIcon = new QLabel(page);
    m_emptyIcon->setObjectName(QStringLiteral("emptySymbol"));
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_emptyIcon);
    auto *title = new QLabel(QStringLiteral("No Destination"), page);
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setFont(TextStyles::sized(17, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *description =
        new QLabel(QStringLiteral("Choose the folder your media is copied into, or drop one here from Files."), page);
    description->setObjectName(QStringLiteral("emptyDescription"));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    // Disabled merely to get the palette's dimmed text colour.
    description->setEnabled(false);
    column->addWidget(description);
    m_choose = new ThemeProminentButton(QStringLiteral("Choose Folder\u2026"), page);
    m_choose->setObjectName(QStringLiteral("chooseFolder"));
    connect(m_choose, &QPushButton::clicked, this, &DestinationStageView::choose);
    column->addWidget(m_choose, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget *DestinationStageView::makeChosenColumn()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("chosenFolder"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_picker = new DestinationPicker(m_parts, readings(), m_services.openSettings, page);
    column->addWidget(m_picker);
    m_space = new SpaceInfo(page);
    column->addWidget(m_space);
    // A folder dropped on the layout takes the same way into the controller as one dropped
    // elsewhere on the stage in dropEvent().
    m_layout = new FolderLayoutView(
        *m_layoutModel, [this](const QString &path) { return m_parts.destination.useDroppedFolder(path); }, m_feedback,
        page);
    // The layout takes the spare height while it shows; the stretch keeps the buttons at the bottom when it does not.
    // It comes with the first plan.
    m_layout->hide();
    column->addWidget(m_layout, 1);
    column->addStretch(0);
    auto *hint = new QLabel(QStringLiteral("Drop a folder from Files here to copy into it"), page);
    hint->setObjectName(QStringLiteral("dropHint"));
    hint->setFont(DestinationStyle::caption2());
    hint->setWordWrap(true);
    hint->setEnabled(false);
    column->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    m_change = new QPushButton(QStringLiteral("Change\u2026"), page);
    m_change->setObjectName(QStringLiteral("changeDestination"));
    m_change->setToolTip(QStringLiteral("Choose a folder that isn\u2019t one of your favorites"));
    connect(m_change, &QPushButton::clicked, this, &DestinationStageView::choose);
    m_show = new QPushButton(QStringLiteral("Show"), page);
    m_show->setObjectName(QStringLiteral("showDestination"));
    m_show->setToolTip(QStringLiteral("Show the destination folder in Files"));
    connect(m_show, &QPushButton::clicked, this, [this] {
        // Read at the click, not when the button is made, because the destination can change in
        // between.
        const std::optional<QString> path = m_parts.settings.destinationPath();
        if (!path)
            return;
        if (m_services.reveal)
            m_services.reveal(*path);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(*path));
    });
    buttons->addWidget(m_change);
    buttons->addWidget(m_show);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return page;
}

void DestinationStageView::followSession()
{
    // Without this a previous session that is still alive would go on causing refreshes.
    // Disconnecting a link that was never made, as on the first call, does nothing.
    for (QMetaObject::Connection &link : m_sessionLinks)
        disconnect(link);
    const auto &session = m_parts.cards.session();
    if (!session)
        return;
    m_sessionLinks[0] = connect(session.get(), &OffloadSession::newClipsChanged, this, &DestinationStageView::scheduleRefresh);
    m_sessionLinks[1] = connect(session.get(), &OffloadSession::planChanged, this, &DestinationStageView::scheduleRefresh);
    m_sessionLinks[2] = connect(session.get(), &OffloadSession::phaseChanged, this, &DestinationStageView::scheduleRefresh);
}

// Several signals in one turn of the event loop cost one refresh: the first starts a zero timer
// and the others return early. By the time it fires, the senders have finished their changes. With
// this as its context the timer is dropped if the stage is deleted first.
void DestinationStageView::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshScheduled = false;
        refreshNow();
    });
}

bool DestinationStageView::showsChosenFolder() const
{
    return m_pages->currentIndex() == 1;
}

bool DestinationStageView::highlightShown() const
{
    // Asks for the target and not the current value, so the answer flips as soon as the highlight
    // starts to come or go.
    return m_targeted.target() > 0;
}

std::pair<double, double> DestinationStageView::dropFeedback() const
{
    const auto *effect = qobject_cast<const MotionEffect *>(m_highlight->graphicsEffect());
    // A visible highlight without an effect is drawn plainly, which counts as full opacity.
    const double opacity = m_highlight->isHidden() ? 0.0 : (effect ? effect->opacity() : 1.0);
    return {opacity, m_panel->growth()};
}

void DestinationStageView::refreshNow()
{
    m_refreshScheduled = false;
    const std::optional<QString> destination = m_parts.settings.destinationPath();
    m_panel->setState(destination ? StageState::done : StageState::active);
    m_pages->setCurrentIndex(destination ? 1 : 0);
    const bool busy = m_parts.destination.isBusy();
    // Free space changes with every offload: read it again when one starts or ends.
    const QString key = phaseKey(m_parts.cards);
    // m_lastPhaseKey is empty on the first pass, so merely building the stage doesn't ask for a
    // new reading. The new key is stored right after, so the refresh that the fresh facts bring
    // finds it unchanged and doesn't ask again.
    if (destination && m_lastPhaseKey && *m_lastPhaseKey != key)
        m_parts.destination.refresh();
    m_lastPhaseKey = key;
    // The widgets of the hidden page keep their last state; they are brought up to date when a
    // destination is set again.
    if (!destination)
        return;

    const QList<PlannedFile> &files = m_parts.preview.plan();
    const auto &session = m_parts.cards.session();
    const std::optional<qint64> required = spaceNeeded(session.get(), !files.isEmpty());
    std::optional<DestinationFacts> reading;
    // The facts may still belong to the folder chosen before. Then the stage works without a
    // reading rather than show another folder's free space.
    if (m_parts.destination.factsPath() == destination)
        reading = m_parts.destination.facts();
    m_picker->setFolder(*destination);
    m_picker->setEnabled(!busy);
    m_space->show(reading, required);
    m_change->setEnabled(!busy);
    // Stays off until a reading confirms that the folder is there.
    m_show->setEnabled(reading && reading->isDirectory);

    // Once the session has its plan the names are settled, so the layout can be edited only before
    // that and while the destination is idle.
    const bool editable = !busy && (!session || !session->plan());
    // A panel on its way out keeps showing the folders it showed, with the names it showed them with, while they are
    // the card's on screen. Another card's never show, not even on their way out, and neither do the template's own
    // words in place of a card's names: the panel of a card switched away from goes at once, and the new card's
    // comes with its plan.
    const bool anotherCard = !m_layoutModel->showsPlanForCard(m_parts.cards.selectedCardID());
    // No files are left to plan, yet the panel is still visible for the same card. The model then
    // keeps its old plan and naming context until the panel has gone.
    const bool leaving = files.isEmpty() && !m_layout->isHidden() && !anotherCard;
    m_layoutModel->setRoot(*destination);
    if (!leaving) {
        m_layoutModel->setPlan(m_parts.preview.preview());
        m_layoutModel->setSessionContext(session ? std::optional(m_parts.offload.namingContext(*session))
                                                 : std::nullopt);
    }
    m_layoutModel->setEditable(editable);
    // Joins what should make the layout read the folders again, so a change in any part gives a
    // new key. An idle destination /media/a without a session plan, at mount revision 3, gives
    // "/media/a|false|true|3".
    m_layoutModel->setRefreshKey(*destination + u'|' + (busy ? QStringLiteral("true") : QStringLiteral("false")) + u'|'
                                 + ((!session || !session->plan()) ? QStringLiteral("true") : QStringLiteral("false"))
                                 + u'|' + QString::number(m_parts.destinations.mountRevision()));
    // Comes after the model has been filled, so an arriving panel has its contents from the first
    // frame.
    followLayoutPresence(!files.isEmpty(), anotherCard);
    // A run can start while a folder is held over the stage; going through this again makes the
    // highlight fade.
    if (busy)
        setFolderTargeted(m_folderTargeted);
}

void DestinationStageView::choose()
{
    // The button on the empty page isn't disabled while the destination is busy, so the check is
    // made here for both buttons that lead here.
    if (m_parts.destination.isBusy())
        return;
    m_parts.destination.chooseOtherDestination();
}

void DestinationStageView::setFolderTargeted(bool targeted)
{
    // Remembers that a folder is over the stage even when the busy state suppresses the highlight.
    // resizeEvent() and refreshNow() pass the remembered value back in to have the rest worked out
    // again.
    m_folderTargeted = targeted;
    const bool show = targeted && !m_parts.destination.isBusy();
    m_highlight->setGeometry(rect().adjusted(StagePanel::glowMargin, StagePanel::glowMargin, -StagePanel::glowMargin,
                                             -StagePanel::glowMargin));
    if (show) {
        m_highlight->show();
        m_highlight->raise();
    }
    // Already heading there: the geometry above was all that needed updating, and a running
    // animation isn't started over.
    if (show == (m_targeted.target() > 0))
        return;
    // A spring, or with reduced motion a short ease of the highlight alone; it hides once it has faded out.
    const QPointer<FolderDropHighlight> highlight(m_highlight);
    const auto done = [highlight, show] {
        if (highlight && !show)
            highlight->hide();
    };
    m_targeted.springOrFade(show ? 1 : 0, MotionCurve::springy(MotionTuning::pulse), MotionCurve::easeInOut(0.15),
                            done);
    // Applies the present value at once, so the effect is in place before the highlight is first
    // painted.
    followTargeted();
}

// Moves the layout panel between hidden, arriving, shown and leaving. It is called at every
// refresh, so each branch must leave a movement already under way in the right direction alone.
void DestinationStageView::followLayoutPresence(bool wanted, bool atOnce)
{
    const MotionCurve spring = MotionCurve::springy(MotionTuning::slide);
    if (wanted) {
        // New clips bring the layout panel: it slides down from above its place while it fades in; one on its way
        // out turns back.
        const bool arrives = m_layout->isHidden();
        // A panel caught on its way out had been made deaf to clicks.
        m_layout->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        m_layout->show();
        // Only a hidden panel starts from 0. One that turns back halfway goes on from where it is,
        // without a jump.
        if (arrives)
            m_layoutEntrance.set(0);
        if (m_layoutEntrance.target() < 1)
            m_layoutEntrance.animate(1, spring);
        followLayoutEntrance();
        return;
    }
    if (m_layout->isHidden())
        return;
    // Used when the card has changed: the old card's folders must not linger, so the entrance
    // drops to 0 without an animation.
    if (atOnce) {
        m_layoutEntrance.set(0);
        m_layout->hide();
        m_layout->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        followLayoutEntrance();
        return;
    }
    // Already on its way out; starting the spring again at each refresh would hold the panel up.
    if (m_layoutEntrance.target() <= 0)
        return;
    // No new clips left: the panel slides back up while it fades out, taking no clicks meanwhile, and hides once
    // it is gone; then it shows the empty plan, which no one sees.
    m_layout->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPointer<DestinationStageView> self(this);
    m_layoutEntrance.animate(0, spring, [self] {
        if (!self)
            return;
        self->m_layout->hide();
        self->m_layout->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // This refresh finds the panel hidden, so it no longer counts as leaving and the model at
        // last receives the empty plan.
        self->scheduleRefresh();
    });
    followLayoutEntrance();
}

std::pair<double, qreal> DestinationStageView::layoutEntrance() const
{
    // The effect exists only while the panel is moving or away; without one the panel rests at
    // full opacity in its place.
    if (const auto *effect = qobject_cast<const MotionEffect *>(m_layout->graphicsEffect()))
        return {effect->opacity(), effect->offset()};
    return {1, 0};
}

void DestinationStageView::followLayoutEntrance()
{
    const double amount = m_layoutEntrance.value();
    // The value alone isn't enough: a panel just told to leave still stands at 1 while its target
    // is 0, and it needs the effect. Once at rest the effect is removed and the panel is drawn
    // directly.
    if (amount >= 1 && m_layoutEntrance.target() >= 1) {
        m_layout->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<MotionEffect *>(m_layout->graphicsEffect());
    if (!effect) {
        effect = new MotionEffect(m_layout);
        // It slides out from under the folder and its free space, never over them.
        effect->setClipped(true);
        m_layout->setGraphicsEffect(effect);
    }
    // A panel shown a moment ago may not have been laid out yet, so its size hint stands in when
    // that is larger than its height.
    const int travel = std::max(m_layout->height(), m_layout->sizeHint().height());
    // With a travel of 200 and an amount of 0.25 the panel is a quarter opaque and sits 150 pixels
    // above its place. The opacity is clamped because a spring can swing past its end.
    effect->set(std::clamp(amount, 0.0, 1.0), -travel * (1.0 - amount));
}

void DestinationStageView::followTargeted()
{
    const double amount = m_targeted.value();
    const double opacity = std::clamp(amount, 0.0, 1.0);
    // The amount isn't clamped here, so the spring's swing shows in the size while the opacity
    // stays within 0 and 1. At half the amount the stage has half its growth; with reduced motion
    // it doesn't grow at all.
    const double scale = m_theme.reduceMotion() ? 1.0 : 1.0 + (dropScale - 1.0) * amount;
    // At rest without a folder the stage is drawn directly again.
    const bool resting = amount == 0 && m_targeted.target() == 0;
    // Panel and highlight get the same scale, which keeps the outline on the panel's edge while
    // both grow.
    m_panel->setGrowth(resting ? 1.0 : scale);
    auto *effect = qobject_cast<MotionEffect *>(m_highlight->graphicsEffect());
    if (resting) {
        if (effect)
            m_highlight->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new MotionEffect(m_highlight);
        m_highlight->setGraphicsEffect(effect);
    }
    effect->set(opacity, 0, scale);
}

void DestinationStageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Passing the remembered value again moves the highlight to the new size without restarting
    // its animation.
    setFolderTargeted(m_folderTargeted);
}

void DestinationStageView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!FolderDrop::localPath(event->mimeData())) {
        event->ignore();
        return;
    }
    // Forced to copy whatever the source proposed, so the source isn't told that its folder was
    // moved.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFolderTargeted(true);
}

void DestinationStageView::dragMoveEvent(QDragMoveEvent *event)
{
    // Each move is answered anew, by the same test as on entering, so the cursor keeps showing
    // whether a drop is possible here.
    if (!FolderDrop::localPath(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DestinationStageView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setFolderTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void DestinationStageView::dropEvent(QDropEvent *event)
{
    // No leave event follows a drop, so the highlight has to be ended here, whether or not the
    // folder is then taken.
    setFolderTargeted(false);
    const bool taken = FolderDrop::load(
        event->mimeData(), [this](const QString &path) { return m_parts.destination.useDroppedFolder(path); },
        m_feedback);
    // Whether the folder was taken is known only after the attempt; a refused drop is ignored, so
    // the source doesn't see it as done.
    if (!taken) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DestinationStageView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Either change can alter the colour the symbols were painted in.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintSymbols();
}
