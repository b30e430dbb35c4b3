/*
 * Runs one offload per table case and compares three views of it: the names the media stage plans,
 * the destination paths the ledger records, and the files found on disk. Settings are made first,
 * then an optional earlier card is offloaded and its session finished, then the card under test is
 * mounted and previewed before its copy starts. The plan is read out before the offload, so the
 * later checks compare against what was shown at that time. Files already at the destination must
 * come through with their bytes unchanged.
 */
#include "app/AppModelMediaHost.h"
#include "app/media/MediaStageModel.h"
#include "app/ModelFixture.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The names shown before the copy are the names the copies get, also when the destination already holds files: the
// model is run in the application's order (scan, the media stage's preview, the copy, the ledger's record) on a real
// card folder and a real destination folder.
namespace {

struct PreviewCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char *name;
    QString fileTemplate;
    bool earlierRun;     // two photos of another card were offloaded into the same project before
    QStringList foreign; // files of someone else already at the destination, relative to it
    QStringList names;   // what the preview shows and the copies are called, in capture order
};

class PreviewNames : public testing::TestWithParam<PreviewCase>
{
};

// Gives each photo a modification time one minute after the one before, so capture order is the
// order of the list. The name is appended to the bytes: names of 12 characters all give files of
// 1012 bytes that still differ in content.
void writePhotos(CardFolder &card, const QStringList &names)
{
    QDateTime taken(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
    for (const QString &name : names) {
        const QString path = card.write(u"DCIM/100CANON/"_s + name, QByteArray(1000, 'p') + name.toUtf8());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(taken, QFileDevice::FileModificationTime));
        taken = taken.addSecs(60);
    }
}

// Returns false when the blocker never clears or the run does not finish within the copy limit, so
// callers must assert the result.
bool offload(ModelRig &rig)
{
    if (!waitUntil([&] { return !rig.model->offloadController().offloadBlocker(); }))
        return false;
    rig.model->offloadController().startOffload();
    return waitUntil(
        [&] {
            return rig.model->cardController().session()
                && rig.model->cardController().session()->phase() == OffloadSession::Phase::finished;
        },
        HangLimit::copyMsecs);
}

QString under(const QTemporaryDir &folder, const QString &path)
{
    return QDir(folder.path()).relativeFilePath(path);
}

} // namespace

TEST_P(PreviewNames, AreTheNamesTheCopiesGet)
{
    const PreviewCase &c = GetParam();
    CardFolder earlier;
    CardFolder card;
    ORVEL_REQUIRE_CARD_FOLDERS(card);
    writePhotos(earlier, {u"IMG_0101.JPG"_s, u"IMG_0102.JPG"_s});
    writePhotos(card, {u"IMG_0001.JPG"_s, u"IMG_0002.JPG"_s});
    QTemporaryDir destination;
    for (const QString &file : c.foreign) {
        ASSERT_TRUE(QDir(destination.path()).mkpath(QFileInfo(file).path()));
        QFile other(destination.filePath(file));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
    }
    ModelRig rig;
    rig.model->settings().setLastProject(u"Shoot"_s);
    rig.model->settings().setDestinationPath(destination.path());
    rig.model->settings().setEjectAfterOffload(false);
    rig.model->settings().setFolderTemplate(u"{project}"_s);
    rig.model->settings().setFileTemplate(c.fileTemplate);
    // The first card's two copies use up numbers 1 and 2 of the project, which is why this case
    // expects the second card to start at 0003.
    if (c.earlierRun) {
        rig.mounts->mount(earlier.root(), u"EARLIER"_s);
        ASSERT_TRUE(rig.waitForSession(earlier.root()));
        ASSERT_TRUE(offload(rig));
        ASSERT_EQ(rig.model->cardController().session()->summary()->copied, 2);
        rig.model->cardController().finishSession();
    }

    rig.mounts->mount(card.root(), u"CARD"_s);
    ASSERT_TRUE(rig.waitForSession(card.root()));
    AppModelMediaHost host(rig.mediaSources(), rig.defaults.get(), {}, {});
    MediaStageModel stage(host, rig.model->previewPlanner());
    // The plan is read right below without running the event loop, so it has to be complete when
    // this returns.
    stage.flush();
    QStringList previewed;
    QStringList previewedNames;
    for (const PlannedFile &file : stage.plan()) {
        previewed << file.relativePath();
        previewedNames << file.fileName;
    }
    EXPECT_EQ(previewedNames.join(u' ').toStdString(), c.names.join(u' ').toStdString());

    ASSERT_TRUE(offload(rig));
    ASSERT_EQ(rig.model->cardController().session()->summary()->copied, 2);
    QStringList recorded;
    // After an earlier run the ledger also holds the entries of the card EARLIER, which the
    // preview never listed.
    for (const LedgerEntry &entry : rig.model->ledger().entries())
        if (entry.cardName == u"CARD"_s)
            recorded << under(destination, entry.destinationPath);
    // Both lists are sorted because only the set of paths has to agree, not the order in which
    // copies were recorded.
    recorded.sort();
    QStringList shown = previewed;
    shown.sort();
    EXPECT_EQ(recorded.join(u' ').toStdString(), shown.join(u' ').toStdString())
        << "the copies went elsewhere than the preview said";
    for (const QString &path : std::as_const(previewed))
        EXPECT_TRUE(QFile::exists(destination.filePath(path))) << qPrintable(path);
    for (const QString &file : c.foreign) {
        QFile other(destination.filePath(file));
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        EXPECT_EQ(other.readAll(), "someone else's") << qPrintable(file);
    }
}

// In the last case IMG_0001.JPG would become Shoot/JPG/IMG_0001.jpg, which is taken, so it gets
// the suffix _2, while IMG_0002.JPG keeps its plain name.
INSTANTIATE_TEST_SUITE_P(
    Destinations, PreviewNames,
    testing::Values(PreviewCase{"Empty", u"{project}_{seq}"_s, false, {}, {u"Shoot_0001.jpg"_s, u"Shoot_0002.jpg"_s}},
                    PreviewCase{"EarlierRunsNumbersTaken", u"{project}_{seq}"_s, true, {},
                                {u"Shoot_0003.jpg"_s, u"Shoot_0004.jpg"_s}},
                    PreviewCase{"NameTakenBySomeoneElse", u"{original}"_s, false, {u"Shoot/JPG/IMG_0001.jpg"_s},
                                {u"IMG_0001_2.jpg"_s, u"IMG_0002.jpg"_s}}),
    [](const testing::TestParamInfo<PreviewCase> &info) { return info.param.name; });
