#include "ui/prompt/ImportPromptPanels.h"

#include "ui/prompt/ImportPromptPanel.h"

namespace {

// The answer that closes a panel comes from one of its own buttons: the window goes once that click is done.
void retire(ImportPromptPanel *panel)
{
    if (!panel)
        return;
    panel->hide();
    panel->deleteLater();
}

} // namespace

ImportPromptPanels::~ImportPromptPanels()
{
    for (const QPointer<ImportPromptPanel> &panel : std::as_const(m_panels))
        delete panel.data();
}

void ImportPromptPanels::show(const CardVolume &card, const QString &title, Answer answer)
{
    const int index = int(m_panels.size());
    auto *panel = new ImportPromptPanel(title, index, std::move(answer));
    retire(m_panels.take(card.url));
    m_panels.insert(card.url, panel);
    panel->show();
    panel->raise();
}

void ImportPromptPanels::close(const QString &cardPath)
{
    retire(m_panels.take(cardPath));
}

ImportPromptPanel *ImportPromptPanels::panel(const QString &cardPath) const
{
    return m_panels.value(cardPath);
}
