#include "ui/shell/SettingsHost.h"

SettingsHost::SettingsHost(AppModel &model, Defaults *defaults, SettingsWindow::Parts parts)
    : m_model(model), m_router(defaults), m_parts(std::move(parts))
{
}

SettingsHost::~SettingsHost()
{
    delete m_window;
}

void SettingsHost::show()
{
    if (!m_window) {
        m_window = new SettingsWindow(m_model, m_router, m_parts);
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
