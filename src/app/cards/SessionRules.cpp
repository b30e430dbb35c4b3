/*
 * Carries settings into sessions by two routes: apply writes them all at once, and the
 * constructor's connections pass on single changes to the followed session. With no session
 * followed, a change is not queued, so a session depends on apply for whatever changed before
 * follow.
 */
#include "app/cards/SessionRules.h"

#include "engine/OffloadSession.h"
#include "stores/AppSettings.h"

#include <utility>

SessionRules::SessionRules(AppSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_lastFileRules(settings.fileRules())
{
    connect(&settings, &AppSettings::fileRulesChanged, this, [this] { fileRulesDelivered(m_settings.fileRules()); });
    connect(&settings, &AppSettings::includedCategoriesChanged, this, [this] {
        if (m_session)
            m_session->setIncludedCategories(m_settings.includedCategories());
    });
    // The switch and the seconds form one rule, so a change of either sends both.
    const auto shortRuleChanged = [this] {
        if (m_session)
            m_session->setShortRule(shortRule());
    };
    connect(&settings, &AppSettings::skipShortClipsChanged, this, shortRuleChanged);
    connect(&settings, &AppSettings::shortClipSecondsChanged, this, shortRuleChanged);
    connect(&settings, &AppSettings::dateFilterChanged, this, [this] {
        if (m_session)
            m_session->setDateFilter(m_settings.dateFilter());
    });
}

void SessionRules::apply(OffloadSession &session) const
{
    session.setIncludedCategories(m_settings.includedCategories());
    session.setShortRule(shortRule());
    session.setDateFilter(m_settings.dateFilter());
    session.setFileRules(m_settings.fileRules());
}

void SessionRules::follow(std::shared_ptr<OffloadSession> session)
{
    // Nothing is pushed here, and the session followed before gets no more changes.
    m_session = std::move(session);
}

ShortClipRule SessionRules::shortRule() const
{
    return ShortClipRule{m_settings.skipShortClips(), double(m_settings.shortClipSeconds())};
}

void SessionRules::fileRulesDelivered(const FileRules &rules)
{
    if (m_lastFileRules == rules)
        return;
    // Remembered even with no session to take them, so a repeat is still recognised later.
    m_lastFileRules = rules;
    if (!m_session)
        return;
    // Compared before setFileRules replaces the session's rules, or the old patterns would be
    // lost.
    const bool sameIgnores = rules.ignorePatterns == m_session->fileRules().ignorePatterns;
    m_session->setFileRules(rules);
    if (!sameIgnores && m_session->phase() == OffloadSession::Phase::ready)
        Q_EMIT rescanNeeded();
}
