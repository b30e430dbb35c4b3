#pragma once

#include "ui/theme/DelayScheduler.h"

#include <functional>
#include <optional>

// When the info hint's popover shows: a click flips it at once; resting the pointer on the button opens it after
// 0.45 seconds and leaving closes it after 0.15 seconds. Each pointer event replaces the pending one, so only the
// newest takes effect; a click leaves the pending one alone.
class InfoHintBehaviour
{
public:
    static constexpr double openDelay = 0.45;
    static constexpr double closeDelay = 0.15;

    InfoHintBehaviour(DelayScheduler &scheduler, std::function<void(bool showing)> showingChanged);
    ~InfoHintBehaviour();
    InfoHintBehaviour(const InfoHintBehaviour &) = delete;
    InfoHintBehaviour &operator=(const InfoHintBehaviour &) = delete;

    bool showing() const { return m_showing; }
    bool hasPendingTask() const { return m_pending.has_value(); }

    void click();
    void hover(bool entered);
    // The button left the screen: nothing pending takes effect any more.
    void removed();
    // The popover was closed from outside (a click elsewhere, Escape).
    void dismissed();

private:
    void setShowing(bool showing);

    DelayScheduler &m_scheduler;
    std::function<void(bool)> m_showingChanged;
    bool m_showing = false;
    std::optional<DelayScheduler::Handle> m_pending;
};
