/*
 * Tests how one changed field of a preset is written back, and the texts and slider values that go
 * with presets. PresetWriteBack::write() takes the store, the current setup and a preset's id,
 * lets a function change the preset, saves it if something changed, and applies it to the setup if
 * that preset is in use, unedited and no offload is running. FakeSetup answers the two questions,
 * counts how often they are asked, and records what was applied. A save is recognised by the
 * presets file coming back after the test has deleted it. The later tables check pure functions
 * and need neither store nor setup.
 */
#include "stores/PresetStore.h"
#include "ui/settings/PresetWriteBack.h"
#include "ui/settings/ShortClipSlider.h"

#include <gtest/gtest.h>

#include <vector>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The current setup as the write-back sees it, with an offload running when the test says so.
struct FakeSetup : PresetSetup
{
    bool busy = false;
    bool edited = false;
    // Mutable because the questions are const. The counts let a test see which question was asked
    // and which was skipped, something the answers alone would not show.
    mutable int busyReads = 0;
    mutable int editedReads = 0;
    QList<OffloadPreset> applied;

    bool isBusy() const override
    {
        ++busyReads;
        return busy;
    }
    bool activePresetIsEdited() const override
    {
        ++editedReads;
        return edited;
    }
    void applyPreset(const OffloadPreset &preset) override { applied.append(preset); }
};

// Each call gets a fresh id, so two presets made here stay apart in the store even when their
// other fields are equal.
OffloadPreset wedding()
{
    OffloadPreset preset = PresetWriteBack::fallback(QUuid::createUuid());
    preset.name = QStringLiteral("Wedding");
    return preset;
}

} // namespace

// The first flags describe the situation; the last two are the expected results. saves means the
// file was written, and carriesOver means the preset was applied to the current setup.
struct WriteBackCase
{
    const char *name;
    bool active;
    bool edited;
    bool busy;
    bool sameValue;
    bool deleted;
    bool saves;
    bool carriesOver;
};

class PresetFieldWriteBack : public testing::TestWithParam<WriteBackCase>
{
};

TEST_P(PresetFieldWriteBack, StoresAndCarriesOverAsTheTableSays)
{
    const WriteBackCase &c = GetParam();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("presets.json"));
    PresetStore presets(file);
    // Kept as a copy, so its id and old template can still be used after the preset has been
    // removed from the store.
    const OffloadPreset stored = presets.add(wedding());
    // A second preset keeps the store from being empty in the row that deletes the first, so that
    // row covers a missing id among others.
    presets.add([] {
        OffloadPreset other = wedding();
        other.name = QStringLiteral("Other");
        return other;
    }());
    if (c.active)
        presets.markActive(stored.id);
    if (c.deleted)
        presets.remove({stored.id});
    QFile::remove(file); // a save writes it again

    FakeSetup setup;
    setup.edited = c.edited;
    setup.busy = c.busy;
    // For a same-value row the function writes back what is already there. Otherwise it sets a new
    // template, so there is a real change to save.
    const QString folderTemplate = c.sameValue ? stored.folderTemplate : QStringLiteral("{project}/{date}");
    PresetWriteBack::write(presets, setup, stored.id,
                           [&](OffloadPreset &preset) { preset.folderTemplate = folderTemplate; });

    EXPECT_EQ(QFile::exists(file), c.saves);
    if (!c.deleted) {
        EXPECT_EQ(presets.preset(stored.id)->folderTemplate, folderTemplate);
    } else {
        EXPECT_FALSE(presets.preset(stored.id));
    }
    // Stops on a wrong count, because first() below needs an entry.
    ASSERT_EQ(setup.applied.size(), c.carriesOver ? 1 : 0);
    if (c.carriesOver) {
        EXPECT_EQ(setup.applied.first().folderTemplate, folderTemplate);
    }
    // Neither question is asked of a preset that is not in use.
    if (!c.active || c.deleted) {
        EXPECT_EQ(setup.editedReads, 0);
        EXPECT_EQ(setup.busyReads, 0);
    }
    // An edited setup already rules out applying the preset, so the edit question has to come
    // first and the busy one is then never asked.
    if (c.active && c.edited && !c.deleted) {
        EXPECT_EQ(setup.busyReads, 0);
    }
}

// Saving and applying are decided separately: "inUseWhileBusy" saves without applying, and
// "sameValueStillReapplies" applies without saving. The row names become test names, so they have
// to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, PresetFieldWriteBack,
    testing::Values(WriteBackCase{"notInUse", false, false, false, false, false, true, false},
                    WriteBackCase{"inUseAndIdle", true, false, false, false, false, true, true},
                    WriteBackCase{"inUseWhileBusy", true, false, true, false, false, true, false},
                    WriteBackCase{"inUseButEdited", true, true, false, false, false, true, false},
                    WriteBackCase{"sameValueStillReapplies", true, false, false, true, false, false, true},
                    WriteBackCase{"sameValueNotInUse", false, false, false, true, false, false, false},
                    WriteBackCase{"deleted", true, false, false, false, true, false, false}),
    [](const testing::TestParamInfo<WriteBackCase> &info) { return std::string(info.param.name); });

// Here the store has never held a preset. The missing file shows that neither opening the store
// nor the refused write saves anything.
TEST(PresetFieldWriteBack, ADeletedPresetTakesNoWritesAndTheStoreIsNotTouched)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("presets.json"));
    PresetStore presets(file);
    FakeSetup setup;
    PresetWriteBack::write(presets, setup, QUuid::createUuid(), [](OffloadPreset &preset) { preset.name = QStringLiteral("x"); });
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(presets.presets().isEmpty());
}

// One number stands for two fields. With skipping off, the 3 seconds read as 0; writing 7 turns
// skipping on and stores 7; writing 0 turns it off and keeps the 7 for the next time.
TEST(PresetFieldWriteBack, TheShortClipValueTurnsSkippingOnAndOffAndKeepsTheThreshold)
{
    OffloadPreset preset = wedding();
    preset.skipShortClips = false;
    preset.shortClipSeconds = 3;
    EXPECT_EQ(PresetWriteBack::shortClipValue(preset), 0);
    PresetWriteBack::setShortClipValue(preset, 7);
    EXPECT_TRUE(preset.skipShortClips);
    EXPECT_EQ(preset.shortClipSeconds, 7);
    PresetWriteBack::setShortClipValue(preset, 0);
    EXPECT_FALSE(preset.skipShortClips);
    EXPECT_EQ(preset.shortClipSeconds, 7);
    EXPECT_EQ(PresetWriteBack::shortClipValue(preset), 0);
}

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

struct SummaryCase
{
    FileRules rules;
    const char *summary;
};

class RulesSummary : public testing::TestWithParam<SummaryCase>
{
};

// An empty extension list reads "none", while an empty ignore list reads as a count of 0. Only a
// count of exactly 1 drops the plural, as the second row shows.
TEST_P(RulesSummary, ListsTheExtensionsAndCountsTheIgnoreRules)
{
    EXPECT_EQ(PresetWriteBack::rulesSummary(GetParam().rules), QString::fromUtf8(GetParam().summary));
}

// The rules are filled in the order proxies, sidecars, ignore patterns, so "insv" in the first
// place ends up on the proxies line.
INSTANTIATE_TEST_SUITE_P(
    Table, RulesSummary,
    testing::Values(SummaryCase{FileRules::standard(), "Proxies .lrv .lrf\nSidecars .thm .xml .srt\n7 ignore rules"},
                    SummaryCase{FileRules{{}, {}, texts({"*.tmp"})}, "Proxies none\nSidecars none\n1 ignore rule"},
                    SummaryCase{FileRules{texts({"insv"}), {}, {}}, "Proxies .insv\nSidecars none\n0 ignore rules"}));

// The position is what the slider can show; the two texts come from the seconds themselves.
struct SliderCase
{
    qint64 seconds;
    int position;
    const char *readout;
    const char *accessibility;
};

class ShortClipSliderValues : public testing::TestWithParam<SliderCase>
{
};

// Position and text part ways above 30: 45 and 60 seconds both sit at position 30, but their texts
// still say 45 and 60.
TEST_P(ShortClipSliderValues, PositionReadoutAndAccessibleValue)
{
    EXPECT_EQ(ShortClipSlider::sliderPosition(GetParam().seconds), GetParam().position);
    EXPECT_EQ(ShortClipSlider::readout(GetParam().seconds), QString::fromUtf8(GetParam().readout));
    EXPECT_EQ(ShortClipSlider::accessibilityValue(GetParam().seconds), QString::fromUtf8(GetParam().accessibility));
}

// Covers both ends, the singular "1 second", and values beyond the slider's range.
INSTANTIATE_TEST_SUITE_P(Table, ShortClipSliderValues,
                         testing::Values(SliderCase{0, 0, "Off", "Off"}, SliderCase{1, 1, "1 s", "1 second"},
                                         SliderCase{12, 12, "12 s", "12 seconds"},
                                         SliderCase{30, 30, "30 s", "30 seconds"},
                                         SliderCase{45, 30, "45 s", "45 seconds"},
                                         SliderCase{60, 30, "60 s", "60 seconds"}));
