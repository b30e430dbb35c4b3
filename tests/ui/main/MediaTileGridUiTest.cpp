#include "FakeThumbnailGenerator.h"

#include "ui/main/MediaThumbnail.h"
#include "ui/main/MediaTileGrid.h"
#include "ui/main/RowCopyMotion.h"
#include "ui/main/models/MediaTileModel.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"
#include "ui/theme/FakeMotionContext.h"
#include "ui/theme/MotionTuning.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

QList<MediaTileInfo> card(int count)
{
    QList<MediaTileInfo> tiles;
    for (int i = 0; i < count; ++i) {
        MediaTileInfo info;
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        info.clip.url = QStringLiteral("/media/card/DCIM/") + name;
        info.clip.relativePath = QStringLiteral("DCIM/") + name;
        info.clip.size = 1000 + i;
        info.name = name;
        info.detail = name + QStringLiteral(" · 1 KB");
        tiles.append(info);
    }
    return tiles;
}

struct GridHarness
{
    GridHarness()
    {
        auto owned = std::make_unique<FakeThumbnailGenerator>();
        generator = owned.get();
        provider = std::make_unique<ThumbnailProvider>(std::move(owned));
        grid = std::make_unique<MediaTileGrid>(provider.get());
        grid->resize(900, 600);
        grid->setTiles(card(2000));
    }

    // The tiles whose rectangles meet the viewport now.
    QSet<QString> visible() const
    {
        QSet<QString> ids;
        const QRectF view = grid->viewport()->rect();
        for (int i = 0; i < grid->tiles().size(); ++i) {
            if (grid->tileRect(i).intersects(view))
                ids.insert(grid->tiles().at(i).clip.url);
        }
        return ids;
    }

    QSet<QString> requestedPaths(qsizetype from = 0) const
    {
        QSet<QString> paths;
        for (qsizetype i = from; i < generator->requests.size(); ++i)
            paths.insert(generator->requests.at(i).path);
        return paths;
    }

    FakeThumbnailGenerator *generator = nullptr;
    std::unique_ptr<ThumbnailProvider> provider;
    std::unique_ptr<MediaTileGrid> grid;
};

TEST(MediaTileGrid, ColumnsFollowTheWidthAsTheArrowKeysAssume)
{
    EXPECT_EQ(MediaTileGrid::columns(0), 1);
    EXPECT_EQ(MediaTileGrid::columns(148), 1);
    EXPECT_EQ(MediaTileGrid::columns(287), 1);
    EXPECT_EQ(MediaTileGrid::columns(288), 2);
    EXPECT_EQ(MediaTileGrid::columns(300), 2);
    EXPECT_EQ(MediaTileGrid::columns(708), 5);
    EXPECT_EQ(MediaTileGrid::columns(-50), 1);
    EXPECT_EQ(MediaTileGrid::columns(900), 6);
}

TEST(MediaTileGrid, OfTwoThousandTilesOnlyTheVisibleOnesAskForThumbnails)
{
    GridHarness h;
    h.generator->answerAtOnce = true;
    EXPECT_TRUE(h.generator->requests.isEmpty()); // not shown yet: nothing asked
    h.grid->show();
    const QSet<QString> top = h.visible();
    ASSERT_GT(top.size(), 6);
    ASSERT_LT(top.size(), 60);
    EXPECT_EQ(h.generator->requests.size(), top.size());
    EXPECT_EQ(h.requestedPaths(), top);
    EXPECT_EQ(h.grid->liveThumbnails(), top.size());

    h.grid->verticalScrollBar()->setValue(h.grid->verticalScrollBar()->maximum());
    const QSet<QString> bottom = h.visible();
    EXPECT_TRUE(bottom.contains(QStringLiteral("/media/card/DCIM/IMG_1999.JPG")));
    EXPECT_EQ(h.requestedPaths(top.size()), bottom);
    EXPECT_EQ(h.grid->liveThumbnails(), bottom.size());

    // Back at the top the pictures come from the cache.
    const qsizetype asked = h.generator->requests.size();
    h.grid->verticalScrollBar()->setValue(0);
    EXPECT_EQ(h.generator->requests.size(), asked);
    h.grid->hide();
    EXPECT_EQ(h.grid->liveThumbnails(), 0);
}

TEST(MediaTileGrid, TilesScrolledAwayCancelTheirRequests)
{
    GridHarness h;
    h.grid->show();
    const QSet<QString> top = h.visible();
    ASSERT_EQ(h.generator->requests.size(), 4); // the gate
    h.grid->verticalScrollBar()->setValue(h.grid->verticalScrollBar()->maximum());
    QList<int> cancelled = h.generator->cancelled;
    std::sort(cancelled.begin(), cancelled.end());
    EXPECT_EQ(cancelled, (QList<int>{0, 1, 2, 3}));
    // The cancelled generations end; from then on only bottom tiles reach the generator.
    for (int id : {0, 1, 2, 3})
        h.generator->answer(id);
    while (!h.generator->pendingIDs().isEmpty())
        h.generator->answer(h.generator->pendingIDs().first());
    const QSet<QString> later = h.requestedPaths(4);
    EXPECT_EQ(later, h.visible());
    EXPECT_FALSE(later.intersects(top));
    EXPECT_EQ(h.provider->limiter().running(), 0);
}

// While the grid follows a copy, the tiles of the next screens below the view ask too: after every tile in view,
// the nearest first. When the copy ends they stop asking.
TEST(MediaTileGrid, FollowingACopyTheTilesAheadAskAfterThoseInViewNearestFirst)
{
    GridHarness h;
    h.grid->show();
    const QSet<QString> top = h.visible();
    const int last = h.grid->shownRange().second;
    ASSERT_EQ(h.generator->requests.size(), 4);
    h.grid->setFollowingCopy(true);
    const int ahead = std::max(MediaTileGrid::aheadScreens * int(top.size()), MediaTileGrid::aheadAtLeast);
    EXPECT_EQ(h.grid->liveThumbnails(), top.size() + ahead);
    // One at a time from here, each answer letting in the next.
    for (int answered = 0; answered < int(top.size()) + 5; ++answered)
        ASSERT_TRUE(h.generator->answer(h.generator->requests.at(answered).id));
    QStringList asked;
    for (const auto &request : std::as_const(h.generator->requests))
        asked.append(request.path);
    const QSet<QString> firstAsked(asked.begin(), asked.begin() + top.size());
    EXPECT_EQ(firstAsked, top) << "a tile ahead was asked before a tile in view";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(asked.at(top.size() + i), h.grid->tiles().at(last + 1 + i).clip.url);

    h.generator->answerAtOnce = true;
    h.grid->setFollowingCopy(false);
    EXPECT_EQ(h.grid->liveThumbnails(), top.size());
    EXPECT_EQ(h.provider->limiter().waiting(), 0);
}

// Following a copy down a large view, the tiles asked for ahead reach farther as the view moves, never back: a row
// cut at the top or the bottom edge does not make the farthest tiles drop their requests and ask again.
TEST(MediaTileGrid, FollowingACopyTheTilesAskedAheadNeverDropAsPartialRowsComeAndGo)
{
    GridHarness h;
    h.grid->resize(1400, 1000);
    h.grid->show();
    h.grid->setFollowingCopy(true);
    int farthest = -1;
    for (int top = 0; top <= 600; top += 5) {
        h.grid->verticalScrollBar()->setValue(top);
        int first = 0;
        while (!h.grid->tileRect(first).intersects(h.grid->viewport()->rect()))
            ++first;
        const int reach = first + h.grid->liveThumbnails() - 1;
        ASSERT_GE(reach, farthest) << "scrolled to " << top;
        farthest = reach;
    }
}

TEST(MediaTileGrid, EachTileIsOneAccessibleItemWithItsSentence)
{
    GridHarness h;
    h.grid->show();
    const QString second = h.grid->tiles().at(1).clip.relativePath;
    h.grid->setSelection({second});
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(h.grid.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), 2000);
    QAccessibleInterface *item = list->child(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Photo, IMG_0001.JPG"));
    EXPECT_TRUE(item->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_TRUE(list->child(1999)->state().offscreen);
    EXPECT_EQ(list->indexOfChild(item), 1);
    EXPECT_EQ(list->child(1), item);
    const QRect rect = item->rect();
    EXPECT_EQ(list->childAt(rect.center().x(), rect.center().y()), item);
    h.grid->setTiles(card(3));
    EXPECT_EQ(list->childCount(), 3);
}

// A tile that turns verified on screen springs its check in from a fifth of its size, overshooting a little, as a
// list row's does; a selection that comes or goes eases over 0.15 seconds, and the tile's fill with it. With reduced
// motion each is there at once.
TEST(MediaTileGrid, AVerifiedCheckAndASelectionEaseInUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        GridHarness h;
        theme.show(*h.grid);
        QList<MediaTileInfo> tiles = h.grid->tiles();
        const QString verified = tiles.at(0).clip.relativePath, picked = tiles.at(3).clip.relativePath;
        const std::function<double()> check = [&h, verified] { return h.grid->tileState(verified).check; };
        const auto selection = [&h](const QString &id) {
            return h.grid->tileState(id).selection.value_or(h.grid->isSelected(id) ? 1.0 : 0.0);
        };
        tiles[0].status = {MediaTileInfo::Status::verified};
        h.grid->setTiles(tiles);
        EXPECT_EQ(h.grid->isAnimating(), !reduced);
        // A frame past the spring's settling time.
        const double settle = MotionCurve::springy(MotionTuning::status).totalTime() + 1.0 / 60;
        const Trace checked = follow(theme, settle, {check})[0];
        EXPECT_EQ(checked.first, reduced ? 1.0 : 0.0);
        EXPECT_EQ(checked.highest > 1.05, !reduced) << checked.highest;
        EXPECT_EQ(checked.last, 1.0);
        EXPECT_FALSE(h.grid->isAnimating());

        // In the padding beside the picture, where only the selection's fill is drawn.
        const QRectF tile = h.grid->tileRect(3);
        const QPointF onFill(tile.left() + 2, tile.center().y());
        const QColor unselected = pixelAt(snapshot(*h.grid->viewport()), onFill);
        h.grid->setSelection({picked});
        EXPECT_EQ(h.grid->isAnimating(), !reduced);
        theme.step(MediaTileGrid::selectionSeconds / 2);
        EXPECT_NEAR(selection(picked), reduced ? 1.0 : Easing::easeOut(0.5), 1e-9);
        const QColor half = pixelAt(snapshot(*h.grid->viewport()), onFill);
        theme.step(MediaTileGrid::selectionSeconds / 2);
        EXPECT_EQ(selection(picked), 1.0);
        const QColor full = pixelAt(snapshot(*h.grid->viewport()), onFill);
        EXPECT_FALSE(colorNear(unselected, full, 4)) << "the selection is not drawn";
        EXPECT_EQ(colorNear(half, full, 2), reduced) << "the fill did not ease in";
        EXPECT_FALSE(colorNear(half, unselected, 2)) << "the fill came late";
        EXPECT_FALSE(h.grid->isAnimating());

        // Moving on: the tile left eases out as the next eases in.
        h.grid->setSelection({verified});
        theme.step(MediaTileGrid::selectionSeconds / 2);
        EXPECT_NEAR(selection(picked), reduced ? 0.0 : 1 - Easing::easeOut(0.5), 1e-9);
        EXPECT_NEAR(selection(verified), reduced ? 1.0 : Easing::easeOut(0.5), 1e-9);
        theme.step(MediaTileGrid::selectionSeconds / 2);
        EXPECT_EQ(selection(picked), 0.0);
        EXPECT_EQ(selection(verified), 1.0);
        EXPECT_FALSE(h.grid->isAnimating());
    }
}

// A tile's picture that had to be waited for fades in over the fallback in 0.2 seconds on an ease-out; a picture the
// provider already has shows at once, and with reduced motion every picture does.
TEST(MediaTileGrid, APictureThatArrivesFadesInOverAFifthOfASecond)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        GridHarness h;
        theme.show(*h.grid);
        const MediaTileInfo first = h.grid->tile(0);
        const QString id = first.clip.relativePath;
        const auto opacity = [&h, id] { return h.grid->tileState(id).thumbnailOpacity; };
        const QPointF centre = MediaTilePainter::pictureRect(h.grid->tileRect(0)).center();
        const QColor fallback = pixelAt(snapshot(*h.grid->viewport()), centre);
        ASSERT_TRUE(h.generator->answer(h.generator->requestOf(first.clip.url)));
        ASSERT_FALSE(h.grid->tileState(id).thumbnail.isNull());

        // Sampled on the frozen clock: partly in at a tenth of a second, not yet in just before a fifth, in at a fifth.
        EXPECT_EQ(opacity(), reduced ? 1.0 : 0.0) << "the picture came at once";
        theme.step(0.1);
        EXPECT_NEAR(opacity(), reduced ? 1.0 : Easing::easeOut(0.5), 1e-9);
        const QColor half = pixelAt(snapshot(*h.grid->viewport()), centre);
        theme.step(0.09);
        if (reduced) {
            EXPECT_EQ(opacity(), 1.0);
        } else {
            EXPECT_LT(opacity(), 1.0) << "in before a fifth of a second";
            EXPECT_GT(opacity(), Easing::easeOut(0.5));
            EXPECT_TRUE(theme.animating());
        }
        theme.step(0.01);
        EXPECT_EQ(opacity(), 1.0) << "not in at a fifth of a second";
        const QColor picture = pixelAt(snapshot(*h.grid->viewport()), centre);
        EXPECT_FALSE(colorNear(fallback, picture, 4)) << "the picture is not drawn";
        EXPECT_EQ(colorNear(half, picture, 2), reduced) << "the picture did not fade in";
        EXPECT_FALSE(colorNear(half, fallback, 2)) << "the picture came late";
        EXPECT_FALSE(theme.animating());

        // Shown again, the tile takes its picture from the cache: at once.
        h.grid->hide();
        h.grid->show();
        EXPECT_EQ(opacity(), 1.0);
        EXPECT_FALSE(theme.animating());
    }
}

TEST(MediaTileGrid, ATileIsAnnouncedWithItsLengthAndAsksOnlyWhileShown)
{
    auto owned = std::make_unique<FakeThumbnailGenerator>();
    FakeThumbnailGenerator *generator = owned.get();
    ThumbnailProvider provider(std::move(owned));
    MediaTileInfo info = card(1).first();
    info.duration = 72.4;
    MediaTileGrid grid(&provider);
    grid.resize(400, 300);
    grid.setTiles({info});
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Photo, IMG_0000.JPG, 1:12 long"));
    EXPECT_TRUE(generator->requests.isEmpty());
    grid.show();
    ASSERT_EQ(generator->requests.size(), 1);
    EXPECT_EQ(generator->requests.first().pixelSize, 180);
    grid.hide();
    EXPECT_EQ(generator->cancelled, QList<int>{0});
}

// Tiles given whole, counting the ones the grid asks for.
class CountingTiles : public MediaTileListModel
{
public:
    using MediaTileListModel::MediaTileListModel;
    MediaTileInfo tile(int row) const override
    {
        asked.insert(row);
        return MediaTileListModel::tile(row);
    }
    mutable QSet<int> asked;
};

// Of ten thousand tiles the grid takes only the ones on screen, when it shows, when the list is replaced and when a
// tile on screen changes; a change below the screen costs nothing until it scrolls in.
TEST(MediaTileGrid, OnlyTheTilesOnScreenAreAskedOfTheModel)
{
    GridHarness h;
    CountingTiles model;
    model.setTiles(card(10000));
    h.grid->setModel(&model);
    const auto onScreen = [&] {
        QSet<int> rows;
        for (int i = 0; i < model.rowCount(); ++i)
            if (h.grid->tileRect(i).intersects(h.grid->viewport()->rect()))
                rows.insert(i);
        return rows;
    };
    EXPECT_TRUE(model.asked.isEmpty()) << "asked before the grid shows";
    h.grid->show();
    (void)h.grid->viewport()->grab();
    const QSet<int> top = onScreen();
    ASSERT_GT(top.size(), 6);
    EXPECT_EQ(model.asked, top);

    struct Case
    {
        const char *what;
        int changedRow;
        QSet<int> asked;
    };
    const QList<Case> cases{
        {"a tile below the screen", 9000, {}},
        {"a tile on screen", 1, top},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<MediaTileInfo> tiles = model.tiles();
        tiles[c.changedRow].status = {MediaTileInfo::Status::verified};
        model.asked.clear();
        model.setTiles(tiles);
        (void)h.grid->viewport()->grab();
        EXPECT_EQ(model.asked, c.asked);
    }

    // Following a copy, the tiles ahead of the screen ask for their pictures by their clips alone.
    model.asked.clear();
    h.grid->setFollowingCopy(true);
    EXPECT_GT(h.grid->liveThumbnails(), top.size());
    EXPECT_EQ(model.asked, top);
    h.grid->setFollowingCopy(false);

    // Another list: the tiles on screen, not the whole list.
    model.asked.clear();
    model.setTiles(card(9999));
    (void)h.grid->viewport()->grab();
    EXPECT_EQ(model.asked, onScreen());
    h.grid->setModel(nullptr);
}

TEST(MediaThumbnail, ShowsAPictureOnlyForTheKeyItWasLoadedFor)
{
    auto owned = std::make_unique<FakeThumbnailGenerator>();
    FakeThumbnailGenerator *generator = owned.get();
    generator->answerAtOnce = true;
    ThumbnailProvider provider(std::move(owned));
    Clip clip = card(1).first().clip;
    FakeMotionContext motion;
    MediaThumbnailLoader loader(&provider, motion);
    loader.show(clip, ThumbnailKey::of(clip, 44, 1));
    EXPECT_EQ(loader.image().width(), 44);
    // Another size is another key: the fallback until its own picture is known.
    generator->answerAtOnce = false;
    loader.show(clip, ThumbnailKey::of(clip, 44, 2));
    EXPECT_TRUE(loader.image().isNull());
    EXPECT_TRUE(loader.isLoading());
    generator->answer(generator->requests.last().id);
    EXPECT_EQ(loader.image().width(), 88);
    // Back to the first key: straight from the cache, no request.
    loader.show(clip, ThumbnailKey::of(clip, 44, 1));
    EXPECT_EQ(loader.image().width(), 44);
    EXPECT_EQ(generator->requests.size(), 2);
}

} // namespace

// The copying ring follows the copy linearly over a fifth of a second rather than jumping; with reduced motion it
// jumps. A ring first seen starts where the copy is.
TEST(MediaTileGrid, TheCopyingRingMovesToEachNewFractionInAFifthOfASecond)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        DesktopAppearance desktop = withMotion(reduced);
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, desktop);
        GridHarness h;
        theme.show(*h.grid);
        QList<MediaTileInfo> tiles = h.grid->tiles();
        const QString id = tiles.at(0).clip.relativePath;
        EXPECT_FALSE(h.grid->ringFraction(id));
        tiles[0].status = MediaTileInfo::Status::copyingAt(0.2);
        h.grid->setTiles(tiles);
        EXPECT_EQ(h.grid->ringFraction(id), 0.2);

        tiles[0].status = MediaTileInfo::Status::copyingAt(0.6);
        h.grid->setTiles(tiles);
        if (reduced) {
            EXPECT_EQ(h.grid->ringFraction(id), 0.6);
            continue;
        }
        EXPECT_EQ(h.grid->ringFraction(id), 0.2);
        theme.step(MediaTileGrid::ringSeconds / 2);
        EXPECT_NEAR(*h.grid->ringFraction(id), 0.4, 1e-6);
        theme.step(MediaTileGrid::ringSeconds / 2);
        EXPECT_EQ(h.grid->ringFraction(id), 0.6);
    }
}

namespace {

// The regions the viewport is asked to paint, as the window's turns deliver them.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *viewport) { viewport->installEventFilter(this); }

    // Lets the window draw what is pending, and gives the region drawn since the last call.
    QRegion drawn()
    {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        return std::exchange(m_region, QRegion());
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QRegion m_region;
};

} // namespace

// A change on one tile draws that tile, or the part of it that changed, again, and a scroll draws only the tiles it
// brings in: while an offload is followed, dozens of tiles change every frame, and drawing the whole view for each
// kept the window from taking the pictures in.
TEST(MediaTileGrid, AChangeDrawsOnlyWhatItChangedAndAScrollOnlyWhatItBringsIn)
{
    FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(false));
    GridHarness h;
    theme.show(*h.grid);
    QWidget *viewport = h.grid->viewport();
    PaintRecorder paints(viewport);
    (void)paints.drawn();
    const auto aligned = [viewport](const QRectF &rect) { return QRegion(rect.toAlignedRect() & viewport->rect()); };
    const auto within = [](const QRegion &drawn, const QRegion &allowed) { return (drawn - allowed).isEmpty(); };

    // A picture that arrives, and each step of its fade, draws the tile's picture block. The pictures asked before it
    // come first.
    const int index = h.grid->columns() + 1; // a tile with neighbours on every side
    const MediaTileInfo tile = h.grid->tile(index);
    while (h.generator->requestOf(tile.clip.url) < 0 && !h.generator->pendingIDs().isEmpty())
        ASSERT_TRUE(h.generator->answer(h.generator->pendingIDs().constFirst()));
    theme.step(1);
    (void)paints.drawn();
    ASSERT_TRUE(h.generator->answer(h.generator->requestOf(tile.clip.url)));
    const QRegion picture = aligned(MediaTilePainter::partRect(MediaTilePainter::Part::picture, h.grid->tileRect(index)));
    for (int frame = 0; frame < 4; ++frame) {
        const QRegion drawn = paints.drawn();
        EXPECT_FALSE(drawn.isEmpty()) << "frame " << frame << ": the picture was not drawn";
        EXPECT_TRUE(within(drawn, picture)) << "frame " << frame << ": drawn beyond the picture: "
                                            << drawn.boundingRect().width() << "×" << drawn.boundingRect().height();
        theme.step(MediaThumbnailLoader::fadeSeconds / 4);
    }
    theme.step(1);
    (void)paints.drawn();

    // A tile whose copy is verified draws that tile again, not its neighbours.
    QList<MediaTileInfo> tiles = h.grid->tiles();
    tiles[index].status = {MediaTileInfo::Status::verified};
    h.grid->setTiles(tiles);
    const QRectF rect = h.grid->tileRect(index);
    const QRegion drawn = paints.drawn();
    EXPECT_TRUE(drawn.intersects(rect.toAlignedRect()));
    EXPECT_TRUE(within(drawn, aligned(rect.adjusted(-4, -4, 4, 4))))
        << "drawn beyond the tile: " << drawn.boundingRect().width() << "×" << drawn.boundingRect().height();
    theme.step(1);
    (void)paints.drawn();

    // Scrolled down by 40 points, the view draws the strip that came in at its foot.
    QScrollBar *bar = h.grid->verticalScrollBar();
    bar->setValue(bar->value() + 40);
    const QRegion scrolled = paints.drawn();
    const QRect strip(0, viewport->height() - 40, viewport->width(), 40);
    EXPECT_FALSE(scrolled.isEmpty());
    EXPECT_TRUE(within(scrolled, strip)) << "drawn beyond the strip: " << scrolled.boundingRect().y() << "+"
                                         << scrolled.boundingRect().height();
}

// What a tile shows where it is drawn again in part is what drawing all of it shows there, pixel for pixel, for
// every look a tile has and each part that changes on its own, at a place between pixels as the grid's columns are.
TEST(MediaTilePainter, DrawingAPartOfATileGivesThePixelsOfTheWholeTile)
{
    FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(false));
    using S = MediaTileInfo::Status;
    struct Look
    {
        const char *name;
        S status;
        MediaTilePainter::State state;
        bool reoffload = false;
        bool includedShort = false;
        int sidecars = 0;
        std::optional<double> duration;
    };
    QImage picture(240, 160, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    MediaTilePainter::State plain;
    MediaTilePainter::State springing;
    springing.check = 0.5;
    MediaTilePainter::State overshooting;
    overshooting.check = 1.06;
    MediaTilePainter::State ring;
    ring.ringFraction = 0.4;
    ring.ringOpacity = 0.7;
    MediaTilePainter::State fading;
    fading.thumbnail = picture;
    fading.thumbnailOpacity = 0.45;
    MediaTilePainter::State selected;
    selected.isSelected = true;
    selected.selection = 0.6;
    selected.hover = 0.5;
    selected.thumbnail = picture;
    const QList<Look> looks{
        {"pending", {S::pending}, plain},
        {"pending again", {S::pending}, plain, true},
        {"copying", S::copyingAt(0.3), ring},
        {"verified, check springing", {S::verified}, springing},
        {"verified, check overshooting", {S::verified}, overshooting, false, false, 2, 12.5},
        {"offloaded before", {S::offloaded}, fading},
        {"skipped short clip", {S::skipped}, plain, false, false, 0, 1.0},
        {"included short clip", {S::pending}, selected, false, true, 3, 2.0},
        {"failed", {S::failed}, ring},
        {"not copied", {S::notCopied}, plain},
    };
    const QRectF tile(10.37, 7.81, 151.6, MediaTilePainter::height(151.6));
    const QRectF picturePart = MediaTilePainter::pictureRect(tile);
    const QList<std::pair<const char *, QRectF>> parts{
        {"picture", MediaTilePainter::partRect(MediaTilePainter::Part::picture, tile)},
        {"status badge", MediaTilePainter::partRect(MediaTilePainter::Part::statusBadge, tile)},
        {"ring", MediaTilePainter::partRect(MediaTilePainter::Part::ring, tile)},
        {"lines", QRectF(tile.left(), picturePart.bottom() + 2, tile.width(), tile.bottom() - picturePart.bottom())},
        {"a corner", QRectF(tile.left(), tile.top(), 14, 14)},
        {"a strip across", QRectF(tile.left() - 4, tile.top() + 40, tile.width() + 8, 9)},
        {"the picture's edge", QRectF(picturePart.left() + 1.2, picturePart.center().y(), 20, 6)},
    };
    const ResolvedTheme &resolved = theme.environment->theme();
    const auto draw = [&](const MediaTileInfo &info, const MediaTilePainter::State &state,
                          const std::optional<QRect> &part) {
        QImage image(180, 160, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(236, 236, 236));
        QPainter painter(&image);
        if (part) {
            painter.setClipRect(*part);
            MediaTilePainter::paint(painter, tile, info, state, resolved, QRectF(*part));
        } else {
            MediaTilePainter::paint(painter, tile, info, state, resolved);
        }
        return image;
    };
    for (const Look &look : looks) {
        MediaTileInfo info = card(1).first();
        info.name = QStringLiteral("20241214_Coast_A_0001_a_rather_long_name.JPG");
        info.status = look.status;
        info.outcome = QStringLiteral("The copy could not be read back");
        info.isReoffload = look.reoffload;
        info.isIncludedShort = look.includedShort;
        info.sidecars = look.sidecars;
        info.duration = look.duration;
        const QImage whole = draw(info, look.state, std::nullopt);
        for (const auto &[name, rect] : parts) {
            SCOPED_TRACE(std::string(look.name) + ", " + name);
            const QRect part = rect.toAlignedRect();
            const QImage inPart = draw(info, look.state, part);
            int differing = 0;
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = part.left(); x <= part.right(); ++x)
                    differing += whole.pixel(x, y) != inPart.pixel(x, y);
            EXPECT_EQ(differing, 0);
        }
    }
}
