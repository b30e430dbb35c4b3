#pragma once

#include "stores/AppSettings.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class Crossfade;
class QLabel;
class ThemeEnvironment;
class ThemeSwatch;

// The Appearance pane: the colour theme, light, dark or the desktop's appearance, and how the media stage shows
// files. It writes the settings only; the theme environment that follows the settings re-themes every window. A new
// theme chosen here shows in this window as a fade from the old look, unless the desktop asks for reduced motion.
class AppearanceSettingsView : public QWidget
{
    Q_OBJECT

public:
    AppearanceSettingsView(AppSettings &settings, ThemeEnvironment &environment, QWidget *parent = nullptr);

    ThemeSwatch *swatch(ThemeID id) const { return m_swatches.value(id); }
    QAbstractButton *appearanceButton(AppAppearance appearance) const;
    QComboBox *layoutPicker() const { return m_layout; }
    QCheckBox *thumbnails() const { return m_thumbnails; }
    QLabel *themeFooter() const { return m_themeFooter; }

    static QString themeDescription(bool plain);
    // The fade over the window from the theme before the last choice.
    Crossfade *themeFade() const;
    static constexpr double themeFadeSeconds = 0.45;

private:
    void refresh();
    void chooseTheme(ThemeID id);

    AppSettings &m_settings;
    ThemeEnvironment &m_environment;
    QHash<ThemeID, ThemeSwatch *> m_swatches;
    QButtonGroup *m_appearance;
    QComboBox *m_layout;
    QCheckBox *m_thumbnails;
    QLabel *m_themeFooter;
};
