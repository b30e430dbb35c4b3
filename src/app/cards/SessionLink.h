#pragma once

#include <QObject>

#include <functional>
#include <memory>

class OffloadSession;

// The signals of the session on screen, as the card controller follows them, through a link that goes with the
// session's place on screen: what it shows changed (not its progress, which changes after every chunk copied and is
// followed through a coalescer), the user typed its project, or a run started. Main thread only.
namespace SessionLink {

struct Follow
{
    std::function<void()> changed;
    std::function<void()> typed;
    std::function<void()> started;
};

std::unique_ptr<QObject> follow(OffloadSession &session, Follow follow);

} // namespace SessionLink
