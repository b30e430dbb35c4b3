#pragma once

#include "engine/FormatReadiness.h"
#include "platform/Log.h"
#include "stores/AppSettings.h"

#include <QString>

#include <functional>
#include <optional>

// A question the model asks before it does something that cannot be undone.
struct Confirmation
{
    enum Kind {
        format,              // erase the card; the destructive button names the short clips it discards
        reoffloadEverything, // copy every file of the card again
        forgetHistory,       // forget every verified copy of the card
    };
    Kind kind = format;
    QString cardName;
    qint64 count = 0;                         // reoffloadEverything, forgetHistory: the card's files
    std::optional<FormatReadiness> readiness; // format only
    QString shortClipLimit;                   // format: the short-clip rule's length in words ("3 seconds")
    bool readyToFormat = false;               // forgetHistory: the card may be erased now, which forgetting undoes
    QString changed; // forgetHistory asked again: what changed since it was last asked, in one sentence

    friend bool operator==(const Confirmation &, const Confirmation &) = default;
};

// What the application model needs of the windows. The windows implement it once they exist; until then (and in
// tests) the model is given another implementation, or none, in which case nothing is shown and nothing confirmed.
// Called on the main thread only.
class AppWindows
{
public:
    virtual ~AppWindows() = default;

    // Orvel is the active application.
    virtual bool isApplicationActive() const = 0;
    // A main window is visible and not minimised.
    virtual bool hasVisibleMainWindow() const = 0;
    // Shows the main window (opening it when it is closed); with `activate`, also raises and focuses it.
    virtual void showMainWindow(bool activate) = 0;

    // Asks on the main window when one is visible, else on the active window, else in a window of its own. `answer`
    // is called once, later, on the main thread: true for the confirming (destructive) button.
    virtual void confirm(const Confirmation &confirmation, std::function<void(bool confirmed)> answer) = 0;
    // Closes the question asked with `confirmation` if it is still open, as if it had been cancelled: what it asked
    // about is no longer there to act on.
    virtual void withdraw(const Confirmation &confirmation) = 0;
    // Says in one plain sentence why something the user asked for was not done.
    virtual void tell(const QString &sentence) = 0;
    // A modal folder chooser with "Choose" as its button.
    virtual std::optional<QString> chooseFolder(const std::optional<QString> &start, const QString &message) = 0;

    // The media stage lets go of everything it loads for a card that is no longer shown.
    virtual void cancelThumbnails() = 0;
    virtual void closePreview() = 0;

    virtual void playSuccessSound() = 0;
    virtual void applyAppearance(AppAppearance appearance) = 0;
};

// The windows as the parts of the model reach them: none until the application has made them (and none in most
// tests), set once they exist. Not owned. Main thread only.
class WindowsLink
{
public:
    AppWindows *get() const { return m_windows; }
    void set(AppWindows *windows) { m_windows = windows; }

    // Asks the windows, or answers no at once when there are none.
    void confirm(const Confirmation &confirmation, std::function<void(bool)> answer) const
    {
        if (!m_windows) {
            answer(false);
            return;
        }
        m_windows->confirm(confirmation, std::move(answer));
    }
    // Says why something the user asked for was not done, and logs it.
    void tell(const QString &sentence) const
    {
        qCInfo(Log::app, "Not done: %s", qUtf8Printable(Log::redacted(sentence)));
        if (m_windows)
            m_windows->tell(sentence);
    }

private:
    AppWindows *m_windows = nullptr;
};
