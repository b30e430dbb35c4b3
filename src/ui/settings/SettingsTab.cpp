/*
 * Maps each settings tab to its stored text, its title and its symbol name, and turns stored text
 * back into a tab. The tables are plain switches without a default, so a compiler can warn when a
 * new tab is left out of one.
 */
#include "ui/settings/SettingsTab.h"

namespace SettingsTabs {

const QList<SettingsTab> &all()
{
    // The settings window uses positions in this list as tab strip and page indexes, so a tab
    // missing here gets neither button nor pane.
    static const QList<SettingsTab> tabs{SettingsTab::general,      SettingsTab::appearance, SettingsTab::presets,
                                         SettingsTab::destinations, SettingsTab::naming,     SettingsTab::files,
                                         SettingsTab::cameras};
    return tabs;
}

QString rawValue(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("general");
    case SettingsTab::appearance:
        return QStringLiteral("appearance");
    case SettingsTab::presets:
        return QStringLiteral("presets");
    case SettingsTab::destinations:
        return QStringLiteral("destinations");
    case SettingsTab::naming:
        return QStringLiteral("naming");
    case SettingsTab::files:
        return QStringLiteral("files");
    case SettingsTab::cameras:
        return QStringLiteral("cameras");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("general");
}

// Searches through rawValue instead of keeping a second table, so reading and writing cannot drift
// apart. "files" gives the files tab, while "Files" or an empty string gives nothing and leaves
// the fallback to the caller.
std::optional<SettingsTab> fromRawValue(const QString &raw)
{
    for (SettingsTab tab : all()) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

QString title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("General");
    case SettingsTab::appearance:
        return QStringLiteral("Appearance");
    case SettingsTab::presets:
        return QStringLiteral("Presets");
    case SettingsTab::destinations:
        return QStringLiteral("Destinations");
    case SettingsTab::naming:
        return QStringLiteral("Naming");
    case SettingsTab::files:
        return QStringLiteral("Files");
    case SettingsTab::cameras:
        return QStringLiteral("Cameras");
    }
    return {};
}

QString symbol(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("gearshape");
    case SettingsTab::appearance:
        return QStringLiteral("paintpalette");
    case SettingsTab::presets:
        return QStringLiteral("square.stack.3d.up");
    case SettingsTab::destinations:
        return QStringLiteral("externaldrive");
    case SettingsTab::naming:
        return QStringLiteral("textformat");
    case SettingsTab::files:
        return QStringLiteral("doc.on.doc");
    case SettingsTab::cameras:
        return QStringLiteral("camera");
    }
    return {};
}

} // namespace SettingsTabs
