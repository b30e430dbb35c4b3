#pragma once

#include "scanning/FileRules.h"
#include "scanning/ShortClips.h"

#include <QObject>

#include <memory>
#include <optional>

class AppSettings;
class OffloadSession;

// The settings that decide what a session offers to copy (the kinds of file, the short-clip rule, the dates, the
// file rules), given to each new session and pushed into the one on screen as they change. A main-thread part of the
// card controller.
class SessionRules : public QObject
{
    Q_OBJECT

public:
    explicit SessionRules(AppSettings &settings, QObject *parent = nullptr);

    // Gives a new session the settings as they are now.
    void apply(OffloadSession &session) const;
    // The session on screen, which takes every change of the settings from now on; none stops.
    void follow(std::shared_ptr<OffloadSession> session);

Q_SIGNALS:
    // The ignore patterns changed while the followed session waits to be offloaded: they decide what the scan lists
    // at all, so only a new scan of its card shows their effect.
    void rescanNeeded();

private:
    ShortClipRule shortRule() const;
    void fileRulesDelivered(const FileRules &rules);

    AppSettings &m_settings;
    std::shared_ptr<OffloadSession> m_session;
    // The file rules as last delivered: the settings announce them again when nothing changed.
    std::optional<FileRules> m_lastFileRules;
};
