#pragma once

#include "app/offload/OffloadBarModel.h"
#include "app/offload/ProgressCoalescer.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class CardActions;
class CardController;
class DestinationController;
class OffloadController;
class OffloadSession;
class PreviewPlanner;

// Keeps an OffloadBarModel in step with the application model's controllers and its selected card's session, and carries the
// bar's requests back: start, cancel, done, eject and revealing the copies. The session's progress reaches the bar
// through a ProgressCoalescer, so a fast copy never floods the window. A main-thread object.
class OffloadBarFeed : public QObject
{
    Q_OBJECT

public:
    // Shows the copies made (or the destination when there are none) in the file manager.
    using Reveal = std::function<void(const QStringList &files, const std::optional<QString> &destination)>;

    // What the bar shows and acts on: the selected card and its session, the start and its blocker, the destination.
    struct Sources
    {
        CardController &cards;
        CardActions &actions; // the card's ejecting and erasing
        OffloadController &offload;
        DestinationController &destination;
        AppSettings &settings;
        PreviewPlanner &planner; // the plan a start would copy with, known once it arrives
    };

    OffloadBarFeed(Sources sources, OffloadBarModel &bar, QObject *parent = nullptr);
    ~OffloadBarFeed() override;

    void setReveal(Reveal reveal) { m_reveal = std::move(reveal); }
    ProgressCoalescer &coalescer() { return m_coalescer; }

    // The folder the copies have in common, else the destination: what a file manager should open when no better
    // reveal is given.
    static std::optional<QString> commonFolder(const QStringList &files, const std::optional<QString> &destination);

private:
    void follow(const std::shared_ptr<OffloadSession> &session);
    void refresh();
    void showCopies();
    // A start pressed on the bar: only of the session it showed, never of one that took its place since.
    void start(const QUuid &sessionID);

    const Sources m_app;
    OffloadBarModel &m_bar;
    ProgressCoalescer m_coalescer;
    std::weak_ptr<OffloadSession> m_session;
    std::unique_ptr<QObject> m_sessionLink;
    Reveal m_reveal;
    quint64 m_unprompted = 0;
};
