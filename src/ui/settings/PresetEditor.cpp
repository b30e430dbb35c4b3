/*
 * Builds a form over one stored preset and keeps the two in step. An edit in a widget becomes a
 * small change function that write() hands to PresetWriteBack with the preset's id, so the store's
 * preset is altered and no copy is held here; the name field and the two action buttons take
 * routes of their own. In the other direction, signals from the controllers and stores lead to
 * refresh(), which reads the preset again and fills the widgets, or to the lighter refreshUse(),
 * which settles only the buttons and the in-use mark.
 */
#include "ui/settings/PresetEditor.h"

#include "app/cards/CardController.h"
#include "app/offload/OffloadController.h"
#include "app/presets/PresetController.h"
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"
#include "app/offload/OffloadController.h"
#include "engine/NamingTemplates.h"
#include "ui/settings/DestinationsSettingsView.h"
#include "ui/settings/PresetWriteBack.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/ShortClipSlider.h"
#include "ui/theme/InfoHint.h"
#include "ui/theme/ThemeProminentButton.h"
#include "ui/theme/TextStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QString quickDumpHelp()
{
    return QStringLiteral("Skips the project name and dumps all the footage straight into a dated folder.");
}

// Joins the system's fixed-pitch family with the body text's pixel size. The body font has to be
// sized in pixels, as pixelSize() gives -1 for a font sized in points.
QFont monospaced()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(TextStyles::body().pixelSize());
    return font;
}

} // namespace

PresetEditor::PresetEditor(const QUuid &id, PresetParts parts, PresetSetup &setup, QWidget *parent)
    : QWidget(parent), m_id(id), m_parts(parts), m_setup(setup)
{
    setObjectName(QStringLiteral("presetEditor"));
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("presetName"));
    form->addRow(QStringLiteral("Name"), m_name);
    // textEdited comes from the user's typing and not from setText(), so filling the field in
    // refresh() renames nothing. The rename goes to the store directly, because write() may apply
    // the preset to the setup.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The name never reaches the current setup.
        m_parts.presets.rename(m_id, text);
    });

    m_destination = new QComboBox(this);
    m_destination->setObjectName(QStringLiteral("presetDestination"));
    form->addRow(QStringLiteral("Destination"), m_destination);
    // activated is sent when the user picks an entry, even the one already current, but not for
    // setCurrentIndex(), so filling the list writes nothing.
    connect(m_destination, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_destination->itemData(index);
        // "Keep current folder" was added without data, so its invalid QVariant becomes an empty
        // optional; the other entries carry their full path.
        const std::optional<QString> path =
            data.isValid() ? std::optional<QString>(data.toString()) : std::optional<QString>();
        // Path and bookmark change together, so the bookmark of the folder chosen before can't
        // stay beside a new path. Without a matching favorite the bookmark is cleared.
        const std::optional<FavoriteDestination> favorite = m_parts.destinations.favoriteForPath(path);
        write([&](OffloadPreset &preset) {
            preset.destinationPath = path;
            preset.destinationBookmark = favorite ? favorite->bookmark : std::nullopt;
        });
    });

    m_folders = new QLineEdit(this);
    m_folders->setObjectName(QStringLiteral("presetFolders"));
    m_folders->setPlaceholderText(QStringLiteral("None: straight into the destination"));
    m_folders->setFont(monospaced());
    m_folders->setAccessibleName(QStringLiteral("Folders"));
    form->addRow(QStringLiteral("Folders"), m_folders);
    // The text is stored whether or not it makes a valid template; validity only decides in
    // refresh() whether the warning row shows.
    connect(m_folders, &QLineEdit::textEdited, this,
            [this](const QString &text) { write([&](OffloadPreset &preset) { preset.folderTemplate = text; }); });

    m_files = new QLineEdit(this);
    m_files->setObjectName(QStringLiteral("presetFiles"));
    m_files->setFont(monospaced());
    m_files->setAccessibleName(QStringLiteral("Files"));
    form->addRow(QStringLiteral("Files"), m_files);
    connect(m_files, &QLineEdit::textEdited, this,
            [this](const QString &text) { write([&](OffloadPreset &preset) { preset.fileTemplate = text; }); });

    m_templateWarning = SettingsText::warning(
        QStringLiteral("These templates aren’t valid. Check them in the Naming tab."), QStringLiteral("templateWarning"),
        this);
    form->addRow(m_templateWarning);

    m_camera = new QComboBox(this);
    m_camera->setObjectName(QStringLiteral("presetCamera"));
    form->addRow(QStringLiteral("Camera"), m_camera);
    connect(m_camera, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_camera->itemData(index);
        // As with the destination, an entry without data stands for no fixed camera.
        const std::optional<QUuid> camera =
            data.isValid() ? std::optional<QUuid>(data.toUuid()) : std::optional<QUuid>();
        write([&](OffloadPreset &preset) { preset.cameraID = camera; });
    });

    // The slider works on a single number in which 0 means that skipping is off. With skipping off
    // and a stored threshold of 5 it reads 0; dragged to 8, it turns skipping on and stores 8.
    m_shortClips = new ShortClipSlider([this] { return PresetWriteBack::shortClipValue(preset()); },
                                       [this](qint64 seconds) {
                                           write([&](OffloadPreset &preset) {
                                               PresetWriteBack::setShortClipValue(preset, seconds);
                                           });
                                       },
                                       this);
    form->addRow(QStringLiteral("Short clips"), m_shortClips);

    auto *quickDumpRow = new QWidget(this);
    auto *quickDumpLayout = new QHBoxLayout(quickDumpRow);
    quickDumpLayout->setContentsMargins(0, 0, 0, 0);
    quickDumpLayout->setSpacing(4);
    m_quickDump = new QCheckBox(QStringLiteral("Quick dump"), quickDumpRow);
    m_quickDump->setObjectName(QStringLiteral("presetQuickDump"));
    m_quickDump->setAccessibleDescription(quickDumpHelp());
    quickDumpLayout->addWidget(m_quickDump);
    quickDumpLayout->addWidget(new InfoHint(quickDumpHelp(), QStringLiteral("Quick dump"), quickDumpRow));
    quickDumpLayout->addStretch(1);
    form->addRow(quickDumpRow);
    // Unlike textEdited and activated, toggled is also sent when code calls setChecked(). The
    // blocker in refresh() is what keeps a newly shown value from being written back as an edit.
    connect(m_quickDump, &QCheckBox::toggled, this,
            [this](bool on) { write([&](OffloadPreset &preset) { preset.quickDump = on; }); });

    auto *rules = new QWidget(this);
    auto *rulesLayout = new QVBoxLayout(rules);
    rulesLayout->setContentsMargins(0, 0, 0, 0);
    rulesLayout->setSpacing(4);
    m_rulesSummary = SettingsText::caption(QString(), rules);
    m_rulesSummary->setObjectName(QStringLiteral("rulesSummary"));
    m_rulesSummary->setAlignment(Qt::AlignRight);
    // As wide as the column, its lines set to the right: a label placed at the right keeps the width it would like,
    // wraps onto more lines there than the column's height was reckoned for, and loses its last lines.
    rulesLayout->addWidget(m_rulesSummary);
    m_useCurrentRules = new QPushButton(QStringLiteral("Use Current File Rules"), rules);
    m_useCurrentRules->setObjectName(QStringLiteral("useCurrentRules"));
    rulesLayout->addWidget(m_useCurrentRules, 0, Qt::AlignRight);
    form->addRow(QStringLiteral("File rules"), rules);
    connect(m_useCurrentRules, &QPushButton::clicked, this, [this] {
        // Takes a copy of the rules in the settings at the moment of the click.
        const FileRules current = m_parts.settings.fileRules();
        write([&](OffloadPreset &preset) { preset.fileRules = current; });
    });

    auto *actions = new QWidget(this);
    auto *actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 8, 0, 0);
    m_updateFromCurrent = new QPushButton(QStringLiteral("Update from Current Setup"), actions);
    m_updateFromCurrent->setObjectName(QStringLiteral("updateFromCurrent"));
    m_updateFromCurrent->setToolTip(QStringLiteral("Replace this preset’s settings with what the main window uses now"));
    actionsLayout->addWidget(m_updateFromCurrent);
    actionsLayout->addStretch(1);
    auto *mark = new ToneSymbol(QStringLiteral("checkmark.circle.fill"), 13, actions);
    mark->setTone(ToneSymbol::Tone::secondary);
    m_inUseMark = mark;
    actionsLayout->addWidget(m_inUseMark);
    m_inUse = new QLabel(QStringLiteral("In Use"), actions);
    m_inUse->setObjectName(QStringLiteral("inUse"));
    m_inUse->setForegroundRole(QPalette::PlaceholderText);
    actionsLayout->addWidget(m_inUse);
    m_apply = new ThemeProminentButton(QStringLiteral("Apply"), actions);
    m_apply->setObjectName(QStringLiteral("applyPreset"));
    actionsLayout->addWidget(m_apply);
    form->addRow(actions);
    connect(m_updateFromCurrent, &QPushButton::clicked, this, [this] {
        const std::optional<OffloadPreset> stored = m_parts.presets.preset(m_id);
        // Read at the click, for the name to keep; a preset that is gone is not brought back.
        if (!stored)
            return;
        OffloadPreset current = m_parts.controller.currentSetupAsPreset(PresetWriteBack::shownName(*stored));
        // The preset built from the setup has to carry this editor's id, so that update() replaces
        // this one and not another.
        current.id = m_id;
        // Goes past write() because the values come from the current setup, so there is nothing to
        // carry back to it.
        m_parts.presets.update(current);
    });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // A missing preset applies nothing here; the fallback that preset() would give is meant
        // for display only.
        if (const std::optional<OffloadPreset> stored = m_parts.presets.preset(m_id))
            m_setup.applyPreset(*stored);
    });

    // The destination and camera lists are filled again only when the preset, the favorites or the cameras change;
    // the setup and a run decide only whether the preset shows as in use and can be applied.
    connect(&m_parts.controller, &PresetController::presetsChanged, this, &PresetEditor::refresh);
    connect(&m_parts.destinations, &DestinationStore::favoritesChanged, this, &PresetEditor::refresh);
    connect(&m_parts.cameras, &CameraStore::camerasChanged, this, &PresetEditor::refresh);
    connect(&m_parts.controller, &PresetController::currentSetupChanged, this, &PresetEditor::refreshUse);
    // The loop deduces one type for both signals, so they must keep the same signature.
    for (auto signal : {&CardController::sessionChanged, &CardController::sessionStateChanged})
        connect(&m_parts.cards, signal, this, &PresetEditor::refreshUse);
    connect(&m_parts.offload, &OffloadController::startingChanged, this, &PresetEditor::refreshUse);
    // Has to follow all the widget set-up, since refresh() uses member pointers that have no value
    // before they are assigned above.
    refresh();
}

// Looks the preset up anew at each call and returns a copy. The fallback can be shown but not
// edited into the store, as write() does nothing for an id the store lacks.
OffloadPreset PresetEditor::preset() const
{
    return m_parts.presets.preset(m_id).value_or(PresetWriteBack::fallback(m_id));
}

// Compares ids only, so a preset from which the setup has drifted still counts as active;
// refreshUse() adds the test for edits.
bool PresetEditor::isActive() const
{
    return m_parts.presets.activeID() == m_id;
}

// The change function runs before this returns, which is why the handlers may capture their locals
// by reference.
void PresetEditor::write(const std::function<void(OffloadPreset &)> &change)
{
    PresetWriteBack::write(m_parts.presets, m_setup, m_id, change);
}

// Lays out the list as entry 0 for no path, a separator at 1, the favorites from 2 on, and last
// the preset's own path when no favorite matches it. With favorites /A and /B and a preset on /B,
// the count is 4 once /B is added, so entry 3 becomes current.
void PresetEditor::fillDestinations(const OffloadPreset &preset)
{
    // Emptying and refilling the list moves its current index several times; listeners should not
    // hear of those steps.
    const QSignalBlocker blocker(m_destination);
    m_destination->clear();
    m_destination->addItem(QStringLiteral("Keep current folder"));
    m_destination->insertSeparator(1);
    // An index of -1 leaves the box without a selection, which is better than showing a folder the
    // preset does not name.
    int current = preset.destinationPath ? -1 : 0;
    const DestinationStore &destinations = m_parts.destinations;
    const std::optional<FavoriteDestination> matching = destinations.favoriteForPath(preset.destinationPath);
    for (const FavoriteDestination &favorite : destinations.favorites()) {
        m_destination->addItem(favorite.displayName(), favorite.path);
        if (preset.destinationPath && *preset.destinationPath == favorite.path)
            current = m_destination->count() - 1;
    }
    if (preset.destinationPath && !matching) {
        // The text is shortened for reading, but the data keeps the full path, because the handler
        // stores the data.
        m_destination->addItem(DestinationsSettingsView::abbreviatedPath(*preset.destinationPath),
                               *preset.destinationPath);
        current = m_destination->count() - 1;
    }
    // A path that matches a favorite only once standardized has no entry standing for it exactly.
    m_destination->setCurrentIndex(current);
}

// A camera id that is no longer among the cameras gets no entry of its own, unlike an unknown
// destination. The box then shows no selection, and the preset keeps its id until the user picks
// an entry.
void PresetEditor::fillCameras(const OffloadPreset &preset)
{
    const QSignalBlocker blocker(m_camera);
    m_camera->clear();
    m_camera->addItem(QStringLiteral("Suggested for the card"));
    m_camera->insertSeparator(1);
    int current = preset.cameraID ? -1 : 0;
    for (const Camera &camera : m_parts.cameras.cameras()) {
        m_camera->addItem(camera.name, camera.id);
        // An empty cameraID equals no camera's id, so entry 0 stays current in that case.
        if (preset.cameraID == camera.id)
            current = m_camera->count() - 1;
    }
    m_camera->setCurrentIndex(current);
}

// Shows the preset as it is stored now, or the fallback, in every row. It can run in the middle of
// typing, since each keystroke changes the store, so it must not disturb a field whose text is
// already right.
void PresetEditor::refresh()
{
    const OffloadPreset shown = preset();
    {
        const QSignalBlocker a(m_name), b(m_folders), c(m_files), d(m_quickDump);
        // Each field already holding the stored text is left alone, so the one being typed in keeps its cursor.
        if (m_name->text() != shown.name)
            m_name->setText(shown.name);
        if (m_folders->text() != shown.folderTemplate)
            m_folders->setText(shown.folderTemplate);
        if (m_files->text() != shown.fileTemplate)
            m_files->setText(shown.fileTemplate);
        m_quickDump->setChecked(shown.quickDump);
    }
    fillDestinations(shown);
    fillCameras(shown);
    m_templateWarning->setVisible(!NamingTemplates::make(shown.folderTemplate, shown.fileTemplate));
    // The slider fetches its value through the reading function it was given, so it needs no
    // argument.
    m_shortClips->refresh();
    m_rulesSummary->setText(PresetWriteBack::rulesSummary(shown.fileRules));
    // A changed preset can also change whether its rules equal the current ones and whether it
    // counts as in use.
    refreshUse();
}

void PresetEditor::refreshUse()
{
    const OffloadPreset shown = preset();
    m_useCurrentRules->setEnabled(shown.fileRules != m_parts.settings.fileRules());
    // Being active is not enough: once the setup differs from the preset, the mark gives way to
    // Apply, which puts the stored values back.
    const bool inUse = isActive() && !m_setup.activePresetIsEdited();
    m_inUse->setVisible(inUse);
    m_inUseMark->setVisible(inUse);
    m_apply->setVisible(!inUse);
    // During a run a preset not in use still shows its Apply button, only greyed out.
    m_apply->setEnabled(!m_setup.isBusy());
}
