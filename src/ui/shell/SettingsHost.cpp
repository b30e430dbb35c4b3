#include "ui/shell/SettingsHost.h"

SettingsHost::SettingsHost(SettingsWindow::Sources sources, Defaults *defaults, SettingsWindow::Parts parts)
    : m_sources(sources), m_router(defaults), m_parts(std::move(parts))
{
}

SettingsHost::~SettingsHost()
{
    delete m_window;
}

void SettingsHost::show()
{
    if (!m_window) {
        m_window = new SettingsWindow(m_sources, m_router, m_parts);
        if (configure)
            configure(*m_window);
    }
    m_window->open();
}

void SettingsHost::show(SettingsTab tab)
{
    m_router.select(tab);
    show();
}
