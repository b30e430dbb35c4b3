#pragma once

#include "ui/settings/PresetParts.h"
#include "ui/settings/PresetWriteBack.h"

#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class SettingsTabRouter;

// The preset control of the main window: shows the preset in use and whether the setup has drifted from it, and
// offers in its menu every preset, saving the setup as a new preset, updating the one in use, and the Presets tab.
// It owns nothing: every action goes through the preset controller, the store or the router.
class PresetSwitcher : public QToolButton
{
    Q_OBJECT

public:
    // Asks for a preset's name, proposing one; nothing when the user cancels.
    using NamePrompt = std::function<std::optional<QString>(QWidget *parent, const QString &proposed)>;

    PresetSwitcher(PresetParts parts, SettingsTabRouter &router, std::function<void()> openSettings,
                   QWidget *parent = nullptr);

    // Replaces the modal name prompt (tests).
    void setNamePrompt(NamePrompt prompt) { m_prompt = std::move(prompt); }
    // Replaces the controller's view of a running offload and of the edited preset (tests); not owned.
    void setSetup(PresetSetup *setup);

    QString labelText() const;
    bool showsEdited() const;
    // The menu as it is about to show.
    QMenu *preparedMenu();
    // The name "Save Current Setup as Preset…" proposes.
    QString proposedName() const;
    void saveCurrentSetup();

    static NamePrompt dialogPrompt();
    static constexpr int maximumNameWidth = 220;

    QSize sizeHint() const override;

private:
    void refresh();
    void rebuildMenu();

    PresetParts m_parts;
    SettingsTabRouter &m_router;
    std::function<void()> m_openSettings;
    NamePrompt m_prompt;
    std::unique_ptr<PresetSetup> m_modelSetup;
    PresetSetup *m_setup;
    QMenu *m_menu;
    QLabel *m_name;
    QLabel *m_edited;
};
