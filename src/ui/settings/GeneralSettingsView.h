#pragma once

#include "scanning/MediaCategory.h"

#include <QHash>
#include <QWidget>

#include <functional>

class AppSettings;
class LoginItem;
class MenuBarSettingsSection;
class QCheckBox;
class ShortClipSlider;

// The General pane: which kinds of files an offload takes, the short-clip rule, what happens after an offload, the
// tray section, the update section (only where an update feed is configured) and the credits. Every control writes
// the settings at once.
class GeneralSettingsView : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        // The update section; none where no update feed is configured.
        std::function<QWidget *(QWidget *parent)> updateSection;
        // Whether the desktop has a tray now.
        std::function<bool()> trayAvailable;
        // The credits at the foot; without it, the name and version in a caption.
        std::function<QWidget *(QWidget *parent)> credits;
    };

    GeneralSettingsView(AppSettings &settings, LoginItem &loginItem, Options options, QWidget *parent = nullptr);

    QCheckBox *categoryToggle(MediaCategory category) const { return m_categories.value(category); }
    ShortClipSlider *shortClips() const { return m_shortClips; }
    QCheckBox *eject() const { return m_eject; }
    QCheckBox *sound() const { return m_sound; }
    MenuBarSettingsSection *menuBar() const { return m_menuBar; }
    QWidget *updateSection() const { return m_updateSection; }
    QWidget *credits() const { return m_credits; }

private:
    void refresh();

    AppSettings &m_settings;
    QHash<MediaCategory, QCheckBox *> m_categories;
    ShortClipSlider *m_shortClips;
    QCheckBox *m_eject;
    QCheckBox *m_sound;
    MenuBarSettingsSection *m_menuBar;
    QWidget *m_updateSection = nullptr;
    QWidget *m_credits;
};
