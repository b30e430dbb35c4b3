#pragma once

#include "app/AppWindows.h"
#include "scanning/CardVolume.h"

class AppSettings;
class ImportPrompter;

// What a card's coming raises besides the selection: the import prompt, or the main window brought forward, as the
// settings say and as Orvel is in front or not. A card in front of the user is never asked about. Main thread only.
class ArrivalPrompt
{
public:
    struct Parts
    {
        const AppSettings &settings;
        ImportPrompter &prompter;   // asks whether to import a card that came while Orvel was not in front
        const WindowsLink &windows; // told whether Orvel is in front; its main window brought forward
        bool testHost = false;      // never brings the main window forward
    };

    explicit ArrivalPrompt(Parts parts);

    // `card` was mounted now and the selection took it or left it beside the user's work (`selected`); `busy`: an
    // offload runs, `formatting`: a card is being erased.
    void cardMounted(const CardVolume &card, bool selected, bool busy, bool formatting);
    // A card that left is asked about no more.
    void cardRemoved(const CardVolume &card);

private:
    const AppSettings &m_settings;
    ImportPrompter &m_prompter;
    const WindowsLink &m_windows;
    const bool m_testHost;
};
