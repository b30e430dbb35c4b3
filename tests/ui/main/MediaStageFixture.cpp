/*
 * Fills the fake host with a card and brings the stage model up to date, so a test can check the
 * view straight after the call. The realistic card goes through the same opening step as a custom
 * inventory, and its ledger entries are added only afterwards. Both functions end by processing
 * events, so reactions queued on the event loop are delivered before they return.
 */
#include "MediaStageFixture.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;
using TestCard::clip;

void MediaStageFixture::openCard(const CardInventory &inventory, const OffloadSession::Durations &durations)
{
    host.open(TestCard::card(), inventory, durations);
    // Flushing comes after the host has opened the card, and events are processed last so that
    // whatever either step queued is delivered too.
    model.flush();
    QCoreApplication::processEvents();
}

void MediaStageFixture::openRealisticCard()
{
    CardInventory inventory;
    inventory.newClips = {
        clip(u"PRIVATE/M4ROOT/CLIP/C0012.MP4"_s, 734'003'200, 3, 10),
        clip(u"PRIVATE/M4ROOT/CLIP/C0012M01.XML"_s, 2'400, 3, 10),
        clip(u"PRIVATE/M4ROOT/CLIP/C0013.MP4"_s, 12'400'000, 3, 12),
        clip(u"PRIVATE/M4ROOT/CLIP/C0014.MP4"_s, 1'288'490'188, 3, 14),
        clip(u"DCIM/100MSDCF/DSC00431.JPG"_s, 8'912'000, 3, 20),
        clip(u"DCIM/100MSDCF/DSC00432.JPG"_s, 9'104'000, 3, 21),
        clip(u"DCIM/100MSDCF/DSC00433.ARW"_s, 24'600'000, 3, 22),
        clip(u"DCIM/100MSDCF/A001C003.BRAW"_s, 402'000'000, 3, 23),
    };
    inventory.offloaded = {clip(u"DCIM/100MSDCF/DSC00401.JPG"_s, 8'700'000, 1, 9),
                           clip(u"DCIM/100MSDCF/DSC00402.JPG"_s, 8'650'000, 1, 10),
                           clip(u"PRIVATE/M4ROOT/CLIP/C0010.MP4"_s, 512'000'000, 1, 11)};
    inventory.missing = {clip(u"PRIVATE/M4ROOT/CLIP/C0011.MP4"_s, 498'000'000, 1, 12)};
    // Durations are keyed by relative path, so each key must match its clip exactly. C0013 at 2.2
    // is the short clip.
    openCard(inventory, {{u"PRIVATE/M4ROOT/CLIP/C0012.MP4"_s, 65.4},
                         {u"PRIVATE/M4ROOT/CLIP/C0013.MP4"_s, 2.2},
                         {u"PRIVATE/M4ROOT/CLIP/C0014.MP4"_s, 3725},
                         {u"PRIVATE/M4ROOT/CLIP/C0010.MP4"_s, 48},
                         {u"PRIVATE/M4ROOT/CLIP/C0011.MP4"_s, 31}});
    // Only the offloaded clips get a ledger entry; the missing one gets none here.
    for (const Clip &offloaded : inventory.offloaded) {
        LedgerEntry entry;
        // The key is built with the same volume id that the entry's card is known by in these
        // tests.
        entry.sourceKey = offloaded.ledgerKey(u"1234-ABCD"_s);
        entry.cardName = u"EOS_DIGITAL"_s;
        entry.sourceRelativePath = offloaded.relativePath;
        // Only the file name is kept: DCIM/100MSDCF/DSC00401.JPG ends in DSC00401.JPG, with no
        // card folders below the project folder.
        entry.destinationPath = u"/srv/Footage/2024-05-01/Coastline/"_s + offloaded.relativePath.section(u'/', -1);
        entry.size = offloaded.size;
        // A filler of 64 characters, the length of a SHA-256 digest in hex; no file is hashed.
        entry.sha256 = QString(64, u'a');
        entry.offloadedAt = QDateTime::currentDateTimeUtc();
        host.appLedger.add(entry, false);
    }
    QCoreApplication::processEvents();
}
