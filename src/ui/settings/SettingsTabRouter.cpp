/*
 * Reads the selected tab afresh on each call, from the defaults or, without them, from memory, and
 * announces each selection.
 */
#include "ui/settings/SettingsTabRouter.h"

#include "stores/Defaults.h"
#include "stores/SettingKeys.h"

SettingsTabRouter::SettingsTabRouter(Defaults *defaults, QObject *parent) : QObject(parent), m_defaults(defaults)
{
}

SettingsTab SettingsTabRouter::current() const
{
    const QString key = QString::fromLatin1(SettingKeys::settingsTab);
    const QString stored = m_defaults ? m_defaults->string(key).value_or(QString()) : m_memory;
    return SettingsTabs::fromRawValue(stored).value_or(SettingsTab::general);
}

void SettingsTabRouter::select(SettingsTab tab)
{
    const QString raw = SettingsTabs::rawValue(tab);
    if (m_defaults)
        m_defaults->setString(QString::fromLatin1(SettingKeys::settingsTab), raw);
    else
        m_memory = raw;
    // Sent after storing, so a listener calling current() reads the new text; picking the same tab
    // again also sends it.
    Q_EMIT currentChanged(tab);
}
