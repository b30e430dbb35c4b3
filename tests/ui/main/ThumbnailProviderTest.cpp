/*
 * Runs the thumbnail provider over a fake generator that records each request and, unless told to
 * answer at once, replies only when a test calls answer(), so a test decides when a picture is
 * ready. A clip becomes a key; the provider answers it from the cache or from what it knows of the
 * file, or queues it behind a limiter for the generator, and the answer comes back through a
 * callback. Requests are numbered from 0 in the order they start, and the list of them only grows,
 * so its size counts starts. The last tests take the real generator's thread, the cache and the
 * limiter on their own.
 */
#include "FakeThumbnailGenerator.h"

#include "app/media/NoPreviewFormats.h"
#include "ui/main/thumbnails/AsyncLimiter.h"
#include "ui/main/thumbnails/DecoderThumbnailGenerator.h"
#include "ui/main/thumbnails/MediaPreviewSupport.h"
#include "ui/main/thumbnails/ThumbnailCache.h"
#include "ui/main/thumbnails/ThumbnailKey.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <optional>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The same name and size give an equal clip, so a test can build the key again from the name
// alone. Another size gives another key, which stands for a changed file. The 250 ms are there to
// show in the key's time.
Clip clipNamed(const QString &name, qint64 size = 1000)
{
    Clip clip;
    clip.url = QStringLiteral("/media/card/DCIM/") + name;
    clip.relativePath = QStringLiteral("DCIM/") + name;
    clip.size = size;
    clip.modificationDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250), QTimeZone::utc());
    return clip;
}

// By default the key is for 180 points at scale 1, which is 180 pixels.
ThumbnailKey keyOf(const Clip &clip, double points = 180, double scale = 1)
{
    return ThumbnailKey::of(clip, points, scale);
}

// One provider over a fake generator, with the answers each call has heard.
struct Harness
{
    Harness()
    {
        // The pointer is taken before ownership moves into the provider, so it stays good for as
        // long as the provider lives.
        auto owned = std::make_unique<FakeThumbnailGenerator>();
        generator = owned.get();
        provider = std::make_unique<ThumbnailProvider>(std::move(owned));
    }

    // Asks for `name` and remembers the answer under it.
    ThumbnailProvider::Ticket ask(const QString &name)
    {
        // The callback may run before image() returns: that happens when the answer is already
        // known, and the ticket is then 0.
        const Clip clip = clipNamed(name);
        return provider->image(clip, keyOf(clip), [this, name](const QImage &image) { answers[name] = image; });
    }
    // A null image is an answer too, meaning that there is no picture. This one asks whether the
    // callback ran, gotPicture() whether it brought anything.
    bool answered(const QString &name) const { return answers.contains(name); }
    bool gotPicture(const QString &name) const { return answers.contains(name) && !answers[name].isNull(); }

    FakeThumbnailGenerator *generator = nullptr;
    std::unique_ptr<ThumbnailProvider> provider;
    QMap<QString, QImage> answers;
};

TEST(ThumbnailKey, CacheKeyIsPathSizeMillisecondTimeAndPixels)
{
    Clip clip = clipNamed(QStringLiteral("A.JPG"), 4096);
    // 2024-05-01 10:00:00.250 UTC is 736250400.25 seconds after 2001-01-01.
    EXPECT_EQ(keyOf(clip, 180, 2).cacheKey(), QStringLiteral("/media/card/DCIM/A.JPG|4096|736250400.250|360"));
    // Without a date the time field becomes a dash, so the key keeps its four fields; 44 points at
    // scale 1.5 are 66 pixels.
    clip.modificationDate.reset();
    clip.size = 0;
    EXPECT_EQ(keyOf(clip, 44, 1.5).cacheKey(), QStringLiteral("/media/card/DCIM/A.JPG|0|-|66"));
    // Point sizes that give the same pixels share a picture; the scale is never below 1.
    EXPECT_EQ(keyOf(clip, 44.2, 1).cacheKey(), keyOf(clip, 44.9, 1).cacheKey());
    // A scale of 0.5 counts as 1: the result is 44 pixels, not 22.
    EXPECT_EQ(keyOf(clip, 44, 0.5).pixelSize(), 44);
}

TEST(MediaPreviewSupport, WhichFilesGetThumbnailsPreviewsAndWhichSymbol)
{
    struct Case
    {
        QString name;
        bool thumbnail;
        bool preview;
        QString symbol;
    };
    // Thumbnail and preview are separate answers: text and sound files can be previewed but get no
    // thumbnail. Extensions are given in both cases, and a name without one falls back to the
    // plain document symbol.
    const QList<Case> cases{
        {QStringLiteral("A001.MXF"), false, false, QStringLiteral("film.stack")},
        {QStringLiteral("A001.braw"), false, false, QStringLiteral("film.stack")},
        {QStringLiteral("A001.R3D"), false, false, QStringLiteral("film.stack")},
        {QStringLiteral("A001.XML"), false, true, QStringLiteral("doc.text")},
        {QStringLiteral("C0001.xmp"), false, true, QStringLiteral("doc.text")},
        {QStringLiteral("B.wav"), false, true, QStringLiteral("waveform")},
        {QStringLiteral("README"), false, false, QStringLiteral("doc")},
        {QStringLiteral("C0001.MP4"), true, true, QStringLiteral("film")},
        {QStringLiteral("IMG_1.CR3"), true, true, QStringLiteral("photo")},
        {QStringLiteral("notes.txt"), false, true, QStringLiteral("doc")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MediaPreviewSupport::hasThumbnail(c.name), c.thumbnail) << qPrintable(c.name);
        EXPECT_EQ(MediaPreviewSupport::canPreview(c.name), c.preview) << qPrintable(c.name);
        EXPECT_EQ(MediaPreviewSupport::fallbackSymbol(c.name), c.symbol) << qPrintable(c.name);
    }
    // Adding a format to either list, or dropping one, changes these counts and fails here.
    EXPECT_EQ(MediaPreviewSupport::noThumbnailExtensions().size(), 9);
    EXPECT_EQ(NoPreviewFormats::extensions().size(), 7);
}

TEST(ThumbnailProvider, FilesWithoutThumbnailsAreAnsweredAtOnceWithoutASlot)
{
    Harness h;
    for (const QString &name : {QStringLiteral("A.BRAW"), QStringLiteral("a.r3d"), QStringLiteral("A.MXF"),
                                QStringLiteral("A.XMP"), QStringLiteral("B.wav"), QStringLiteral("NOEXT")}) {
        // Ticket 0 says there is nothing to wait for or cancel: the callback has already run, with
        // a null image.
        EXPECT_EQ(h.ask(name), 0u);
        EXPECT_TRUE(h.answered(name) && !h.gotPicture(name)) << qPrintable(name);
        // Having no thumbnail is not a failure, so the key is not remembered as a failed one.
        EXPECT_FALSE(h.provider->hasFailed(keyOf(clipNamed(name))));
    }
    EXPECT_TRUE(h.generator->requests.isEmpty());
    EXPECT_EQ(h.provider->limiter().running(), 0);
}

TEST(ThumbnailProvider, AtMostFourAtOnceAndTheFifthStartsWhenOneEnds)
{
    Harness h;
    for (int i = 0; i < 5; ++i)
        h.ask(QStringLiteral("IMG_%1.JPG").arg(i));
    // The fifth request takes no slot and has not reached the generator.
    EXPECT_EQ(h.generator->requests.size(), 4);
    EXPECT_EQ(h.provider->limiter().waiting(), 1);
    // The third request is answered first, to show that any finished one frees a slot, not just
    // the oldest.
    ASSERT_TRUE(h.generator->answer(h.generator->requests.at(2).id));
    EXPECT_TRUE(h.gotPicture(QStringLiteral("IMG_2.JPG")));
    // Four starts plus the waiter make five; the check stops the test before last() could be read
    // as the wrong request.
    ASSERT_EQ(h.generator->requests.size(), 5);
    EXPECT_EQ(h.generator->requests.last().path, QStringLiteral("/media/card/DCIM/IMG_4.JPG"));
    EXPECT_EQ(h.generator->requests.last().pixelSize, 180);
}

TEST(ThumbnailProvider, ThrottledTheWaiterWaitsUntilEveryRunningOneHasEnded)
{
    Harness h;
    for (int i = 0; i < 5; ++i)
        h.ask(QStringLiteral("IMG_%1.JPG").arg(i));
    // The four that run are not stopped; the lower limit only decides when the next may start.
    h.provider->setThrottled(true);
    EXPECT_EQ(h.provider->limiter().limit(), 1);
    // Answers 0, 1 and 2 bring the running count from 4 to 3, 2 and 1. One running still fills a
    // limit of 1, so the waiter starts only after answer 3.
    for (int id : {0, 1, 2}) {
        h.generator->answer(id);
        EXPECT_EQ(h.generator->requests.size(), 4) << "after answering " << id;
    }
    h.generator->answer(3);
    EXPECT_EQ(h.generator->requests.size(), 5);
    // Back to four: waiters are let in at once.
    for (int i = 5; i < 9; ++i)
        h.ask(QStringLiteral("IMG_%1.JPG").arg(i));
    // IMG_4 holds the single slot, so the four new requests all wait.
    EXPECT_EQ(h.generator->requests.size(), 5);
    h.provider->setThrottled(false);
    // One runs, so a limit of 4 lets three of the four waiters in: 5 + 3 = 8 starts, and one goes
    // on waiting.
    EXPECT_EQ(h.generator->requests.size(), 8);
}

// A view that moves asks for the tiles coming into sight last: they are made first.
TEST(ThumbnailProvider, WaitingRequestsAreMadeNewestFirst)
{
    Harness h;
    // With a single slot the first request runs and the other two have to queue, which makes their
    // order visible.
    h.provider->setThrottled(true);
    for (const QString &name : {QStringLiteral("RUNS.JPG"), QStringLiteral("OLD.JPG"), QStringLiteral("NEW.JPG")})
        h.ask(name);
    ASSERT_EQ(h.generator->requests.size(), 1);
    ASSERT_TRUE(h.generator->answer(0));
    ASSERT_EQ(h.generator->requests.size(), 2);
    EXPECT_EQ(h.generator->requests.last().path, QStringLiteral("/media/card/DCIM/NEW.JPG"));
    ASSERT_TRUE(h.generator->answer(1));
    ASSERT_EQ(h.generator->requests.size(), 3);
    EXPECT_EQ(h.generator->requests.last().path, QStringLiteral("/media/card/DCIM/OLD.JPG"));
}

// A view asks for the tiles in view at rank 0 and for those it is about to reach at their distance: whatever order
// they were asked in, a tile in view is made first, then the nearest ahead; a tile that comes into view moves up.
TEST(ThumbnailProvider, LowerRanksAreMadeFirstAndATileThatComesIntoViewMovesUp)
{
    Harness h;
    // These fill all four slots, so every request that follows has to wait and be ranked.
    for (int i = 0; i < 4; ++i)
        h.ask(QStringLiteral("RUNS_%1.JPG").arg(i));
    // Unlike the harness's own ask, this one passes a rank.
    const auto ask = [&](const QString &name, int rank) {
        const Clip clip = clipNamed(name);
        return h.provider->image(clip, keyOf(clip), [&h, name](const QImage &image) { h.answers[name] = image; }, rank);
    };
    ask(QStringLiteral("AHEAD_2.JPG"), 2);
    const auto comesIn = ask(QStringLiteral("AHEAD_3.JPG"), 3);
    ask(QStringLiteral("AHEAD_1.JPG"), 1);
    ask(QStringLiteral("SHOWN.JPG"), 0);
    EXPECT_EQ(h.provider->waitingRank(comesIn), 3);
    // The rank of a waiting request is changed through its ticket, without asking again.
    h.provider->setRank(comesIn, 0);
    // SHOWN and AHEAD_3 now share rank 0. Between equals the one asked for last goes first, and a
    // change of rank does not count as a new ask, so SHOWN leads.
    const QStringList expected{QStringLiteral("SHOWN.JPG"), QStringLiteral("AHEAD_3.JPG"), QStringLiteral("AHEAD_1.JPG"),
                               QStringLiteral("AHEAD_2.JPG")};
    QStringList started;
    // Each answer frees one slot and so starts one waiter, which is then the last request
    // recorded.
    for (int answered = 0; answered < 4; ++answered) {
        ASSERT_TRUE(h.generator->answer(answered));
        started.append(h.generator->requests.last().path.section(u'/', -1));
    }
    EXPECT_EQ(started, expected);
    // A request that has started no longer waits, so it has no rank.
    EXPECT_EQ(h.provider->waitingRank(comesIn), std::nullopt);
}

// While an offload copies, the gate lets four times as many requests through (a picture's trip back through a busy
// window takes several times as long as making it); throttled, one.
TEST(ThumbnailProvider, CopyingLetsSixteenThroughAndThrottlingStillLetsOne)
{
    Harness h;
    for (int i = 0; i < 20; ++i)
        h.ask(QStringLiteral("IMG_%1.JPG").arg(i));
    EXPECT_EQ(h.generator->requests.size(), 4);
    QSignalSpy copying(h.provider.get(), &ThumbnailProvider::isCopyingChanged);
    // Raising the limit lets waiters in during the call itself: twelve more start without any
    // answer.
    h.provider->setCopying(true);
    EXPECT_EQ(copying.count(), 1);
    EXPECT_EQ(h.provider->limiter().limit(), 16);
    EXPECT_EQ(h.generator->requests.size(), 16);
    // Throttling wins over copying while both are on.
    h.provider->setThrottled(true);
    EXPECT_EQ(h.provider->limiter().limit(), 1);
    h.provider->setThrottled(false);
    h.provider->setCopying(false);
    EXPECT_EQ(h.provider->limiter().limit(), 4);
    // Sixteen run and four wait. After twelve answers four still run, which fills the limit; the
    // thirteenth leaves three, so one waiter starts.
    for (int id = 0; id < 13; ++id)
        h.generator->answer(id);
    EXPECT_EQ(h.generator->requests.size(), 17) << "sixteen ran; with four again, one more starts once thirteen ended";
}

TEST(ThumbnailProvider, CancelAllVoidsWhatRunsAndReleasesWhatWaits)
{
    Harness g;
    for (int i = 0; i < 2; ++i)
        g.ask(QStringLiteral("RUN_%1.JPG").arg(i));
    // Throttled only after two have started, so two run above the limit of 1 and the next three
    // wait.
    g.provider->setThrottled(true);
    for (int i = 0; i < 3; ++i)
        g.ask(QStringLiteral("WAIT_%1.JPG").arg(i));
    ASSERT_EQ(g.generator->requests.size(), 2);
    ASSERT_EQ(g.provider->limiter().waiting(), 3);

    // Waiters hear a null image during this call. Those that run are told to stop, but their
    // callbacks wait until the generator comes back.
    g.provider->cancelAll();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(g.answered(QStringLiteral("WAIT_%1.JPG").arg(i)) && !g.gotPicture(QStringLiteral("WAIT_%1.JPG").arg(i)));
    QList<int> cancelled = g.generator->cancelled;
    // The order in which the running ones are cancelled is left open, so the ids are sorted before
    // comparing.
    std::sort(cancelled.begin(), cancelled.end());
    EXPECT_EQ(cancelled, (QList<int>{0, 1}));
    EXPECT_FALSE(g.answered(QStringLiteral("RUN_0.JPG")));
    // The cancelled generations come back (with or without a picture): none is kept, none counts as failed.
    g.generator->answer(0, true);
    // One comes back with a picture and one without, since a cancelled generation may end either
    // way.
    g.generator->answer(1, false);
    EXPECT_TRUE(g.answered(QStringLiteral("RUN_0.JPG")) && !g.gotPicture(QStringLiteral("RUN_0.JPG")));
    EXPECT_TRUE(g.answered(QStringLiteral("RUN_1.JPG")) && !g.gotPicture(QStringLiteral("RUN_1.JPG")));
    // Were this remembered as a failure, the file would not be asked for again later, though
    // nothing is known to be wrong with it.
    EXPECT_FALSE(g.provider->hasFailed(keyOf(clipNamed(QStringLiteral("RUN_1.JPG")))));
    EXPECT_EQ(g.provider->cache().count(), 0);
    EXPECT_EQ(g.provider->limiter().running(), 0);
    EXPECT_EQ(g.provider->runningRequests(), 0);
}

TEST(ThumbnailProvider, TwoAsksForOneKeyMakeOnePicture)
{
    Harness h;
    h.provider->setThrottled(true);
    const Clip clip = clipNamed(QStringLiteral("A.JPG"));
    int pictures = 0;
    // Adds one for a real picture and nothing for a null image, so the total counts pictures and
    // not mere answers.
    h.provider->image(clip, keyOf(clip), [&](const QImage &image) { pictures += !image.isNull(); });
    h.provider->image(clip, keyOf(clip), [&](const QImage &image) { pictures += !image.isNull(); });
    ASSERT_EQ(h.generator->requests.size(), 1);
    h.generator->answer(0);
    // A single answer from the generator serves both callbacks.
    EXPECT_EQ(pictures, 2);
    EXPECT_EQ(h.generator->requests.size(), 1);
    // Later views are served from the cache at once.
    EXPECT_FALSE(h.provider->cachedImage(keyOf(clip)).isNull());
    // A cached picture is handed over inside the call, hence ticket 0 and the count going from 2
    // to 3 with no answer given.
    EXPECT_EQ(h.provider->image(clip, keyOf(clip), [&](const QImage &image) { pictures += !image.isNull(); }), 0u);
    EXPECT_EQ(pictures, 3);
}

TEST(ThumbnailProvider, AFailedKeyIsNeverAskedForAgainButAChangedFileIs)
{
    Harness h;
    h.ask(QStringLiteral("BROKEN.JPG"));
    h.generator->answer(0, false);
    EXPECT_TRUE(h.provider->hasFailed(keyOf(clipNamed(QStringLiteral("BROKEN.JPG")))));
    // Cleared so that the check below can only be met by the second ask.
    h.answers.clear();
    // The remembered failure is answered at once with a null image, and the generator's count
    // stays at 1.
    EXPECT_EQ(h.ask(QStringLiteral("BROKEN.JPG")), 0u);
    EXPECT_TRUE(h.answered(QStringLiteral("BROKEN.JPG")));
    EXPECT_EQ(h.generator->requests.size(), 1);
    // The size is part of the key: 2000 bytes instead of 1000 make a new key with no failure
    // against it.
    const Clip changed = clipNamed(QStringLiteral("BROKEN.JPG"), 2000);
    h.provider->image(changed, keyOf(changed), [](const QImage &) {});
    EXPECT_EQ(h.generator->requests.size(), 2);
}

TEST(ThumbnailProvider, ACancelledWaiterLeavesTheQueueAndHearsNothing)
{
    Harness h;
    for (int i = 0; i < 4; ++i)
        h.ask(QStringLiteral("IMG_%1.JPG").arg(i));
    const auto waiting = h.ask(QStringLiteral("GONE.JPG"));
    h.ask(QStringLiteral("NEXT.JPG"));
    // Cancelling one waiter by its ticket takes it out at once, leaving only NEXT in the queue.
    // Its callback is dropped, whereas cancelAll() answers waiters with a null image.
    h.provider->cancel(waiting);
    EXPECT_EQ(h.provider->limiter().waiting(), 1);
    h.generator->answer(0);
    EXPECT_EQ(h.generator->requests.last().path, QStringLiteral("/media/card/DCIM/NEXT.JPG"));
    EXPECT_FALSE(h.answered(QStringLiteral("GONE.JPG")));
}

TEST(ThumbnailProvider, ACancelledGenerationIsStoppedAndLeavesNothingBehind)
{
    Harness h;
    const auto ticket = h.ask(QStringLiteral("A.JPG"));
    h.provider->cancel(ticket);
    EXPECT_EQ(h.generator->cancelled, QList<int>{0});
    // The generator delivers a picture all the same; it must reach neither the callback nor the
    // cache, yet its slot has to come free.
    h.generator->answer(0, true);
    EXPECT_FALSE(h.answered(QStringLiteral("A.JPG")));
    EXPECT_EQ(h.provider->cache().count(), 0);
    EXPECT_EQ(h.provider->limiter().running(), 0);
}

TEST(ThumbnailProvider, PicturesAreKeptAtTheirBitmapCost)
{
    Harness h;
    // The fake now answers within the request, so the cache is filled by the time image() returns.
    h.generator->answerAtOnce = true;
    const Clip clip = clipNamed(QStringLiteral("A.JPG"));
    h.provider->image(clip, keyOf(clip, 180, 2), [](const QImage &) {});
    // 180 points at scale 2 are 360 pixels a side, at 4 bytes a pixel: 518400 bytes.
    EXPECT_EQ(h.provider->cache().totalCost(), 360 * 360 * 4);
    EXPECT_EQ(h.provider->cache().countLimit(), 800);
    // This is 96 MiB. At 518400 bytes each about 194 pictures fit, so for pictures of this size
    // the cost limit is reached long before the count of 800.
    EXPECT_EQ(h.provider->cache().costLimit(), 100663296);
}

// The pictures never compete with a copy on equal terms: the thread that makes one runs below the priority of the
// threads the application starts elsewhere (the copy's among them), for the processor and for the disk.
TEST(DecoderThumbnailGenerator, PicturesAreMadeBelowTheCopysProcessorAndDiskPriority)
{
    // Both start at values that a successful reading does not give. They are atomic because the
    // generator's thread writes them and the test's thread reads them.
    std::atomic<int> nice = -100;
    std::atomic<int> io = -1;
    // The decoding function is replaced by one that reads the priorities of the thread it runs on,
    // so no file is needed.
    DecoderThumbnailGenerator generator(1, {}, nullptr,
                                        [&](const QString &, int, std::stop_token, const DecodeLimits &) {
                                            // Linux keeps nice and disk priority for each thread,
                                            // so the thread's own id is asked about and not the
                                            // process's.
                                            const auto thread = id_t(::syscall(SYS_gettid));
                                            io = int(::syscall(SYS_ioprio_get, 1, thread));
                                            nice = ::getpriority(PRIO_PROCESS, thread);
                                            QImage image(4, 4, QImage::Format_RGB32);
                                            image.fill(Qt::red);
                                            return image;
                                        });
    QImage made;
    generator.generate(1, QStringLiteral("/card/DCIM/A.JPG"), 4, [&made](const QImage &image) { made = image; });
    ASSERT_TRUE(waitUntil([&made] { return !made.isNull(); })) << "the picture never came back";
    // The main thread's nice is what every thread it starts inherits.
    const int ours = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
    // Nice stops at 19, so the sum is capped; the check then also holds when the tests themselves
    // run at a high nice.
    EXPECT_EQ(nice.load(), std::min(19, ours + DecoderThumbnailGenerator::niceSteps));
    // The class sits above bit 13 and the level in the low bits, where 7 is the lowest: 16384 + 7
    // = 16391.
    EXPECT_EQ(io.load(), (2 << 13) | 7) << "the best-effort class at its lowest level";
}

TEST(ThumbnailCache, BoundedByCountAndByCostOldestUseLeavesFirst)
{
    QImage image(4, 4, QImage::Format_RGB32);
    // A cost limit of 1000 against entries of cost 1 leaves the count as the only bound at work.
    ThumbnailCache byCount(3, 1000);
    for (const char *key : {"a", "b", "c"})
        byCount.insert(QString::fromLatin1(key), image, 1);
    EXPECT_FALSE(byCount.object(QStringLiteral("a")).isNull()); // a is now the newest use
    // A fourth entry pushes out b, the one unused for longest now that a has been read.
    byCount.insert(QStringLiteral("d"), image, 1);
    EXPECT_EQ(byCount.count(), 3);
    EXPECT_FALSE(byCount.contains(QStringLiteral("b")));
    EXPECT_TRUE(byCount.contains(QStringLiteral("a")));

    // Here only the cost can bind: 4 + 4 + 4 = 12 is over 10, so a leaves and 8 remain.
    ThumbnailCache byCost(100, 10);
    byCost.insert(QStringLiteral("a"), image, 4);
    byCost.insert(QStringLiteral("b"), image, 4);
    byCost.insert(QStringLiteral("c"), image, 4);
    EXPECT_EQ(byCost.totalCost(), 8);
    EXPECT_FALSE(byCost.contains(QStringLiteral("a")));
    // An entry that alone costs more than the limit is not kept, and does not push the others out.
    byCost.insert(QStringLiteral("huge"), image, 11);
    EXPECT_FALSE(byCost.contains(QStringLiteral("huge")));
    byCost.insert(QStringLiteral("b"), image, 2); // replacing re-counts the cost
    // The 4 of c plus the new 2 of b: the old 4 of b is taken off first.
    EXPECT_EQ(byCost.totalCost(), 6);
}

TEST(AsyncLimiter, AdmitsInArrivalOrderAndReleasesWaitersOnCancel)
{
    AsyncLimiter limiter(2);
    QList<QString> heard;
    // Notes a plus when the waiter is given a slot and a minus when it is let go without one, so
    // the list shows both order and outcome.
    auto waiter = [&](QString name) { return [&heard, name](bool admitted) { heard.append(name + (admitted ? u'+' : u'-')); }; };
    // No ticket comes back when a slot is free: the callback has already run, and there is nothing
    // to cancel.
    EXPECT_FALSE(limiter.acquire(waiter(QStringLiteral("a"))));
    EXPECT_FALSE(limiter.acquire(waiter(QStringLiteral("b"))));
    const auto c = limiter.acquire(waiter(QStringLiteral("c")));
    const auto d = limiter.acquire(waiter(QStringLiteral("d")));
    limiter.acquire(waiter(QStringLiteral("e")));
    ASSERT_TRUE(c && d);
    // A cancelled waiter hears its minus at once, which is why d- stands before c+ in the list.
    limiter.cancel(*d);
    limiter.cancel(*d); // already gone: nothing
    // Running goes from 2 to 1, and c takes the free slot, so 2 run again when the limit drops to
    // 1.
    limiter.release();
    limiter.setLimit(1);
    limiter.release(); // running 1 → 1 (c holds), e must wait
    EXPECT_EQ(heard, (QList<QString>{QStringLiteral("a+"), QStringLiteral("b+"), QStringLiteral("d-"),
                                     QStringLiteral("c+")}));
    limiter.cancelWaiting();
    EXPECT_EQ(heard.last(), QStringLiteral("e-"));
    // Only c still runs. The first release brings the count to 0, and the second must leave it
    // there and not at -1.
    limiter.release();
    limiter.release();
    EXPECT_EQ(limiter.running(), 0);
}

TEST(AsyncLimiter, LowerRanksGoFirstAndARankCanChangeWhileWaiting)
{
    for (const AsyncLimiter::Order order : {AsyncLimiter::Order::arrival, AsyncLimiter::Order::newestFirst}) {
        SCOPED_TRACE(order == AsyncLimiter::Order::arrival ? "arrival" : "newest first");
        AsyncLimiter limiter(1, order);
        QList<QString> admitted;
        auto waiter = [&](QString name) { return [&admitted, name](bool in) { if (in) admitted.append(name); }; };
        // Takes the only slot, so the five that follow all queue.
        limiter.acquire(waiter(QStringLiteral("holder")));
        limiter.acquire(waiter(QStringLiteral("far")), 3);
        limiter.acquire(waiter(QStringLiteral("near")), 1);
        limiter.acquire(waiter(QStringLiteral("shown1")), 0);
        const auto late = limiter.acquire(waiter(QStringLiteral("late")), 5);
        limiter.acquire(waiter(QStringLiteral("shown2")), 0);
        ASSERT_TRUE(late);
        EXPECT_EQ(limiter.rankOf(*late), 5);
        limiter.setRank(*late, 0); // came into view
        EXPECT_EQ(limiter.rankOf(*late), 0);
        // Five releases admit the five waiters one by one; the sixth gives back the last slot.
        for (int i = 0; i < 6; ++i)
            limiter.release();
        // At rank 0, late keeps the place of its arrival, between shown1 and shown2. It is
        // therefore in the middle for both orders, and only its neighbours change sides.
        const QList<QString> shownFirst = order == AsyncLimiter::Order::arrival
                                              ? QList<QString>{QStringLiteral("shown1"), QStringLiteral("late"),
                                                               QStringLiteral("shown2")}
                                              : QList<QString>{QStringLiteral("shown2"), QStringLiteral("late"),
                                                               QStringLiteral("shown1")};
        const QList<QString> expected = QList<QString>{QStringLiteral("holder")} + shownFirst
                                        + QList<QString>{QStringLiteral("near"), QStringLiteral("far")};
        EXPECT_EQ(admitted, expected);
        EXPECT_EQ(limiter.rankOf(*late), std::nullopt);
    }
}

} // namespace
