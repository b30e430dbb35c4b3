#pragma once

#include "app/ModelFixture.h"
#include "orvel/ViewParts.h"
#include "ui/settings/SettingsTabRouter.h"
#include "ui/settings/ThemeSettingsLink.h"
#include "ui/theme/FrameClock.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

// Latin-1 texts as a list (the build forbids the implicit conversion).
inline QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}
inline QStringList strings(const std::vector<const char *> &items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// A model on temporary stores with a live login item writing into a temporary autostart folder, a tab router on the
// model's defaults, and a theme environment frozen in time that follows the settings.
struct SettingsRig
{
    std::unique_ptr<ModelRig> rig;
    std::unique_ptr<SettingsTabRouter> router;
    std::unique_ptr<ThemeEnvironment> theme;
    QString autostartFolder;
    ManualFrameClock *clock = nullptr; // the theme's, which moves only when a test says so

    SettingsRig()
    {
        rig = std::make_unique<ModelRig>([this](AppModel::Parts &parts, ModelRig &self) {
            autostartFolder = self.path(QStringLiteral("config/autostart"));
            parts.loginItem = std::make_unique<LoginItem>(true, QStringLiteral("/opt/Orvel Apps/orvel"),
                                                          autostartFolder);
            parts.presets = std::make_unique<PresetStore>(self.path(QStringLiteral("presets.json")));
        });
        router = std::make_unique<SettingsTabRouter>(rig->defaults.get());
        auto frozen = std::make_unique<ManualFrameClock>(1000.0);
        clock = frozen.get();
        theme = std::make_unique<ThemeEnvironment>(std::move(frozen), FrameTicker::Mode::manual);
        linkThemeToSettings(*theme, rig->model->settings());
    }

    AppModel &model() const { return *rig->model; }
    PresetParts presets() const { return ViewParts::presets(*rig->model); }
    SettingsWindow::Sources sources() const { return ViewParts::settings(*rig->model); }
    AppSettings &settings() const { return rig->model->settings(); }
    Defaults &defaults() const { return *rig->defaults; }
    QString path(const QString &name) const { return rig->path(name); }

    void setReducedMotion(bool reduced)
    {
        DesktopAppearance desktop = theme->desktop();
        desktop.reducedMotion = reduced;
        theme->setDesktop(desktop);
    }
    // Moves the theme's clock and delivers one frame.
    void step(double seconds)
    {
        clock->advance(seconds);
        theme->ticker().tick();
    }
    // Frames at 60 a second for `seconds`, the last one landing on it.
    void run(double seconds)
    {
        const int frames = int(seconds * 60.0 + 1e-9);
        for (int i = 0; i < frames; ++i)
            step(1.0 / 60.0);
        if (const double rest = seconds - frames / 60.0; rest > 1e-9)
            step(rest);
    }
};
