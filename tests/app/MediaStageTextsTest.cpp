/*
 * Tests the rules that turn counts, plans and clips into the texts and lists of the media stage:
 * pills, field states, row texts, reasons for an empty list, selection, preview queue, tile
 * folding and offloaded order. Each takes plain values and gives a result at once, so no host,
 * event loop or disk is needed. Many tests run a table of cases through one make() function, and
 * the order of precedence between reasons shows in the rows where several apply together.
 * ClipSelection is the exception that keeps state: its test is one sequence in which each step
 * starts from the result of the last.
 */
#include "app/media/ClipPreviewQueue.h"
#include "app/media/ClipSelection.h"
#include "app/media/ClipTileFolding.h"
#include "app/media/MediaPills.h"
#include "app/media/MediaStageTexts.h"
#include "app/offload/NothingToCopy.h"
#include "app/offload/OffloadFieldsState.h"
#include "app/media/OffloadedClips.h"
#include "stores/Camera.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A clip without a creation date is a case of its own in the ordering test, so no date is filled
// in by default.
Clip clipAt(const QString &path, qint64 size = 100, std::optional<QDateTime> created = std::nullopt)
{
    Clip clip;
    clip.url = u"/media/u/CARD/" + path;
    clip.relativePath = path;
    clip.size = size;
    clip.creationDate = created;
    return clip;
}

// The source path is on the card; folder and name say where the copy goes. An empty folder stands
// for the destination itself.
PlannedFile planned(const QString &source, const QString &folder, const QString &name)
{
    PlannedFile file;
    file.clip = clipAt(source);
    file.folder = folder;
    file.fileName = name;
    return file;
}

QStringList texts(const QList<MediaPills::Pill> &pills)
{
    QStringList result;
    for (const MediaPills::Pill &pill : pills)
        result.append(pill.text);
    return result;
}

} // namespace

TEST(MediaPills, NewVideosAndPhotosInCategoryOrderWithoutPlural)
{
    MediaPills::Counts counts;
    // Photo is given first, yet the video pill comes first: the order is that of the categories
    // and not of the input.
    counts.categoryCounts = {{MediaCategory::photo, 12}, {MediaCategory::video, 1}};
    EXPECT_EQ(texts(MediaPills::make(counts)), (QStringList{u"1 video"_s, u"12 photo"_s}));
}

TEST(MediaPills, WhatIsNotCopiedAndWhy)
{
    struct Case
    {
        // Printed when a row fails, as the counts alone would not tell which row it was.
        const char *name;
        MediaPills::Counts counts;
        QStringList expected;
    };
    MediaPills::Counts everything;
    everything.nothingNew = true;
    everything.alreadyOffloaded = 7;
    everything.missingCopies = 2;
    everything.skippedShortClips = 1;
    everything.shortThreshold = 3;
    everything.outsideDates = 2;
    everything.dateMode = DateFilter::Mode::last7Days;
    // Copied after all the counts are set, so each variant differs from the full case just in the
    // fields changed below it.
    MediaPills::Counts running = everything;
    // While not ready, the pills for short clips and dates go, since those are choices that can't
    // be changed then. The facts about earlier copies stay.
    running.ready = false;
    MediaPills::Counts custom = everything;
    custom.dateMode = DateFilter::Mode::custom;
    // Four clips check the plural, where the full case has a single one.
    custom.skippedShortClips = 4;
    const Case cases[] = {
        {"ready", everything,
         {u"Nothing new"_s, u"7 already offloaded"_s, u"2 missing at destination"_s, u"1 short clip skipped"_s,
          u"2 outside last 7 days"_s}},
        {"running hides the choices", running,
         {u"Nothing new"_s, u"7 already offloaded"_s, u"2 missing at destination"_s}},
        {"custom range", custom,
         {u"Nothing new"_s, u"7 already offloaded"_s, u"2 missing at destination"_s, u"4 short clips skipped"_s,
          u"2 outside the dates"_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(MediaPills::make(c.counts)), c.expected) << c.name;

    // The positions used below follow the full case: 0 nothing new, 1 already offloaded, 2
    // missing, 3 short clips, 4 outside the dates.
    const QList<MediaPills::Pill> pills = MediaPills::make(everything);
    EXPECT_EQ(pills.at(2).opens, ListScope::offloaded);
    EXPECT_EQ(pills.at(2).tint, MediaPills::Tint::orange);
    EXPECT_EQ(pills.at(3).opens, ListScope::skipped);
    // The 3 seconds come from shortThreshold, so the text follows the setting.
    EXPECT_EQ(pills.at(3).toolTip,
              u"Videos shorter than 3 seconds stay on the card with their sidecars. Change this in Settings ▸ General."_s);
    // There is no list of files outside the dates, so this pill opens nothing.
    EXPECT_FALSE(pills.at(4).opens);
    EXPECT_TRUE(MediaPills::showsReoffloadMenu({.offloadedInView = 3}));
    // Offloaded files alone are not enough for the menu; the stage must be ready too.
    EXPECT_FALSE(MediaPills::showsReoffloadMenu({.ready = false, .offloadedInView = 3}));
}

TEST(OffloadFieldsState, EnableAndPromptMatrix)
{
    struct Case
    {
        bool ready, hasNew, quickDump, needsProject;
        // The expected enabled state of the four fields, in the order in which OffloadFieldsState
        // holds them.
        bool project, camera, quick, dates;
        const char *prompt;
    };
    // Quick dump disables the project field and no other. A template without the project changes
    // the prompt but leaves the field usable. Without new files project and camera are off, while
    // quick dump and dates stay on, as a change of dates may bring files back. When not ready all
    // four are off, and the prompt still follows quick dump.
    const Case cases[] = {
        {true, true, false, true, true, true, true, true, "e.g. Coastline"},
        {true, true, true, true, false, true, true, true, "Not needed for a quick dump"},
        {true, true, false, false, true, true, true, true, "Optional, not in the template"},
        {true, false, false, true, false, false, true, true, "e.g. Coastline"},
        {false, true, false, true, false, false, false, false, "e.g. Coastline"},
        {false, false, true, true, false, false, false, false, "Not needed for a quick dump"},
    };
    for (const Case &c : cases) {
        const OffloadFieldsState state = OffloadFieldsState::make(c.ready, c.hasNew, c.quickDump, c.needsProject);
        EXPECT_EQ(state, (OffloadFieldsState{c.project, c.camera, c.quick, c.dates, QString::fromUtf8(c.prompt)}))
            << c.ready << c.hasNew << c.quickDump << c.needsProject;
    }
}

TEST(MediaStageTexts, ListTitlesAndFolderSummary)
{
    // Both counts are passed each time and the scope picks the one to show: 12 offloaded, 3
    // skipped, and none for the list to copy.
    EXPECT_EQ(MediaStageTexts::title(ListScope::toCopy, 12, 3), u"Name Preview"_s);
    EXPECT_EQ(MediaStageTexts::title(ListScope::offloaded, 12, 3), u"Already Offloaded (12)"_s);
    EXPECT_EQ(MediaStageTexts::title(ListScope::skipped, 12, 3), u"Short Clips Skipped (3)"_s);

    // Four outcomes: a single empty folder gets a general name, a single shared folder is shown
    // with a slash at its end, differing folders are counted, and an empty plan counts as 0
    // folders.
    EXPECT_EQ(MediaStageTexts::folderSummary({planned(u"A.JPG"_s, {}, u"a.jpg"_s)}), u"Destination folder"_s);
    EXPECT_EQ(MediaStageTexts::folderSummary({planned(u"A.JPG"_s, u"2024-05-01/Coastline"_s, u"a.jpg"_s),
                                              planned(u"B.JPG"_s, u"2024-05-01/Coastline"_s, u"b.jpg"_s)}),
              u"2024-05-01/Coastline/"_s);
    EXPECT_EQ(MediaStageTexts::folderSummary({planned(u"A.JPG"_s, u"x"_s, u"a.jpg"_s),
                                              planned(u"B.JPG"_s, u"y"_s, u"b.jpg"_s)}),
              u"2 folders"_s);
    EXPECT_EQ(MediaStageTexts::folderSummary({}), u"0 folders"_s);
}

TEST(MediaStageTexts, CategoriesAndFilter)
{
    const QList<PlannedFile> plan{planned(u"A.WAV"_s, {}, u"a.wav"_s), planned(u"B.JPG"_s, {}, u"b.jpg"_s),
                                  planned(u"C.JPG"_s, {}, u"c.jpg"_s)};
    // The plan starts with the audio file, but photo comes first in the result, and the two photos
    // give one entry.
    EXPECT_EQ(MediaStageTexts::presentCategories(plan),
              (QList<MediaCategory>{MediaCategory::photo, MediaCategory::audio}));
    // A name without an extension and one with an unlisted extension both fall under other, which
    // appears once.
    EXPECT_EQ(MediaStageTexts::presentCategories({planned(u"A.MOV"_s, {}, u"a"_s), planned(u"noext"_s, {}, u"b"_s),
                                                  planned(u"x.bin"_s, {}, u"c"_s)}),
              (QList<MediaCategory>{MediaCategory::video, MediaCategory::other}));
    EXPECT_EQ(MediaStageTexts::filtered(plan, MediaCategory::photo).size(), 2);
    EXPECT_EQ(MediaStageTexts::filtered(plan, MediaCategory::video), plan); // absent category: everything
    EXPECT_EQ(MediaStageTexts::filtered(plan, std::nullopt), plan);
}

TEST(MediaStageTexts, PlannedRowAccessibility)
{
    MediaStageTexts::PlannedRow row;
    row.item = planned(u"DCIM/A001C003.MOV"_s, u"Wedding/MOV"_s, u"Wedding_0003.mov"_s);
    // The fraction is dropped: 65.4 seconds read as 1:05.
    row.duration = 65.4;
    row.isActive = true;
    EXPECT_EQ(MediaStageTexts::plannedRowAccessibility(row),
              u"Video, A001C003.MOV will be saved as Wedding/MOV/Wedding_0003.mov, 1:05 long, copying now"_s);
    // isActive is still set, yet the text ends with copied and verified: the finished state wins
    // over copying now.
    row.isVerified = true;
    row.isIncludedShort = true;
    row.isReoffload = true;
    // 3725 = 3600 + 120 + 5, so from one hour on the text gets a third part and the minutes two
    // digits, 1:02:05.
    row.duration = 3725;
    EXPECT_EQ(MediaStageTexts::plannedRowAccessibility(row),
              u"Video, A001C003.MOV will be saved as Wedding/MOV/Wedding_0003.mov, 1:02:05 long, short clip included "
              u"anyway, re-offload: a new copy, copied and verified"_s);

    // No duration is set and the folder is empty, so the sentence leaves out the length and the
    // name stands without a slash before it.
    MediaStageTexts::PlannedRow sidecar;
    sidecar.item = planned(u"C0012.XML"_s, {}, u"C0012.xml"_s);
    sidecar.item.sidecarOf = u"C0012.MP4"_s;
    EXPECT_EQ(MediaStageTexts::plannedRowAccessibility(sidecar),
              u"Other, C0012.XML will be saved as C0012.xml, alongside C0012.MP4"_s);
    // Just below a minute, to show that seconds are cut and not rounded: 59.9 gives 0:59 and not
    // 1:00.
    sidecar.duration = 59.9;
    EXPECT_EQ(MediaStageTexts::plannedRowCaption(sidecar), u"C0012.XML · 100 bytes · 0:59"_s);
}

TEST(NothingToCopy, ReasonsTextsAndFixes)
{
    using Fix = NothingToCopy::Fix;
    struct Case
    {
        // Filled by position: missing copies, short clips, files outside the dates, the short
        // limit in seconds, whether the card has new files, and whether fixes may be offered.
        NothingToCopy::Input in;
        const char *title;
        const char *text;
        QList<Fix> fixes;
    };
    // Missing copies come before short clips, and short clips before dates. With 2 short and 3
    // outside the dates the title speaks of short clips and the date fix is not offered, but
    // missing copies with a short clip offer both of their fixes. The last row has the same counts
    // as an earlier one and loses its fixes through the last flag alone.
    const Case cases[] = {
        {{0, 0, 2, 5, true, true}, "Nothing in These Dates", "The 2 new files are all from other days.",
         {Fix::showAnyDate}},
        {{0, 0, 1, 5, true, true}, "Nothing in These Dates", "The only new file is from another day.",
         {Fix::showAnyDate}},
        {{0, 3, 0, 5, true, true}, "Only Short Clips", "The 3 new videos are all shorter than 5 seconds.",
         {Fix::includeAllShort}},
        {{0, 1, 0, 1, true, true}, "Only Short Clips", "The only new video is shorter than 1 second.",
         {Fix::includeAllShort}},
        {{1, 1, 0, 5, true, true}, "Copies Missing",
         "1 file was offloaded before, but its copy is no longer at the destination.",
         {Fix::reoffloadMissing, Fix::includeAllShort}},
        {{4, 0, 0, 5, false, true}, "Copies Missing",
         "4 files were offloaded before, but their copies are no longer at the destination.", {Fix::reoffloadMissing}},
        {{0, 2, 3, 5, true, true}, "Only Short Clips", "The 2 new videos are all shorter than 5 seconds.",
         {Fix::includeAllShort}},
        {{0, 0, 0, 5, false, true}, "All Caught Up", "Everything on this card has already been offloaded.", {}},
        {{0, 0, 0, 5, true, true}, "All Caught Up", "The new files on this card are types you turned off in Settings.",
         {}},
        {{1, 1, 0, 5, true, false}, "Copies Missing",
         "1 file was offloaded before, but its copy is no longer at the destination.", {}},
    };
    for (const Case &c : cases) {
        const NothingToCopy result = NothingToCopy::make(c.in);
        EXPECT_EQ(result.title, QString::fromUtf8(c.title));
        EXPECT_EQ(result.text, QString::fromUtf8(c.text));
        EXPECT_EQ(result.fixes, c.fixes) << c.title;
    }
    EXPECT_EQ(NothingToCopy::fixTitle(Fix::showAnyDate), u"Show Any Date"_s);
}

// Copies found wanting by the last check before an erase were there: the pane says what was found of them (other
// bytes, none that could be read, or that they were on the card itself), and only copies that are gone are said to
// be no longer at the destination.
TEST(NothingToCopy, SaysWhatWasFoundOfTheMissingCopies)
{
    const struct
    {
        // All files whose copy is wanting. The counts beside it explain some of them, and what is
        // left over is gone from the destination: with 5 missing and 1 + 2 + 1 explained, 1 is
        // gone.
        qint64 missing;
        LedgerEntry::WantingCounts wanting; // not said, different, unreadable, on the card
        const char *text;
    } cases[] = {
        {2, {0, 0, 0, 0}, "2 files were offloaded before, but their copies are no longer at the destination."},
        {1, {0, 1, 0, 0}, "1 file was offloaded before, but its copy at the destination doesn’t match it."},
        {2, {0, 2, 0, 0}, "2 files were offloaded before, but their copies at the destination don’t match them."},
        {1, {0, 0, 1, 0}, "1 file was offloaded before, but its copy at the destination couldn’t be read."},
        {1, {1, 0, 0, 0},
         "1 file was offloaded before, but its copy at the destination failed the last check before formatting."},
        {2, {0, 1, 0, 0},
         "2 files were offloaded before, but of their copies 1 doesn’t match its file and 1 is no longer at the "
         "destination."},
        {2, {0, 0, 0, 2}, "2 files were offloaded before, but their copies were on the card itself."},
        {3, {0, 1, 0, 1},
         "3 files were offloaded before, but of their copies 1 doesn’t match its file, 1 was on the card itself and 1 "
         "is no longer at the destination."},
        {5, {1, 2, 1, 0},
         "5 files were offloaded before, but of their copies 2 don’t match their files, 1 couldn’t be read, 1 failed "
         "the last check before formatting and 1 is no longer at the destination."},
    };
    // One shared reason gives a plain sentence about all the copies; mixed reasons are counted one
    // by one after "of their copies". The copies that are gone come last, and those with no stated
    // finding follow the different and unreadable ones, although their count is first in the
    // struct.
    for (const auto &c : cases) {
        // The other inputs keep their defaults, so the text can depend on these two values alone.
        NothingToCopy::Input in;
        in.missingCopies = c.missing;
        in.foundWanting = c.wanting;
        const NothingToCopy result = NothingToCopy::make(in);
        EXPECT_EQ(result.title, u"Copies Missing"_s);
        EXPECT_EQ(result.text, QString::fromUtf8(c.text));
    }
}

TEST(MediaStageTexts, OffloadedAndSkippedTexts)
{
    EXPECT_EQ(MediaStageTexts::offloadedTrailing(0), u"All copies present"_s);
    EXPECT_EQ(MediaStageTexts::offloadedTrailing(2), u"2 missing"_s);
    LedgerEntry entry;
    entry.destinationPath = u"/home/al/Footage/A.MOV"_s;
    // The home folder is shortened to a tilde.
    EXPECT_EQ(MediaStageTexts::offloadedDetail(entry, u"/home/al"_s), u"Copy: ~/Footage/A.MOV"_s);
    // "/home/a" is the start of "/home/al" as text but not a parent folder of the file, so the
    // path must stay whole.
    EXPECT_EQ(MediaStageTexts::offloadedDetail(entry, u"/home/a"_s), u"Copy: /home/al/Footage/A.MOV"_s);
    EXPECT_EQ(MediaStageTexts::offloadedDetail(std::nullopt, u"/home/al"_s), QString());
    // The two flags are a missing copy and a mark for re-offload; each adds its own phrase.
    EXPECT_EQ(MediaStageTexts::offloadedAccessibility(u"A.MOV"_s, true, true),
              u"A.MOV, copy missing at the destination, will be re-offloaded"_s);
    EXPECT_EQ(MediaStageTexts::offloadedAccessibility(u"A.MOV"_s, false, false), u"A.MOV, offloaded"_s);

    // 3.4 seconds are cut to 0:03, and sizes count in thousands, so 2000 bytes are 2 KB.
    EXPECT_EQ(MediaStageTexts::skippedDetail(3.4, 2000, 2), u"0:03 · 2 KB · 2 sidecars"_s);
    // Without a known duration the word Short takes the place of the time. The row below has no
    // sidecars and leaves that part out.
    EXPECT_EQ(MediaStageTexts::skippedDetail(std::nullopt, 999, 1), u"Short · 999 bytes · 1 sidecar"_s);
    EXPECT_EQ(MediaStageTexts::skippedDetail(1, 999, 0), u"0:01 · 999 bytes"_s);
    EXPECT_EQ(MediaStageTexts::skippedAccessibility(u"C.MP4"_s, 3.4), u"C.MP4, short clip, 0:03 long, skipped"_s);
    EXPECT_EQ(MediaStageTexts::skippedAccessibility(u"C.MP4"_s, std::nullopt), u"C.MP4, short clip, skipped"_s);
}

TEST(MediaStageTexts, ReoffloadAndCameraLabels)
{
    EXPECT_EQ(MediaStageTexts::reoffloadLabel(0), u"Re-offload…"_s);
    EXPECT_EQ(MediaStageTexts::reoffloadLabel(2), u"Re-offloading 2"_s);
    EXPECT_EQ(MediaStageTexts::reoffloadAccessibility(0), u"Re-offload"_s);
    EXPECT_EQ(MediaStageTexts::reoffloadAccessibility(1), u"Re-offloading 1 files"_s);
    // A count of zero is left out of the title instead of being shown in brackets.
    EXPECT_EQ(MediaStageTexts::reoffloadMissingTitle(0), u"Re-offload Missing Copies"_s);
    EXPECT_EQ(MediaStageTexts::reoffloadMissingTitle(3), u"Re-offload Missing Copies (3)"_s);

    // Blanks and a tab around the name, which the label has to trim. The next camera consists of
    // blanks alone and is shown as untitled.
    const Camera a{QUuid::createUuid(), u"  FX3 \t"_s, u"A"_s};
    const Camera blank{QUuid::createUuid(), u"   "_s, u"B"_s};
    // The last argument says whether a camera is needed. It decides between asking for one and
    // calling it optional.
    EXPECT_EQ(MediaStageTexts::cameraLabel({}, std::nullopt, true), u"Add a camera…"_s);
    EXPECT_EQ(MediaStageTexts::cameraLabel({a}, std::nullopt, true), u"Choose a camera…"_s);
    // An ID that belongs to no camera in the list is treated like no choice.
    EXPECT_EQ(MediaStageTexts::cameraLabel({a}, QUuid::createUuid(), false), u"None (optional)"_s);
    EXPECT_EQ(MediaStageTexts::cameraLabel({a, blank}, a.id, false), u"FX3"_s);
    EXPECT_EQ(MediaStageTexts::cameraLabel({a, blank}, blank.id, false), u"Untitled Camera"_s);
    EXPECT_EQ(MediaStageTexts::cameraAccessibility({a}, a.id), u"Camera, FX3"_s);
    EXPECT_EQ(MediaStageTexts::cameraAccessibility({a}, std::nullopt), u"Camera, none chosen"_s);
}

TEST(MediaStageTexts, GroupProgressOfATile)
{
    const QList<Clip> group{clipAt(u"M.MP4"_s, 900), clipAt(u"M.XML"_s, 100)};
    using Kind = MediaStageTexts::GroupProgress::Kind;
    // 450 of 900 + 100 bytes are done, which is 0.45 of the whole group and not half of the one
    // file.
    EXPECT_EQ(MediaStageTexts::groupProgress(group, {}, true, u"M.MP4"_s, 450),
              (MediaStageTexts::GroupProgress{Kind::copying, 0.45}));
    // A verified file counts with its full size: (900 + 50) / 1000 = 0.95.
    EXPECT_EQ(MediaStageTexts::groupProgress(group, {u"M.MP4"_s}, true, u"M.XML"_s, 50),
              (MediaStageTexts::GroupProgress{Kind::copying, 0.95}));
    // Once every file of the group is verified, the tile is verified even though M.XML is still
    // named as the current file.
    EXPECT_EQ(MediaStageTexts::groupProgress(group, {u"M.MP4"_s, u"M.XML"_s}, true, u"M.XML"_s, 100).kind, Kind::verified);
    // One file is done but the current one belongs to another tile, so this tile waits.
    EXPECT_EQ(MediaStageTexts::groupProgress(group, {u"M.XML"_s}, true, u"OTHER"_s, 10).kind, Kind::pending);
    // With the flag off, a current file from the group does not make the tile copying.
    EXPECT_EQ(MediaStageTexts::groupProgress(group, {}, false, u"M.MP4"_s, 10).kind, Kind::pending);
    const QList<Clip> empty{clipAt(u"E.MP4"_s, 0)};
    // The group has a total size of zero, so the fraction must be 0 and not the result of a
    // division by zero.
    EXPECT_EQ(MediaStageTexts::groupProgress(empty, {}, true, u"E.MP4"_s, 0),
              (MediaStageTexts::GroupProgress{Kind::copying, 0}));
    // Sizes beyond 32 bits add up.
    const QList<Clip> large{clipAt(u"L.MP4"_s, 6'000'000'000), clipAt(u"L.XML"_s, 6'000'000'000)};
    // (6 + 3) / 12 thousand million bytes = 0.75.
    EXPECT_DOUBLE_EQ(MediaStageTexts::groupProgress(large, {u"L.MP4"_s}, true, u"L.XML"_s, 3'000'000'000).fraction, 0.75);
}

TEST(ClipSelection, ClicksMovesAndPruning)
{
    const QStringList order{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    using M = ClipSelection::Modifier;
    // Compared below as selected items, anchor and focus, in that order. The anchor is where a
    // shift range starts, and the focus is where the last step ended.
    ClipSelection s;
    s.click(u"D"_s, M::shift, order); // no anchor: a plain click
    EXPECT_EQ(s, (ClipSelection{{u"D"_s}, u"D"_s, u"D"_s}));
    s.click(u"B"_s, M::none, order);
    // The range runs from the anchor B to D. The anchor stays, and just the focus moves to the
    // clicked item.
    s.click(u"D"_s, M::shift, order);
    EXPECT_EQ(s, (ClipSelection{{u"B"_s, u"C"_s, u"D"_s}, u"B"_s, u"D"_s}));
    // A second shift click builds the range anew from the same anchor, now upwards, so C and D
    // drop out.
    s.click(u"A"_s, M::shift, order);
    EXPECT_EQ(s, (ClipSelection{{u"A"_s, u"B"_s}, u"B"_s, u"A"_s}));
    s.click(u"A"_s, M::command, order); // the focus leaves: the last remaining selected item
    EXPECT_EQ(s, (ClipSelection{{u"B"_s}, u"B"_s, u"B"_s}));
    // Toggling the last selected item off also clears the anchor and focus, so nothing points at
    // an item that isn't selected.
    s.click(u"B"_s, M::command, order);
    EXPECT_EQ(s, (ClipSelection{{}, std::nullopt, std::nullopt}));

    s = {};
    // Without a focus a step back starts from the end of the list, hence D.
    s.move(-1, order);
    EXPECT_EQ(s.focus, u"D"_s);
    // D is the last item, so the move stops there and does not wrap to A.
    s.move(1, order);
    EXPECT_EQ(s, (ClipSelection{{u"D"_s}, u"D"_s, u"D"_s}));
    // From position 3 four steps back would be -1, which is held at 0.
    s.move(-4, order);
    EXPECT_EQ(s.focus, u"A"_s);

    s = {{u"A"_s, u"C"_s}, u"C"_s, u"C"_s};
    // C has left the list. The focus passes to A, which is still selected, but the anchor is
    // cleared and not moved along.
    s.prune({u"A"_s, u"B"_s});
    EXPECT_EQ(s, (ClipSelection{{u"A"_s}, std::nullopt, u"A"_s}));
}

TEST(ClipPreviewQueue, Outcomes)
{
    const QStringList order{u"A"_s, u"B"_s, u"C"_s};
    // Makes a test that accepts the given IDs. The list is captured by copy because the returned
    // lambda outlives the parameter.
    auto only = [](QStringList ok) { return [ok](const QString &id) { return ok.contains(id); }; };
    using K = ClipPreviewQueue::Kind;
    // A single selected file that can't be previewed gives a note on that file, although A and C
    // could be shown. The preview does not jump to a neighbour unasked.
    EXPECT_EQ(ClipPreviewQueue::make(order, {u"B"_s}, u"B"_s, only({u"A"_s, u"C"_s})),
              (ClipPreviewQueue{K::noPreview, {}, 0, u"B"_s}));
    // With several files selected the queue is made of the selection alone. B drops out, so the
    // focus is not in the queue and it starts at 0.
    EXPECT_EQ(ClipPreviewQueue::make(order, {u"B"_s, u"C"_s}, u"B"_s, only({u"C"_s})),
              (ClipPreviewQueue{K::show, {u"C"_s}, 0, {}}));
    EXPECT_EQ(ClipPreviewQueue::make({}, {}, std::nullopt, only({})).kind, K::nothing);
    // Without a selection the whole list is filtered, and the queue starts at its first file.
    EXPECT_EQ(ClipPreviewQueue::make(order, {}, std::nullopt, only({u"A"_s})),
              (ClipPreviewQueue{K::show, {u"A"_s}, 0, {}}));
    // Nothing can be shown, so the note falls on the first file of the list.
    EXPECT_EQ(ClipPreviewQueue::make(order, {}, std::nullopt, only({})), (ClipPreviewQueue{K::noPreview, {}, 0, u"A"_s}));
    // One selected file opens the whole list, so that one can page on from it; C has position 2.
    EXPECT_EQ(ClipPreviewQueue::make(order, {u"C"_s}, u"C"_s, only(order)),
              (ClipPreviewQueue{K::show, order, 2, {}}));
}

TEST(ClipTileFolding, CompanionsJoinTheirClipWhenItIsShown)
{
    // The map leads from a companion to its clip. A.XML goes under A.MOV, but C.MOV is not in the
    // list, so C.XML keeps a tile of its own and does not vanish.
    const QList<ClipTileFolding::Tile> tiles = ClipTileFolding::fold(
        {u"A.MOV"_s, u"A.XML"_s, u"B.MOV"_s, u"C.XML"_s}, {{u"A.XML"_s, u"A.MOV"_s}, {u"C.XML"_s, u"C.MOV"_s}});
    EXPECT_EQ(tiles, (QList<ClipTileFolding::Tile>{{u"A.MOV"_s, {u"A.XML"_s}}, {u"B.MOV"_s, {}}, {u"C.XML"_s, {}}}));
}

TEST(OffloadedClips, MissingFirstEachInCaptureOrderOnlyIncludedCategories)
{
    // Lies after every date used below, and the clip without a date comes out last.
    const QDateTime now(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc());
    auto at = [](int day) { return QDateTime(QDate(2024, 5, day), QTime(9, 0), QTimeZone::utc()); };
    CardInventory inventory;
    // Deliberately out of order, with the undated U.MP4 in the middle, so that the result can't
    // come from the input order.
    inventory.offloaded = {clipAt(u"P3.JPG"_s, 1, at(3)), clipAt(u"V1.MP4"_s, 1, at(1)), clipAt(u"U.MP4"_s, 1),
                           clipAt(u"P2.JPG"_s, 1, at(2))};
    inventory.missing = {clipAt(u"M5.MP4"_s, 1, at(5)), clipAt(u"M4.JPG"_s, 1, at(4))};
    auto ids = [](const QList<Clip> &clips) {
        QStringList result;
        for (const Clip &clip : clips)
            result.append(clip.relativePath);
        return result;
    };
    const QSet<MediaCategory> all{MediaCategory::video, MediaCategory::photo, MediaCategory::audio, MediaCategory::other};
    // Missing files come first although days 4 and 5 are the latest; within each part the days
    // rise: 4, 5, then 1, 2, 3 and the undated clip.
    EXPECT_EQ(ids(OffloadedClips::shown(inventory, all, now)),
              (QStringList{u"M4.JPG"_s, u"M5.MP4"_s, u"V1.MP4"_s, u"P2.JPG"_s, u"P3.JPG"_s, u"U.MP4"_s}));
    // The category filter applies to both parts and leaves their order as it was.
    EXPECT_EQ(ids(OffloadedClips::shown(inventory, {MediaCategory::video}, now)),
              (QStringList{u"M5.MP4"_s, u"V1.MP4"_s, u"U.MP4"_s}));
}
