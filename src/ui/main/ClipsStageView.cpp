#include "ui/main/ClipsStageView.h"

#include "app/media/MediaStageHost.h"
#include "app/media/MediaStageModel.h"
#include "app/offload/OffloadFieldsState.h"
#include "engine/NamingNeeds.h"
#include "engine/OffloadSession.h"
#include "scanning/FileName.h"
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"
#include "ui/main/CameraField.h"
#include "ui/main/CategoryPicker.h"
#include "ui/main/ClipsListBox.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/DateFilterPicker.h"
#include "ui/main/ElidedLabel.h"
#include "ui/main/MediaCountRow.h"
#include "ui/main/MediaListHeader.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/PopupAccess.h"
#include "ui/main/NameField.h"
#include "ui/main/NoPreviewPopover.h"
#include "ui/main/NothingToCopyView.h"
#include "ui/main/QuickDumpToggle.h"
#include "ui/main/StaggeredReveal.h"
#include "ui/main/SymbolNotice.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/models/ClipsListModel.h"
#include "ui/theme/Crossfade.h"
#include "ui/theme/StagePanel.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(TextStyles::sized(11, QFont::DemiBold));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

ClipsStageView::ClipsStageView(MediaStageModel &stage, ThumbnailProvider *thumbnails, QWidget *parent)
    : QWidget(parent),
      m_stage(stage),
      m_panel(new StagePanel(2, QStringLiteral("Media"), StageState::pending, this)),
      m_pages(new QStackedWidget),
      m_thumbnails(thumbnails),
      m_motion(this),
      m_reveal(new StaggeredReveal(m_motion, this))
{
    PopupAccess::anchor(this, QAccessible::Client);
    setObjectName(QStringLiteral("mediaStage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    m_pages->addWidget(makePlaceholder());
    m_pages->addWidget(makeContent());
    m_panel->setContent(m_pages);

    connect(&stage, &MediaStageModel::stateChanged, this, &ClipsStageView::refresh);
    connect(&stage, &MediaStageModel::sessionReplaced, this, &ClipsStageView::sessionReplaced);
    connect(&stage.listSelection(), &MediaSelection::noPreviewChanged, this, &ClipsStageView::showNoPreview);
    // The picker shows or hides itself with the kinds of file it offers; its place follows.
    connect(&stage.planTexts(), &MediaPlanTexts::categoriesChanged, this, &ClipsStageView::placePicker);
    connect(&stage.host().cameras(), &CameraStore::camerasChanged, this, &ClipsStageView::refresh);
    sessionReplaced();
}

ClipsStageView::~ClipsStageView()
{
    m_stage.listSelection().setChangeTransition({});
    // A note still open goes with the view; it no longer speaks for the stage.
    for (NoPreviewPopover *popover : findChildren<NoPreviewPopover *>())
        popover->disconnect(this);
}

QWidget *ClipsStageView::makePlaceholder()
{
    m_placeholder = new QLabel;
    m_placeholder->setObjectName(QStringLiteral("mediaPlaceholder"));
    m_placeholder->setForegroundRole(QPalette::PlaceholderText);
    auto *notice = new SymbolNotice(QStringLiteral("photo.on.rectangle.angled"), m_placeholder, nullptr, nullptr);
    // A scan has no count to show until it ends: a bar that keeps moving says it is under way.
    m_scanBusy = new QProgressBar(notice);
    m_scanBusy->setObjectName(QStringLiteral("scanProgress"));
    m_scanBusy->setRange(0, 0);
    m_scanBusy->setTextVisible(false);
    m_scanBusy->setFixedSize(160, 6);
    m_scanBusy->setAccessibleName(QStringLiteral("Scanning the card"));
    m_scanBusy->hide();
    auto *column = static_cast<QVBoxLayout *>(notice->layout());
    column->insertWidget(column->count() - 1, m_scanBusy, 0, Qt::AlignHCenter);
    return notice;
}

QWidget *ClipsStageView::makeEmptyCard()
{
    auto *title = new QLabel(QStringLiteral("Card Is Empty"));
    title->setFont(TextStyles::sized(17, QFont::DemiBold));
    auto *text = new QLabel(QStringLiteral("There’s nothing on this card to offload."));
    text->setForegroundRole(QPalette::PlaceholderText);
    auto *notice = new SymbolNotice(QStringLiteral("sdcard"), title, text, nullptr);
    notice->setObjectName(QStringLiteral("emptyCard"));
    return notice;
}

QWidget *ClipsStageView::makePreparingNames()
{
    // Until the names are planned the list has nothing to show; an empty list would read as a card without files.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("preparingNames"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(10);
    auto *text = new QLabel(QStringLiteral("Preparing names…"), page);
    text->setForegroundRole(QPalette::PlaceholderText);
    text->setAlignment(Qt::AlignCenter);
    m_namesBusy = new QProgressBar(page);
    m_namesBusy->setRange(0, 0);
    m_namesBusy->setTextVisible(false);
    m_namesBusy->setFixedSize(160, 6);
    m_namesBusy->setAccessibleName(QStringLiteral("Preparing names"));
    column->addStretch(1);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addWidget(m_namesBusy, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget *ClipsStageView::makeFields()
{
    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("offloadFields"));
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    m_name = new NameField(QStringLiteral("Project"), fields);
    m_camera = new CameraField(m_stage, fields);
    m_quickDump = new QuickDumpToggle(m_stage.host().settings(), fields);
    m_dates = new DateFilterPicker(m_stage.host().settings(), fields);
    // Quick dump sits beside the project it does without, so that the fields take two lines and the list keeps the
    // height.
    auto *project = new QHBoxLayout;
    project->setContentsMargins(0, 0, 0, 0);
    project->setSpacing(10);
    project->addWidget(m_name, 1);
    project->addWidget(m_quickDump, 0);
    grid->addWidget(fieldLabel(QStringLiteral("Project"), fields), 0, 0);
    grid->addLayout(project, 0, 1);
    // The camera and the dates share the second line (a custom range of dates adds a line of its own).
    auto *second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(10);
    // Their labels are as tall as the first line's controls, so that they stay centred on them.
    const int lineHeight = std::max(m_camera->sizeHint().height(), m_dates->modeBox()->sizeHint().height());
    QLabel *datesLabel = fieldLabel(QStringLiteral("Dates"), fields);
    QLabel *cameraLabel = fieldLabel(QStringLiteral("Camera"), fields);
    for (QWidget *widget : {static_cast<QWidget *>(datesLabel), static_cast<QWidget *>(cameraLabel),
                            static_cast<QWidget *>(m_camera)})
        widget->setMinimumHeight(lineHeight);
    second->addWidget(m_camera, 0, Qt::AlignTop);
    second->addSpacing(6);
    second->addWidget(datesLabel, 0, Qt::AlignTop);
    second->addWidget(m_dates, 1);
    grid->addWidget(cameraLabel, 1, 0, Qt::AlignTop);
    grid->addLayout(second, 1, 1);
    grid->setColumnStretch(1, 1);
    connect(m_name, &NameField::edited, this, [this](const QString &text) {
        if (m_stage.session())
            m_stage.session()->setProjectInput(text);
    });
    return fields;
}

QWidget *ClipsStageView::makeContent()
{
    m_content = new QWidget;
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The counts share the header's line.
    m_counts = new MediaCountRow(m_stage.counts(), m_stage, m_content);
    m_panel->setHeaderAccessory(m_counts);
    layout->addWidget(makeFields());

    m_preview = new QStackedWidget(m_content);
    auto *lists = new QWidget;
    auto *listLayout = new QVBoxLayout(lists);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    m_header = new MediaListHeader(m_stage.planTexts(), m_stage.listSelection(), m_stage, lists);
    m_picker = new CategoryPicker(m_stage.planTexts(), m_stage, lists);
    m_listOrNothing = new QStackedWidget(lists);
    // Each view is given the parts of the stage it shows.
    m_list = new ClipsListView(m_stage, m_stage.listSelection(), m_stage.listMarks());
    m_grid = new MediaStageGrid(m_stage, m_stage.listSelection(), m_stage.listMarks(), m_thumbnails);
    m_list->rowDelegate()->setReveal(m_reveal);
    connect(m_reveal, &StaggeredReveal::moved, m_list->viewport(), qOverload<>(&QWidget::update));
    m_grid->setReveal(m_reveal);
    // The files to copy come on screen when their view is shown or when its first rows arrive.
    for (QWidget *shown : {static_cast<QWidget *>(m_list), static_cast<QWidget *>(m_grid)})
        shown->installEventFilter(this);
    for (QAbstractItemModel *items :
         {static_cast<QAbstractItemModel *>(m_list->listModel()), static_cast<QAbstractItemModel *>(m_grid->model())}) {
        connect(items, &QAbstractItemModel::modelReset, this, &ClipsStageView::revealWhenShown);
        connect(items, &QAbstractItemModel::rowsInserted, this, &ClipsStageView::revealWhenShown);
    }
    m_rowsOrGrid = new QStackedWidget;
    m_rowsOrGrid->addWidget(m_list);
    m_rowsOrGrid->addWidget(m_grid);
    m_listOrNothing->addWidget(new ClipsListBox(m_rowsOrGrid, nullptr));
    m_nothing = new NothingToCopyView(m_stage);
    m_listOrNothing->addWidget(m_nothing);
    m_listOrNothing->addWidget(makePreparingNames());
    m_listLayout = listLayout;
    // The header's texts change on their own (the plan's folders arrive later): the picker's place is looked at again.
    m_header->installEventFilter(this);
    listLayout->addWidget(m_header);
    listLayout->addWidget(m_picker);
    listLayout->addWidget(m_listOrNothing, 1);
    m_preview->addWidget(lists);
    // A clip included leaves one list and joins another: the lists ease from the one look to the other.
    m_listFade = new Crossfade(lists, m_motion);
    m_stage.listSelection().setChangeTransition([this](const std::function<void()> &change) {
        m_listFade->play(change, MotionCurve::easeInOut(includeSeconds));
    });
    m_preview->addWidget(makeEmptyCard());
    layout->addWidget(m_preview, 1);
    // Flipping quick dump reshapes the project field, the names and the folders at once: they move together on one
    // spring.
    m_quickDumpFade = new Crossfade(m_content, m_motion);
    m_quickDump->setTransition([this](const std::function<void()> &write) {
        m_quickDumpFade->play(write, MotionCurve::springy(MotionTuning::toggle));
    });
    return m_content;
}

void ClipsStageView::sessionReplaced()
{
    // Each session's files come in once. The keyboard stays where it is: a card chosen in the card list leaves it
    // there, so that the next arrow or Return goes on in the list whenever the card's files come.
    m_reveal->hide();
    refresh();
}

QWidget *ClipsStageView::shownList() const
{
    return m_rowsOrGrid->currentWidget();
}

QRect ClipsStageView::globalItemRect(const QString &id) const
{
    const bool grid = shownList() == m_grid;
    const QRect rect = grid ? m_grid->itemRect(id) : m_list->itemRect(id);
    QWidget *viewport = grid ? m_grid->viewport() : m_list->viewport();
    if (rect.isEmpty() || !rect.intersects(viewport->rect()))
        return {};
    return QRect(viewport->mapToGlobal(rect.topLeft()), rect.size());
}

void ClipsStageView::revealWhenShown()
{
    if (m_reveal->isRevealed())
        return;
    const MediaStageModel::State &state = m_stage.state();
    if (!state.hasSession || state.cardIsEmpty || state.nothingToCopy || m_stage.shownScope() != ListScope::toCopy)
        return;
    const bool grid = shownList() == m_grid;
    if (!shownList()->isVisible() || (grid ? m_grid->count() : m_list->listModel()->rowCount()) == 0)
        return;
    const auto [first, last] = grid ? m_grid->shownRange() : m_list->shownRows();
    if (last >= first)
        m_reveal->reveal(first, last);
}

void ClipsStageView::showNoPreview()
{
    // The note that a file has no preview points at its tile or row. It goes when the stage clears it (a few seconds
    // after it was set, or on the next click or key) or with a click elsewhere, which clears it in the stage too.
    const std::optional<QString> id = m_stage.listSelection().noPreviewID();
    for (NoPreviewPopover *open : findChildren<NoPreviewPopover *>()) {
        open->disconnect(this);
        open->close();
    }
    if (!id || !isVisible())
        return;
    const QRect anchor = globalItemRect(*id);
    if (anchor.isEmpty())
        return;
    auto *popover = new NoPreviewPopover(FileName::lastComponent(*id).toString(), this);
    connect(popover, &NoPreviewPopover::closed, this, [this, shown = *id] {
        if (m_stage.listSelection().noPreviewID() == shown)
            m_stage.listSelection().setNoPreviewID(std::nullopt);
    });
    popover->popUp(anchor);
}

StageState ClipsStageView::stageState() const
{
    return m_panel->state();
}

bool ClipsStageView::showsPlaceholder() const
{
    return m_pages->currentIndex() == 0;
}

QString ClipsStageView::placeholderText() const
{
    return m_placeholder->text();
}

bool ClipsStageView::showsEmptyCard() const
{
    return !showsPlaceholder() && m_preview->currentIndex() == 1;
}

bool ClipsStageView::showsNothingToCopy() const
{
    return !showsPlaceholder() && !showsEmptyCard() && m_listOrNothing->currentIndex() == 1;
}

std::optional<QString> ClipsStageView::preparingNamesText() const
{
    if (showsPlaceholder() || showsEmptyCard() || m_listOrNothing->currentIndex() != 2)
        return std::nullopt;
    return m_listOrNothing->currentWidget()->findChild<QLabel *>()->text();
}

void ClipsStageView::refresh()
{
    const MediaStageModel::State &state = m_stage.state();
    m_counts->setVisible(state.hasSession);
    if (!state.hasSession) {
        m_pages->setCurrentIndex(0);
        m_panel->setState(StageState::pending);
        m_placeholder->setText(state.scanning ? QStringLiteral("Looking for media…")
                                              : QStringLiteral("Media appears here once a card is inserted."));
        m_scanBusy->setVisible(state.scanning && !ThemeEnvironment::of(this)->reduceMotion());
        return;
    }
    m_pages->setCurrentIndex(1);
    m_scanBusy->hide();
    m_panel->setState(state.needsAttention ? StageState::active : StageState::done);
    refreshFields();
    if (state.cardIsEmpty) {
        m_preview->setCurrentIndex(1);
        return;
    }
    m_preview->setCurrentIndex(0);
    if (state.nothingToCopy) {
        m_nothing->refresh();
        m_listOrNothing->setCurrentIndex(1);
    } else if (state.namesPending && state.shownScope == ListScope::toCopy) {
        m_namesBusy->setVisible(!ThemeEnvironment::of(this)->reduceMotion());
        m_listOrNothing->setCurrentIndex(2);
    } else {
        placePicker();
        m_rowsOrGrid->setCurrentWidget(state.grid ? static_cast<QWidget *>(m_grid) : m_list);
        m_listOrNothing->setCurrentIndex(0);
        revealWhenShown();
    }
}

void ClipsStageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePicker();
}

bool ClipsStageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &ClipsStageView::placePicker, Qt::QueuedConnection);
    // Shown, or given its size. The rows on screen are known once the layout placed the view, which a window's first
    // showing may do only after its children were shown: then it is looked at again once the events are through.
    if ((watched == m_list || watched == m_grid) && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
        revealWhenShown();
        if (!m_reveal->isRevealed())
            QMetaObject::invokeMethod(this, &ClipsStageView::revealWhenShown, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void ClipsStageView::placePicker()
{
    constexpr int gap = 10;
    auto *headerLine = static_cast<QHBoxLayout *>(m_header->layout());
    const int room = m_header->parentWidget()->width();
    // The header's own controls at their full widths, so that its texts are never cut to make room.
    // (The summary gives way in its layout, so its full width is added here.)
    const auto *summary = m_header->findChild<ElidedLabel *>(QStringLiteral("listTrailing"));
    const int others = m_header->sizeHint().width() - (m_pickerInHeader ? m_picker->sizeHint().width() + gap : 0)
                       + (summary && !summary->isHidden() ? summary->sizeHint().width() : 0);
    const auto fits = [&] { return others + gap + m_picker->sizeHint().width() <= room; };
    bool inHeader = false;
    if (!m_picker->isHidden()) {
        m_picker->setCompact(false);
        inHeader = fits();
        if (!inHeader) {
            m_picker->setCompact(true);
            inHeader = fits();
        }
    }
    if (!inHeader)
        m_picker->setCompact(false);
    if (inHeader == m_pickerInHeader)
        return;
    m_pickerInHeader = inHeader;
    if (inHeader) {
        m_listLayout->removeWidget(m_picker);
        // After the title and its menu, before the summary.
        headerLine->insertSpacing(2, gap);
        headerLine->insertWidget(3, m_picker);
    } else {
        headerLine->removeWidget(m_picker);
        delete headerLine->takeAt(2); // the gap
        m_listLayout->insertWidget(1, m_picker);
    }
}

void ClipsStageView::refreshFields()
{
    const MediaStageModel::State &state = m_stage.state();
    AppSettings &settings = m_stage.host().settings();
    const OffloadFieldsState fields =
        OffloadFieldsState::make(state.ready, !state.nothingNew, state.quickDump, state.needsProject);
    m_name->setText(state.projectInput);
    m_name->setPrompt(fields.projectPrompt);
    m_name->setFieldDisabled(!fields.projectEnabled);
    m_name->setRecents(state.recentProjects, [&settings] { settings.setRecentProjects({}); });
    m_camera->setUsed(state.needsCamera);
    m_camera->refresh();
    m_camera->setEnabled(fields.cameraEnabled);
    m_quickDump->setToggleDisabled(!fields.quickDumpEnabled);
    m_dates->setEnabled(fields.datesEnabled);
}
