/*
 * Decides what a newly mounted card raises when the user is not already looking at the main
 * window. The checks run in order and the first that applies settles it: in front, paused, asking,
 * then showing the window. Removal is passed straight to the prompter.
 */
#include "app/cards/ArrivalPrompt.h"

#include "platform/Log.h"
#include "stores/AppSettings.h"
#include "volumes/ImportPrompter.h"

ArrivalPrompt::ArrivalPrompt(Parts parts)
    : m_settings(parts.settings),
      m_prompter(parts.prompter),
      m_windows(parts.windows),
      m_testHost(parts.testHost)
{
}

void ArrivalPrompt::cardMounted(const CardVolume &card, bool selected, bool busy, bool formatting)
{
    // The link may yield no windows; that counts as neither active nor open, and so also protects
    // the call at the end.
    AppWindows *windows = m_windows.get();
    const bool active = windows && windows->isApplicationActive();
    const bool windowOpen = windows && windows->hasVisibleMainWindow();
    // Both are needed: an active application without a visible main window can still prompt.
    const bool frontmost = active && windowOpen;
    const bool panel = m_settings.importPromptStyle() == ImportPromptStyle::panel;
    qCInfo(Log::importPrompt,
           "Card inserted: %s, new mount %d, Orvel frontmost %d, app active %d, window open %d, askToImport %d, "
           "style %s, menu bar mode %d, paused %d, busy %d",
           qUtf8Printable(Log::redacted(card.url)), 1, int(frontmost), int(active), int(windowOpen),
           int(m_settings.askToImport()), panel ? "panel" : "notification", int(m_settings.keepRunningInMenuBar()),
           int(m_prompter.isPaused()), int(busy));
    if (!selected)
        qCInfo(Log::importPrompt, "Not selected, the user works with another card: %s",
               qUtf8Printable(Log::redacted(card.url)));
    if (frontmost) {
        qCInfo(Log::importPrompt, "No prompt: %s",
               selected ? "Orvel is in front, the card is selected" : "Orvel is in front, the card is marked new");
        return;
    }
    if (m_prompter.isPaused()) {
        qCInfo(Log::importPrompt, "No prompt: %s", "detection is paused");
        return;
    }
    // Asking takes the place of raising the window. `busy` and `formatting` hold back only the
    // window, not the prompt.
    if (m_settings.askToImport()) {
        m_prompter.cardMounted(card, false);
        return;
    }
    if (windowOpen && !busy && !formatting && !m_testHost)
        windows->showMainWindow(true);
}

void ArrivalPrompt::cardRemoved(const CardVolume &card)
{
    m_prompter.cardRemoved(card);
}
