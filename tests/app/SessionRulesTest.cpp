#include "app/cards/SessionRules.h"
#include "engine/OffloadSession.h"
#include "stores/AppSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Built from the settings alone: a new session starts with them, the followed session takes each change as it comes,
// a session no longer followed keeps what it had, and only new ignore patterns under a waiting session ask for the
// card to be scanned again (they decide what the scan lists at all).
TEST(SessionRules, BuiltAloneTheFollowedSessionTakesEachChangeAndOnlyNewIgnoresAskForAScan)
{
    AppSettings settings(nullptr);
    settings.setSkipShortClips(true);
    settings.setShortClipSeconds(9);
    settings.setIncludedCategories({MediaCategory::video});
    SessionRules rules(settings);
    QSignalSpy rescans(&rules, &SessionRules::rescanNeeded);
    const std::shared_ptr<OffloadSession> session =
        OffloadSession::create(CardVolume{u"/media/me/CARD"_s, u"CARD"_s, std::nullopt}, CardInventory{}, {});

    rules.apply(*session);
    EXPECT_EQ(session->shortRule(), (ShortClipRule{true, 9.0}));
    EXPECT_EQ(session->includedCategories(), QSet<MediaCategory>{MediaCategory::video});
    EXPECT_EQ(session->fileRules(), settings.fileRules());

    rules.follow(session);
    settings.setShortClipSeconds(3);
    EXPECT_EQ(session->shortRule(), (ShortClipRule{true, 3.0}));
    settings.setIncludedCategories({MediaCategory::photo, MediaCategory::video});
    EXPECT_EQ(session->includedCategories(), (QSet<MediaCategory>{MediaCategory::photo, MediaCategory::video}));
    DateFilter today = DateFilter::anyDate();
    today.mode = DateFilter::Mode::today;
    settings.setDateFilter(today);
    EXPECT_EQ(session->dateFilter(), today);

    FileRules sidecars = settings.fileRules();
    sidecars.sidecarExtensions.append(u"xyz"_s);
    settings.setFileRules(sidecars);
    EXPECT_EQ(session->fileRules(), sidecars);
    EXPECT_EQ(rescans.count(), 0) << "the same files listed, only their roles differ";
    FileRules ignoring = sidecars;
    ignoring.ignorePatterns.append(u"*.tmp"_s);
    settings.setFileRules(ignoring);
    EXPECT_EQ(session->fileRules(), ignoring);
    EXPECT_EQ(rescans.count(), 1);

    rules.follow(nullptr);
    settings.setShortClipSeconds(7);
    settings.setFileRules(sidecars);
    EXPECT_EQ(session->shortRule(), (ShortClipRule{true, 3.0}));
    EXPECT_EQ(session->fileRules(), ignoring);
    EXPECT_EQ(rescans.count(), 1);
}
