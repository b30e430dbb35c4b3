/*
 * Shows the active preset on a tool button and offers the preset actions in its menu. Signals from
 * the controllers run refresh(), which rewrites the button's face, tooltip and accessible texts
 * and disables it while the setup is busy. The menu is not kept up to date between openings:
 * aboutToShow has it built anew from the store. Busy and edited states are asked of m_setup, which
 * can be exchanged, while the menu's actions go to the preset controller or, for managing presets,
 * to the router and the settings callback.
 */
#include "ui/settings/PresetSwitcher.h"

#include "app/cards/CardController.h"
#include "app/offload/OffloadController.h"
#include "app/presets/PresetController.h"
#include "stores/AppSettings.h"
#include "stores/CameraStore.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"
#include "app/offload/OffloadController.h"
#include "ui/settings/PresetWriteBack.h"
#include "ui/settings/SettingsTabRouter.h"
#include "ui/settings/SettingsText.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/PopupAccess.h"
#include "ui/theme/TextStyles.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>

// Members are initialised in the order the header declares them, so m_modelSetup has to stay
// declared before m_setup, which takes its pointer.
PresetSwitcher::PresetSwitcher(PresetParts parts, SettingsTabRouter &router, std::function<void()> openSettings,
                               QWidget *parent)
    : QToolButton(parent),
      m_parts(parts),
      m_router(router),
      m_openSettings(std::move(openSettings)),
      m_prompt(dialogPrompt()),
      m_modelSetup(std::make_unique<ControllerPresetSetup>(parts.controller)),
      m_setup(m_modelSetup.get())
{
    setObjectName(QStringLiteral("presetSwitcher"));
    PopupAccess::anchor(this, QAccessible::ButtonMenu);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // With a fixed policy the button is exactly as large as sizeHint() says, so that hint has to
    // cover the whole face.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("presetMenu"));
    // QMenu shows no tooltips for its actions by default, and the preset summaries are given as
    // tooltips.
    m_menu->setToolTipsVisible(true);
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &PresetSwitcher::rebuildMenu);

    // The face: symbol, the preset's name and "Edited"; the button draws its frame and the menu indicator.
    auto *face = new QHBoxLayout(this);
    face->setContentsMargins(8, 2, 22, 2);
    face->setSpacing(6);
    auto *icon = new ToneSymbol(QStringLiteral("square.stack.3d.up"), 14, this);
    face->addWidget(icon);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("presetName"));
    // A name that looks like markup, such as <b>A</b>, is shown as typed and not rendered.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(TextStyles::body(QFont::Medium));
    face->addWidget(m_name);
    m_edited = new QLabel(QStringLiteral("Edited"), this);
    m_edited->setObjectName(QStringLiteral("edited"));
    m_edited->setFont(TextStyles::sized(10, QFont::DemiBold));
    m_edited->setForegroundRole(QPalette::PlaceholderText);
    face->addWidget(m_edited);
    // The labels lie on top of the button and would otherwise take the clicks and hovering meant
    // for it. The casts give the list a single element type.
    for (QWidget *part : {static_cast<QWidget *>(icon), static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_edited)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    const PresetController &presets = m_parts.controller;
    connect(&presets, &PresetController::presetsChanged, this, &PresetSwitcher::refresh);
    connect(&presets, &PresetController::currentSetupChanged, this, &PresetSwitcher::refresh);
    // Disabled while an offload runs.
    for (auto signal : {&CardController::sessionChanged, &CardController::sessionStateChanged})
        connect(&m_parts.cards, signal, this, &PresetSwitcher::refresh);
    connect(&m_parts.offload, &OffloadController::startingChanged, this, &PresetSwitcher::refresh);
    refresh();
}

// Gives the full name; shortening it to fit the button is left to refresh().
QString PresetSwitcher::labelText() const
{
    const PresetStore &presets = m_parts.presets;
    const std::optional<OffloadPreset> active = presets.preset(presets.activeID());
    return active ? PresetWriteBack::shownName(*active) : QStringLiteral("No Preset");
}

// Has a meaning only with an active preset, so both callers in this class check for one first.
bool PresetSwitcher::showsEdited() const
{
    return m_setup->activePresetIsEdited();
}

// A null pointer goes back to the controller's own view. The object given must live as long as it
// is set here, and menu actions don't pass through it.
void PresetSwitcher::setSetup(PresetSetup *setup)
{
    m_setup = setup ? setup : m_modelSetup.get();
    refresh();
}

// The name and symbol sit in a layout that the tool button's own hint knows nothing of, so the
// size comes from the layout, with a height of at least 26: a face 20 high gives 26, one 30 high
// stays 30.
QSize PresetSwitcher::sizeHint() const
{
    const QSize face = layout() ? layout()->sizeHint() : QSize();
    return {face.width(), std::max(face.height(), 26)};
}

void PresetSwitcher::refresh()
{
    const PresetStore &presets = m_parts.presets;
    const std::optional<OffloadPreset> active = presets.preset(presets.activeID());
    const QString name = labelText();
    // The limit is in pixels of this label's font, so the font has to be set before the first
    // refresh. The accessible name below keeps the full text.
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, maximumNameWidth));
    setPlainToolTip(*m_name, name);
    const bool edited = active && showsEdited();
    m_edited->setVisible(edited);
    const QString help = active ? QStringLiteral("Preset: ") + active->summary()
                                : QStringLiteral("Save your destination, naming and file rules as a preset to switch "
                                                 "in one click");
    // Fixed words need no escaping; a preset's own are shown as typed.
    setToolTip(active ? plainToolTip(help) : help);
    setAccessibleDescription(help);
    setAccessibleName(QStringLiteral("Preset, ") + (active ? name : QStringLiteral("none"))
                      + (edited ? QStringLiteral(", edited") : QString()));
    // The whole menu is out of reach while an offload runs.
    setEnabled(!m_setup->isBusy());
    // The name and "Edited" change the width, so the surrounding layout has to ask for sizeHint()
    // again.
    updateGeometry();
}

// With "Travel" active this asks the store for a unique name based on "Travel Copy", and with no
// active preset for one based on "New Preset".
QString PresetSwitcher::proposedName() const
{
    const PresetStore &presets = m_parts.presets;
    const std::optional<OffloadPreset> active = presets.preset(presets.activeID());
    const QString base =
        active ? PresetWriteBack::shownName(*active) + QStringLiteral(" Copy") : QStringLiteral("New Preset");
    return presets.uniqueName(base);
}

// Builds the menu without opening it. The actions in it last only until the next rebuild.
QMenu *PresetSwitcher::preparedMenu()
{
    rebuildMenu();
    return m_menu;
}

void PresetSwitcher::rebuildMenu()
{
    // Deletes the actions of the last build, and their connections with them, so no pointer to an
    // old item may be kept.
    m_menu->clear();
    const PresetStore &presets = m_parts.presets;
    if (presets.presets().isEmpty()) {
        QAction *none = m_menu->addAction(QStringLiteral("No presets yet"));
        none->setObjectName(QStringLiteral("noPresets"));
        none->setEnabled(false);
    }
    for (const OffloadPreset &preset : presets.presets()) {
        QAction *item = m_menu->addAction(plainActionText(PresetWriteBack::shownName(preset)));
        item->setObjectName(QStringLiteral("preset"));
        // Only the preset in use carries a mark; the others show none, not an empty box.
        item->setCheckable(presets.activeID() == preset.id);
        item->setChecked(presets.activeID() == preset.id);
        item->setToolTip(plainToolTip(preset.summary()));
        // The action outlives this loop, so it keeps a copy of the id and looks the preset up when
        // triggered. It thus applies the values stored by then, or nothing if the preset is gone.
        const QUuid id = preset.id;
        connect(item, &QAction::triggered, this, [this, id] {
            if (const std::optional<OffloadPreset> chosen = m_parts.presets.preset(id))
                m_parts.controller.applyPreset(*chosen);
        });
    }
    m_menu->addSeparator();
    QAction *save = m_menu->addAction(QStringLiteral("Save Current Setup as Preset…"));
    save->setObjectName(QStringLiteral("savePreset"));
    // Queued, so that the modal name prompt opens from the event loop after the menu has finished
    // handling the click, and not from inside it.
    connect(save, &QAction::triggered, this, &PresetSwitcher::saveCurrentSetup, Qt::QueuedConnection);
    const std::optional<OffloadPreset> active = presets.preset(presets.activeID());
    // Without a difference there is nothing to update, so the entry is left out.
    if (active && showsEdited()) {
        QAction *update = m_menu->addAction(
            plainActionText(QStringLiteral("Update “") + PresetWriteBack::shownName(*active) + QStringLiteral("”")));
        update->setObjectName(QStringLiteral("updatePreset"));
        connect(update, &QAction::triggered, this,
                [this] { m_parts.controller.updateActivePresetFromCurrentSetup(); });
    }
    m_menu->addSeparator();
    QAction *manage = m_menu->addAction(QStringLiteral("Manage Presets…"));
    manage->setObjectName(QStringLiteral("managePresets"));
    connect(manage, &QAction::triggered, this, [this] {
        // The tab is chosen first, so that it is already selected when the settings open. Calling
        // an empty std::function would throw, hence the test.
        m_router.select(SettingsTab::presets);
        if (m_openSettings)
            m_openSettings();
    });
}

void PresetSwitcher::saveCurrentSetup()
{
    const std::optional<QString> name = m_prompt(window(), proposedName());
    // Only a cancelled prompt stops here: the test is on the optional, so an empty text still
    // counts as an answer and is passed on.
    if (name)
        m_parts.controller.saveCurrentSetupAsPreset(*name);
}

PresetSwitcher::NamePrompt PresetSwitcher::dialogPrompt()
{
    return [](QWidget *parent, const QString &proposed) -> std::optional<QString> {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("Save Preset"));
        dialog.setLabelText(QStringLiteral("Saves the destination, naming, camera, short-clip setting, quick dump and "
                                           "file rules.\n\nName"));
        dialog.setTextValue(proposed);
        dialog.setOkButtonText(QStringLiteral("Save"));
        dialog.setCancelButtonText(QStringLiteral("Cancel"));
        // exec() runs its own event loop until the dialog closes, so the caller waits here for the
        // answer.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    };
}
