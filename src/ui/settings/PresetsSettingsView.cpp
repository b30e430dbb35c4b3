/*
 * Keeps the list of stored presets, the selection and one preset's editor in step with the preset
 * store. Picking a row, adding or deleting ends in select, which swaps the editor and then runs
 * refresh. The controller's change signals lead to the same refresh, which rereads the store,
 * rebuilds the rows only if ids or order differ, and writes the selection back to the list. That
 * write can fire the list's own selection signal, so m_selecting marks it as not being the user's
 * pick.
 */
#include "ui/settings/PresetsSettingsView.h"

#include "app/cards/CardController.h"
#include "app/offload/OffloadController.h"
#include "app/presets/PresetController.h"
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"
#include "ui/settings/ListRows.h"
#include "ui/settings/PresetEditor.h"
#include "ui/settings/PresetWriteBack.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/StoreList.h"
#include "ui/theme/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The setup is held by reference and handed on to each editor, so it must outlive the pane.
PresetsSettingsView::PresetsSettingsView(PresetParts parts, PresetSetup &setup, QWidget *parent)
    : QWidget(parent), m_parts(parts), m_setup(setup)
{
    setObjectName(QStringLiteral("presetsPane"));
    setFixedSize(640, 540);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(ListRows::title(
        this, QStringLiteral("Presets"),
        QStringLiteral("A preset saves where files go, how they’re named, the camera, short-clip skipping, quick dump "
                       "and the file rules. Switch presets from the menu at the top right of the main window.")));

    auto *panes = new QHBoxLayout;
    panes->setSpacing(14);
    auto *box = new ListBox(this);
    box->setFixedWidth(190);
    m_list = new StoreList(box);
    m_list->setObjectName(QStringLiteral("presetList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A reorder goes straight to the store: the pane keeps no order of its own, and refresh
    // compares the store's ids with the rows.
    m_list->moveRows = [this](const std::set<qsizetype> &offsets, qsizetype destination) {
        m_parts.presets.move(offsets, destination);
    };
    box->setList(m_list);
    m_add = box->addSymbolButton(QStringLiteral("plus"), QStringLiteral("Save the current setup as a new preset"),
                                 QStringLiteral("Add preset"));
    m_add->setObjectName(QStringLiteral("addPreset"));
    m_delete = box->addSymbolButton(QStringLiteral("minus"), QStringLiteral("Delete the selected preset"),
                                    QStringLiteral("Delete preset"));
    m_delete->setObjectName(QStringLiteral("deletePreset"));
    m_duplicate = box->addSymbolButton(QStringLiteral("plus.square.on.square"),
                                       QStringLiteral("Duplicate the selected preset"),
                                       QStringLiteral("Duplicate preset"));
    m_duplicate->setObjectName(QStringLiteral("duplicatePreset"));
    box->addStretch();
    panes->addWidget(box);

    m_right = new QStackedWidget(this);
    m_placeholder = ListRows::emptyState(m_right, QStringLiteral("square.stack.3d.up"),
                                        QStringLiteral("No Preset Selected"), QString());
    m_placeholderText = m_placeholder->findChild<QLabel *>(QStringLiteral("emptyDescription"));
    m_right->addWidget(m_placeholder);
    panes->addWidget(m_right, 1);
    layout->addLayout(panes, 1);

    m_error = SettingsText::warning(QString(), QStringLiteral("storeError"), this);
    layout->addWidget(m_error);

    connect(m_add, &QToolButton::clicked, this, &PresetsSettingsView::addPreset);
    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (m_selection)
            remove(*m_selection);
    });
    connect(m_list, &StoreList::deleteRequested, this, [this] {
        if (m_selection)
            remove(*m_selection);
    });
    connect(m_duplicate, &QToolButton::clicked, this, &PresetsSettingsView::duplicateSelected);
    // The colours follow every selection change, but only one made outside refresh goes on to
    // select. Without the early return, clearing the rows during a rebuild could report an empty
    // selection and drop the chosen preset.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        paintSelection();
        if (m_selecting)
            return;
        // Single selection leaves at most one id here, so the first is the whole selection.
        const std::set<QUuid> selected = m_list->selectedIds();
        select(selected.empty() ? std::nullopt : std::optional<QUuid>(*selected.begin()));
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right-click below the last row hits no index and opens no menu.
        const QModelIndex index = m_list->indexAt(pos);
        if (!index.isValid())
            return;
        QMenu *menu = rowMenu(m_list->idAt(index.row()), this);
        // popup returns at once, so the menu lives on the heap; without this attribute each one
        // would stay a child of the pane until the pane goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(pos));
    });
    // The rows' badges tell the preset in use and whether the setup has moved away from it.
    const PresetController &presets = m_parts.controller;
    connect(&presets, &PresetController::presetsChanged, this, &PresetsSettingsView::refresh);
    connect(&presets, &PresetController::currentSetupChanged, this, &PresetsSettingsView::refresh);
    // Has to come last: refresh writes to the list, the buttons, the placeholder text and the
    // error line, which must all exist by then.
    refresh();
}

PresetEditor *PresetsSettingsView::editor() const
{
    return m_editor;
}

// Picks a preset only while none is selected, so coming back to the pane keeps the user's choice.
// The preset in use comes first; if the active id names no stored preset, the first in the list is
// taken, and an empty store leaves the placeholder.
void PresetsSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_selection)
        return;
    const PresetStore &presets = m_parts.presets;
    if (presets.preset(presets.activeID()))
        select(presets.activeID());
    else if (!presets.presets().isEmpty())
        select(presets.presets().first().id);
}

// Sets the selection before showEditor, which reads it. The refresh that follows calls showEditor
// again, finds the matching editor and leaves it alone. An id the store does not hold ends as no
// selection, because refresh resets it.
void PresetsSettingsView::select(const std::optional<QUuid> &id)
{
    // The same id is still worked through when its editor is missing; otherwise there is nothing
    // to do, and stopping here spares a refresh.
    if (m_selection == id && (m_editor || !id))
        return;
    m_selection = id;
    showEditor();
    refresh();
}

// Runs on every refresh, so it must leave a matching editor untouched: only a different selection
// or a preset gone from the store replaces it.
void PresetsSettingsView::showEditor()
{
    const bool editable = m_selection && m_parts.presets.preset(*m_selection);
    if (m_editor && (!editable || m_editor->id() != *m_selection)) {
        m_right->removeWidget(m_editorScroll);
        // Deletion waits for the event loop, so a signal sent from inside the old editor can still
        // finish.
        m_editorScroll->deleteLater();
        // Cleared by hand because the QPointer stays set until the deferred deletion runs, and the
        // check below would then build no new editor.
        m_editor = nullptr;
    }
    if (editable && !m_editor) {
        // A new editor for every preset: nothing typed for one carries over to the next.
        m_editor = new PresetEditor(*m_selection, m_parts, m_setup);
        auto *scroll = new QScrollArea(m_right);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // The scroll area takes ownership, so deleting it deletes the editor too.
        scroll->setWidget(m_editor);
        m_right->addWidget(scroll);
        m_editorScroll = scroll;
    }
    if (m_editor)
        m_right->setCurrentWidget(m_editorScroll);
    else
        m_right->setCurrentWidget(m_placeholder);
}

// Builds the rows with blank names and badges, which refresh fills in straight after. Call it only
// with m_selecting set, since clearing the list can change its selection.
void PresetsSettingsView::rebuildRows()
{
    m_list->clear();
    for (const OffloadPreset &preset : m_parts.presets.presets()) {
        auto *entry = new QListWidgetItem(m_list);
        entry->setData(Qt::UserRole, preset.id);
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->setSpacing(6);
        auto *icon = new ToneSymbol(QStringLiteral("square.stack.3d.up"), 14, row);
        icon->setTone(ToneSymbol::Tone::accent);
        icon->setFixedWidth(18);
        layout->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *name = new QLabel(row);
        name->setObjectName(QStringLiteral("presetRowName"));
        name->setTextFormat(Qt::PlainText);
        // The list is as wide as it is: a long name is shortened to the row rather than cut off at the list's edge.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->installEventFilter(this);
        texts->addWidget(name);
        auto *badge = new QLabel(row);
        badge->setObjectName(QStringLiteral("presetBadge"));
        badge->setFont(TextStyles::caption());
        badge->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(badge);
        layout->addLayout(texts, 1);
        // Presses must reach the list underneath, which does the selecting and opens the row menu.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The list sizes a row by its item's hint, not by the widget laid over it.
        entry->setSizeHint(QSize(150, 38));
        m_list->setItemWidget(entry, row);
    }
}

// Brings the whole pane in line with the store and can be called at any time after construction. A
// renamed preset or a new badge only rewrites labels; going from A, B to B, A rebuilds the rows.
void PresetsSettingsView::refresh()
{
    const PresetStore &presets = m_parts.presets;
    QList<QUuid> ids;
    for (const OffloadPreset &preset : presets.presets())
        ids.append(preset.id);
    m_selecting = true;
    if (ids != m_list->ids())
        rebuildRows();
    m_selecting = false;
    for (const OffloadPreset &preset : presets.presets()) {
        // The ids were matched just above, so each preset has its row and row widget here.
        QListWidgetItem *entry = m_list->item(m_list->rowOf(preset.id));
        QWidget *row = m_list->itemWidget(entry);
        auto *name = row->findChild<QLabel *>(QStringLiteral("presetRowName"));
        // Set before fitName, which reads the whole name from here.
        name->setAccessibleName(PresetWriteBack::shownName(preset));
        fitName(name);
        const QString text = badge(preset.id);
        // The row's widgets are drawn over the list's item, and a screen reader reads the item: it carries the name
        // and the badge the eye reads.
        entry->setData(Qt::AccessibleTextRole, text.isEmpty() ? PresetWriteBack::shownName(preset)
                                                                : PresetWriteBack::shownName(preset) + u", " + text);
        auto *badgeLabel = row->findChild<QLabel *>(QStringLiteral("presetBadge"));
        badgeLabel->setText(text);
        badgeLabel->setVisible(!text.isEmpty());
    }
    // A preset deleted elsewhere loses its selection before the list and the editor are updated
    // from it.
    if (m_selection && !presets.preset(*m_selection))
        m_selection.reset();
    m_selecting = true;
    m_list->selectOnly(m_selection ? std::set<QUuid>{*m_selection} : std::set<QUuid>{});
    m_selecting = false;
    showEditor();
    m_placeholderText->setText(presets.presets().isEmpty() ? QStringLiteral("Click + to save the current setup as a preset.")
                                                           : QStringLiteral("Select a preset to edit it."));
    paintSelection();
    m_delete->setEnabled(m_selection.has_value());
    m_duplicate->setEnabled(m_selection.has_value());
    const QString error = presets.lastError();
    SettingsText::warningLabel(m_error)->setText(error);
    m_error->setVisible(!error.isEmpty());
}

// Can run from the selection signal in the middle of a rebuild, so it takes the rows as it finds
// them.
void PresetsSettingsView::paintSelection()
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *entry = m_list->item(i);
        QWidget *row = m_list->itemWidget(entry);
        // An item gets its widget only at the end of its turn in rebuildRows.
        if (!row)
            continue;
        const bool selected = entry->isSelected();
        if (auto *icon = row->findChild<ToneSymbol *>())
            icon->setTone(selected ? ToneSymbol::Tone::highlighted : ToneSymbol::Tone::accent);
        if (auto *name = row->findChild<QLabel *>(QStringLiteral("presetRowName")))
            name->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::WindowText);
        if (auto *badge = row->findChild<QLabel *>(QStringLiteral("presetBadge")))
            badge->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
    }
}

QString PresetsSettingsView::badge(const QUuid &id) const
{
    if (m_parts.presets.activeID() != id)
        return {};
    return m_setup.activePresetIsEdited() ? QStringLiteral("In use · edited") : QStringLiteral("In use");
}

// Reads the accessible name, which stays whole when the label's text is shortened. An id without a
// row gives an empty string.
QString PresetsSettingsView::rowName(const QUuid &id) const
{
    const int row = m_list->rowOf(id);
    if (row < 0)
        return {};
    return m_list->itemWidget(m_list->item(row))->findChild<QLabel *>(QStringLiteral("presetRowName"))->accessibleName();
}

// The event is only watched and still reaches the label. As the label's width policy ignores its
// text, shortening the text does not resize it again.
bool PresetsSettingsView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched->objectName() == QLatin1String("presetRowName"))
        fitName(static_cast<QLabel *>(watched));
    return QWidget::eventFilter(watched, event);
}

// Always shortens from the accessible name, never from the text shown, so a label that grows wider
// gets its letters back.
void PresetsSettingsView::fitName(QLabel *name)
{
    const QString whole = name->accessibleName();
    const QString shown = name->fontMetrics().elidedText(whole, Qt::ElideRight, name->contentsRect().width());
    name->setText(shown);
    // The row lets the pointer through to the list, so the list's item carries the tooltip.
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->itemWidget(m_list->item(i)) == name->parentWidget())
            m_list->item(i)->setToolTip(shown == whole ? QString() : whole);
    }
}

void PresetsSettingsView::addPreset()
{
    // The id comes from the preset that add returns, so the selection lands on the stored entry.
    const OffloadPreset added =
        m_parts.presets.add(m_parts.controller.currentSetupAsPreset(QStringLiteral("New Preset")));
    select(added.id);
}

// Unlike Duplicate in the row menu, this also moves the selection, to the last preset in the
// store.
void PresetsSettingsView::duplicateSelected()
{
    if (!m_selection)
        return;
    m_parts.presets.duplicate(*m_selection);
    const QList<OffloadPreset> &all = m_parts.presets.presets();
    select(all.isEmpty() ? std::nullopt : std::optional<QUuid>(all.last().id));
}

// Notes the position before deleting, as the id cannot be found afterwards. With A, B, C, deleting
// B (position 1) leaves A, C and selects C at 1; deleting C (position 2) is held to the last
// index, 1, and selects B. Deleting the only preset clears the selection.
void PresetsSettingsView::remove(const QUuid &id)
{
    const QList<OffloadPreset> &before = m_parts.presets.presets();
    qsizetype position = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i].id == id) {
            position = i;
            break;
        }
    }
    m_parts.presets.remove({id});
    const QList<OffloadPreset> &after = m_parts.presets.presets();
    if (after.isEmpty())
        select(std::nullopt);
    else
        select(after[std::min(position, after.size() - 1)].id);
}

// The actions hold the preset's id rather than a copy of the preset, so they act on what the store
// has when they are picked. The caller shows the menu and sees to its deletion.
QMenu *PresetsSettingsView::rowMenu(const QUuid &id, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Heard by the preset it acts on.
    if (const std::optional<OffloadPreset> preset = m_parts.presets.preset(id))
        menu->setAccessibleName(PresetWriteBack::shownName(*preset));
    // Looked up again on picking: edits made since the menu opened are applied, and a preset
    // deleted meanwhile is passed over.
    menu->addAction(QStringLiteral("Apply"), this, [this, id] {
        if (const std::optional<OffloadPreset> preset = m_parts.presets.preset(id))
            m_setup.applyPreset(*preset);
    });
    menu->addAction(QStringLiteral("Duplicate"), this, [this, id] { m_parts.presets.duplicate(id); });
    menu->addSeparator();
    // Moves the selection even when the deleted row was not the selected one.
    menu->addAction(QStringLiteral("Delete"), this, [this, id] { remove(id); });
    return menu;
}
