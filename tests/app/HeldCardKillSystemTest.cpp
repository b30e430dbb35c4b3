// An erase killed while it holds a real card (an exFAT card image mounted through UDisks2), then a start: no card is
// left read-only or unmounted without a word. The erase runs in a process of its own (orvel_model_erase_child) that is
// killed at each state the hold passes through: before its first unmount (waiting for a program that holds the card),
// while the card is held still read-only for its check, and, as a kill right after an unmount leaves it, unmounted.
// The start that follows gives the card back mounted writable, or, while another program still holds the read-only
// card, says so on its row and makes it writable once the user asks, after that program let go. Killed after the
// format is asked, the erase goes on in UDisks2 without Orvel: the start finds the card formatted under a new file
// system, mounts it and says so.
#include "app/AppMainWindowModel.h"
#include "app/ModelFixture.h"
#include "app/TestCardsMountSource.h"
#include "platform/MountTable.h"
#include "platform/UDisksClient.h"
#include "support/CardImage.h"
#include "support/HangLimit.h"
#include "support/SpawnedProgram.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString photo = QStringLiteral("DCIM/100CANON/IMG_0001.JPG");

// How the card's device is mounted now: none, or its mount point and whether it is read-only.
struct Mounted
{
    QString mountPoint;
    bool readOnly = false;
};

std::optional<Mounted> mountedNow(const QString &device)
{
    const QList<MountEntry> table = MountTable::read();
    for (auto entry = table.crbegin(); entry != table.crend(); ++entry)
        if (entry->source == device)
            return Mounted{entry->mountPoint, entry->mountOptions.split(u',').contains(QStringLiteral("ro"))};
    return std::nullopt;
}

// A file of the card kept open by this process, as another program keeps it: the card is busy while it is.
class OpenFile
{
public:
    explicit OpenFile(const QString &path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() { close(); }
    bool isOpen() const { return m_fd >= 0; }
    void close()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd = -1;
};

// A real card of `label` holding one photo; none, with the test failed, when it could not be made.
std::unique_ptr<CardImage> cardWithAPhoto(const QString &label)
{
    QString error;
    std::unique_ptr<CardImage> image = CardImage::createPartitioned(64, label, &error);
    if (!image)
        return ADD_FAILURE() << error.toStdString(), nullptr;
    image->write(photo, QByteArray(40000, 'p'));
    return image;
}

// Runs the erase child on the card until it says `until`, then kills it; false, with the test failed, when it never
// got there.
bool killErase(const CardImage &image, const QString &destination, const QString &data, const QString &until)
{
    SpawnedProgram child(QStringLiteral(ORVEL_MODEL_ERASE_CHILD), {image.mountPoint(), destination, data});
    if (!child.isRunning())
        return ADD_FAILURE() << "the erase child did not start", false;
    const QDeadlineTimer deadline(HangLimit::copyMsecs);
    QStringList said;
    for (;;) {
        const QString line = child.readLine(deadline);
        if (line.isEmpty()) {
            QByteArray errors;
            (void)child.finish(QDeadlineTimer(0), &errors);
            return ADD_FAILURE() << "the erase child never said " << until.toStdString() << "; it said:\n"
                                 << said.join(u'\n').toStdString() << "\n" << errors.toStdString(),
                   false;
        }
        said << line;
        if (line == QStringLiteral("step ") + until)
            return true; // the child is killed as it goes
    }
}

// A start of the application model on the same data folder, on the system's real mounts (the build's test cards
// only), having given back what the record left.
struct Start
{
    explicit Start(const QString &data)
    {
        defaults = std::make_unique<DefaultsStore>(data + QStringLiteral("/Orvel.conf"));
        AppModel::Parts parts = quietParts(data, defaults.get());
        parts.watcher = testCardsWatcher();
        model = std::make_unique<AppModel>(std::move(parts));
        spy = std::make_unique<QSignalSpy>(&model->heldCards(), &HeldCards::givenBack);
        model->setWindows(&windows);
    }
    bool givenBack(int answers = 1) { return waitUntil([&] { return spy->count() >= answers; }); }

    std::unique_ptr<DefaultsStore> defaults;
    FakeWindows windows;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<QSignalSpy> spy;
};

struct KillCase
{
    const char *name;
    const char *until;     // the child's step it is killed at
    bool busyDuringErase;  // a program holds a file of the card while the erase asks it to unmount
    bool unmountAfterKill; // the card is then left unmounted, as a kill right after an unmount leaves it
    bool busyAtStart;      // a program holds a file of the read-only card while the next start gives it back
};

void PrintTo(const KillCase &c, std::ostream *out)
{
    *out << c.name;
}

class HeldCardKilled : public ::testing::TestWithParam<KillCase>
{
};

} // namespace

TEST_P(HeldCardKilled, AStartGivesTheCardBackOrSaysOnItsRowWhyNot)
{
    ORVEL_REQUIRE_REAL_CARDS();
    const KillCase c = GetParam();
    const std::unique_ptr<CardImage> image = cardWithAPhoto(QStringLiteral("KILLHOLD"));
    ASSERT_TRUE(image);
    const QString device = image->device();
    QTemporaryDir destination;
    QTemporaryDir data;
    const QString record = data.path() + QStringLiteral("/held-card.json");

    {
        std::optional<OpenFile> busy;
        if (c.busyDuringErase) {
            busy.emplace(image->path(photo));
            ASSERT_TRUE(busy->isOpen());
        }
        ASSERT_TRUE(killErase(*image, destination.path(), data.path(), QString::fromLatin1(c.until)));
    }
    EXPECT_TRUE(QFile::exists(record)) << "the held card was not recorded before its first unmount";
    ASSERT_TRUE(waitUntil([&] { return mountedNow(device).has_value(); }));
    if (QString::fromLatin1(c.until) == QStringLiteral("held")) {
        ASSERT_TRUE(mountedNow(device)->readOnly) << "killed while held, the card is still read-only";
    }
    if (c.unmountAfterKill) {
        const UnmountResult unmounted = UDisksClient().unmount(image->blockObjectPath(), BusyPatience{});
        ASSERT_TRUE(unmounted) << unmounted.text.toStdString();
    }
    std::optional<OpenFile> busyAtStart;
    if (c.busyAtStart) {
        busyAtStart.emplace(mountedNow(device)->mountPoint + u'/' + photo);
        ASSERT_TRUE(busyAtStart->isOpen());
    }

    Start start(data.path());
    ASSERT_TRUE(start.givenBack());
    AppMainWindowModel window(
        {start.model->watcher(), start.model->settings(), start.model->cardController(), start.model->cardActions(),
         start.model->cardQuestions(), start.model->historyController(), start.model->offloadController(),
         start.model->heldCards(), start.model->statusLine()});
    if (c.busyAtStart) {
        // Still read-only, and its row says so and why, and offers to make it writable.
        ASSERT_TRUE(mountedNow(device) && mountedNow(device)->readOnly);
        std::optional<CardVolume> listed;
        ASSERT_TRUE(waitUntil([&] {
            const QList<CardVolume> cards = start.model->watcher().cards();
            listed = cards.isEmpty() ? std::nullopt : std::optional(cards.first());
            return listed.has_value();
        }));
        EXPECT_EQ(window.refusal(*listed),
                  std::optional(QStringLiteral("“%1” was left read-only because another program is using it. "
                                               "Close that program, then choose Make Writable.")
                                    .arg(image->label())));
        EXPECT_TRUE(window.isLeftReadOnly(*listed));
        EXPECT_TRUE(QFile::exists(record)) << "the next start would say nothing";
        busyAtStart->close();
        window.makeWritable(CardRef::of(*listed));
        ASSERT_TRUE(start.givenBack(2));
    }
    ASSERT_TRUE(waitUntil([&] { return mountedNow(device) && !mountedNow(device)->readOnly; }))
        << "the card was not given back writable";
    EXPECT_FALSE(QFile::exists(record)) << "the card given back is still recorded as held";
    ASSERT_TRUE(waitUntil([&] { return !start.model->watcher().cards().isEmpty(); }));
    EXPECT_FALSE(window.refusal(start.model->watcher().cards().first()));
    EXPECT_TRUE(start.model->statusLine().text().isEmpty()) << start.model->statusLine().text().toStdString();
    EXPECT_TRUE(start.windows.told.isEmpty()) << start.windows.told.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(mountedNow(device)->mountPoint + u'/' + photo)) << "the card was erased";
}

INSTANTIATE_TEST_SUITE_P(
    EachStateOfTheHold, HeldCardKilled,
    ::testing::Values(KillCase{"before the first unmount, waiting for a busy card", "busy", true, false, false},
                      KillCase{"held read-only for the check", "held", false, false, false},
                      KillCase{"between an unmount and the next mount", "held", false, true, false},
                      KillCase{"held read-only, and still in use at the start", "held", false, false, true}),
    [](const ::testing::TestParamInfo<KillCase> &info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        return name.toStdString();
    });

namespace {

// Where after the format is asked the erase is killed: each is an event, so that a loaded machine moves no kill to
// another stage.
enum class KilledWhen {
    marked,    // the record says the format was asked: the Format call may not have reached UDisks2 yet
    formatting, // UDisks2 shows the card's old file system gone: it formats the card, or has
    ended,     // the erase said its outcome
};

class FormatAskedKilled : public ::testing::TestWithParam<KilledWhen>
{
};

} // namespace

TEST_P(FormatAskedKilled, AStartMountsTheFormattedCardAndSaysItWasFormatted)
{
    ORVEL_REQUIRE_REAL_CARDS();
    const KilledWhen when = GetParam();
    const std::unique_ptr<CardImage> image = cardWithAPhoto(QStringLiteral("KILLFMT"));
    ASSERT_TRUE(image);
    const QString device = image->device();
    const auto uuidNow = [&image] {
        const Expected<QVariant> uuid = image->udisks().property(
            image->blockObjectPath(), QStringLiteral("org.freedesktop.UDisks2.Block"), QStringLiteral("IdUUID"));
        return uuid ? uuid->toString() : QString();
    };
    const QString oldUuid = uuidNow();
    ASSERT_FALSE(oldUuid.isEmpty());
    QTemporaryDir destination;
    QTemporaryDir data;
    const QString record = data.path() + QStringLiteral("/held-card.json");

    std::optional<HeldCardRecord> recordedAtKill;
    {
        SpawnedProgram child(QStringLiteral(ORVEL_MODEL_ERASE_CHILD),
                             {image->mountPoint(), destination.path(), data.path(), QStringLiteral("through")});
        ASSERT_TRUE(child.isRunning());
        const QDeadlineTimer deadline(HangLimit::copyMsecs);
        QString line;
        do
            line = child.readLine(deadline);
        while (!line.isEmpty() && line != QStringLiteral("step held"));
        ASSERT_EQ(line, QStringLiteral("step held")) << "the erase never held the card";
        // Killed once the record says the format was asked: right then, while UDisks2 formats the card, or once the
        // erase is over.
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<HeldCardRecord> held = HeldCardRecord::read(record);
                return held && held->formatAsked;
            },
            HangLimit::copyMsecs))
            << "the record never said the format was asked";
        if (when == KilledWhen::formatting) {
            ASSERT_TRUE(waitUntil([&] { return uuidNow() != oldUuid; }, HangLimit::copyMsecs))
                << "UDisks2 never formatted the card";
        }
        if (when == KilledWhen::ended) {
            do
                line = child.readLine(deadline);
            while (!line.isEmpty() && !line.startsWith(QStringLiteral("ended ")));
            ASSERT_TRUE(line.startsWith(QStringLiteral("ended "))) << "the erase never ended";
        }
        recordedAtKill = HeldCardRecord::read(record);
    }
    // Over before the kill on a quick machine, the erase said its outcome itself and left nothing to give back.

    Start start(data.path());
    ASSERT_TRUE(start.givenBack());
    ASSERT_TRUE(waitUntil([&] { return mountedNow(device) && !mountedNow(device)->readOnly; }))
        << "the formatted card was left unmounted";
    // A kill right after the record is marked may come before the format reached UDisks2: the card then keeps its
    // files, and the start must say that instead.
    const bool formatted = !QFile::exists(mountedNow(device)->mountPoint + u'/' + photo);
    EXPECT_TRUE(formatted || when == KilledWhen::marked) << "the card was not formatted";
    EXPECT_FALSE(QFile::exists(record)) << "the card given back is still recorded as held";
    const QString said = formatted ? QStringLiteral("“%1” was formatted.") : QStringLiteral("“%1” wasn’t formatted.");
    EXPECT_EQ(start.model->statusLine().text(), recordedAtKill ? said.arg(image->label()) : QString());
    ASSERT_TRUE(waitUntil([&] { return !start.model->watcher().cards().isEmpty(); })) << "the card has no row";
    EXPECT_TRUE(start.windows.told.isEmpty()) << start.windows.told.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(KilledAfter, FormatAskedKilled,
                         ::testing::Values(KilledWhen::marked, KilledWhen::formatting, KilledWhen::ended),
                         [](const ::testing::TestParamInfo<KilledWhen> &info) -> std::string {
                             switch (info.param) {
                             case KilledWhen::marked: return "TheMark";
                             case KilledWhen::formatting: return "TheFormat";
                             case KilledWhen::ended: return "TheEnd";
                             }
                             return "unknown";
                         });
