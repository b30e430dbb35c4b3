#include "FakeThumbnailGenerator.h"
#include "MediaStageFixture.h"

#include "engine/OffloadSession.h"
#include "scanning/Ledger.h"
#include "stores/AppSettings.h"
#include "support/TestTree.h"
#include "ui/main/models/ClipsListModel.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/DateFilterPicker.h"
#include "ui/main/NameField.h"
#include "ui/main/NoPreviewPopover.h"
#include "ui/main/QuickDumpToggle.h"
#include "ui/main/RowCopyMotion.h"
#include "ui/main/StaggeredReveal.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"
#include "ui/theme/Crossfade.h"
#include "ui/theme/HoverLift.h"
#include "ui/theme/SmoothScroll.h"
#include "ui/theme/ThemeTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scanning/QtPrinters.h"
#include "ui/theme/MotionTuning.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestCard::clip;

namespace {

// The distinct colours inside `rect` of what `list` shows: one while the item there is not drawn at all.
int coloursIn(QWidget &view, QWidget *viewport, const QRect &rect)
{
    const QImage image = snapshot(view);
    // Clear of the list box's rounded corners and border.
    const QRect inner = rect.adjusted(10, 2, -10, -2);
    const QRect area(viewport->mapTo(&view, inner.topLeft()), inner.size());
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

struct Shown
{
    QWidget *viewport;
    QRect first; // the first entry's rectangle in the viewport
};

Shown shownOf(MediaStageFixture &f)
{
    if (f.view->shownList() == f.view->grid()) {
        const QString id = f.view->grid()->tileID(0);
        return {f.view->grid()->viewport(), f.view->grid()->itemRect(id)};
    }
    return {f.view->list()->viewport(), f.view->list()->visualRect(f.view->list()->listModel()->index(0, 0))};
}

double settled(int delays)
{
    return std::min(delays, StaggeredReveal::lastDelayed) * StaggeredReveal::stagger
           + MotionCurve::springy(MotionTuning::entrance).totalTime();
}

// A card of real files in the media stage, offloaded for real, whose copy the test steps through: some of its files
// are pipes, and the copy waits at each of them until the test lets it through. Whatever is still waiting when the
// value goes is let through and the run cancelled, so no copy outlives the test.
class SteppedOffload
{
public:
    // `files` photos, of which those at the positions `pipes` (in the list's order) are pipes.
    SteppedOffload(MediaStageFixture &f, int files, const QList<int> &pipes) : m_f(f)
    {
        CardInventory inventory;
        const QDateTime start(QDate(2024, 5, 3), QTime(10, 0), QTimeZone::utc());
        for (int i = 0; i < files; ++i) {
            const QString id = u"DCIM/100MSDCF/DSC%1.JPG"_s.arg(i, 5, 10, QChar(u'0'));
            Clip clip;
            clip.relativePath = id;
            clip.url = m_card.path(id);
            if (pipes.contains(i)) {
                m_card.makeFolder(u"DCIM/100MSDCF"_s);
                EXPECT_EQ(::mkfifo(QFile::encodeName(clip.url).constData(), 0600), 0);
                clip.size = 0;
                m_pipes.append(id);
            } else {
                m_card.writeRandom(id, 2000, quint32(i));
                clip.size = 2000;
            }
            clip.creationDate = start.addSecs(60 * i);
            clip.modificationDate = clip.creationDate;
            inventory.newClips.append(clip);
        }
        f.host.appSettings.setDestinationPath(m_destination.root());
        f.host.open({m_card.root(), u"EOS_DIGITAL"_s, u"1234-ABCD"_s}, inventory, {}, u"Coast"_s);
        f.model.flush();
        QCoreApplication::processEvents();
    }

    ~SteppedOffload() { (void)stop(); }

    // Cancels the run, letting whatever waits through, and waits until it has ended.
    [[nodiscard]] bool stop()
    {
        const std::shared_ptr<OffloadSession> session = m_f.host.current;
        if (!session || session->phase() != OffloadSession::Phase::running)
            return true;
        session->cancel();
        const bool ended = waitUntil(
            [&] {
                for (const QString &pipe : std::as_const(m_pipes))
                    feed(pipe);
                return session->phase() == OffloadSession::Phase::finished;
            },
            HangLimit::copyMsecs);
        EXPECT_TRUE(ended);
        return ended;
    }

    const QStringList &pipes() const { return m_pipes; }

    void start()
    {
        const QList<PlannedFile> plan = m_f.host.previewPlan(*m_f.host.current);
        ASSERT_FALSE(plan.isEmpty());
        m_f.host.current->start(plan, m_destination.root(), m_ledger);
        ASSERT_EQ(m_f.host.current->phase(), OffloadSession::Phase::running);
    }
    // Waits until the copy is at `id`.
    [[nodiscard]] bool reach(const QString &id)
    {
        return waitUntil([&] { return m_f.host.current->progress().currentID == id; });
    }
    // Waits until the copy of `id` is verified.
    [[nodiscard]] bool verify(const QString &id)
    {
        return waitUntil([&] { return m_f.host.current->verifiedIDs().contains(id); }, HangLimit::copyMsecs);
    }
    // Lets the copy waiting at the pipe `id` through.
    [[nodiscard]] bool release(const QString &id)
    {
        return waitUntil([&] { return feed(id); });
    }

private:
    // Ends the pipe when the copy is reading it: an empty file, copied and verified as any other. Nothing is
    // written, since writing would change the pipe's time under the copy, which then counts its source as changed.
    bool feed(const QString &pipe)
    {
        const int fd = ::open(QFile::encodeName(m_card.path(pipe)).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    // In memory where the machine offers it: the flushes of every copy then cost nothing.
    static QString memory() { return QFileInfo(u"/dev/shm"_s).isWritable() ? u"/dev/shm"_s : QDir::tempPath(); }

    MediaStageFixture &m_f;
    TestTree m_card{memory()};
    TestTree m_destination{memory()};
    TestTree m_ledgerFolder{memory()};
    std::shared_ptr<Ledger> m_ledger = std::make_shared<Ledger>(m_ledgerFolder.path(u"ledger.json"_s));
    QStringList m_pipes;
};

} // namespace

// The files to copy come in once per session, the rows and the tiles alike: each starts transparent 14 points to the
// right and slides in on a spring, 35 ms after the one before it. With reduced motion they all fade in together in
// place. A new session plays it again.
TEST(MediaStageMotion, TheFilesToCopyComeInStaggeredOncePerSession)
{
    for (const MediaLayout layout : {MediaLayout::list, MediaLayout::grid}) {
        for (const bool reduced : {false, true}) {
            SCOPED_TRACE(std::string(layout == MediaLayout::grid ? "grid, " : "rows, ") + motionName(reduced));
            FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
            MediaStageFixture f;
            f.host.appSettings.setMediaLayout(layout);
            f.openRealisticCard();
            theme.show(*f.view, QSize(720, 760));
            QCoreApplication::processEvents();
            const StaggeredReveal &reveal = *f.view->reveal();
            for (int session = 0; session < 2; ++session) {
                SCOPED_TRACE(session == 0 ? "first session" : "next session");
                ASSERT_TRUE(reveal.isRevealed());
                const Shown shown = shownOf(f);
                ASSERT_FALSE(shown.first.isEmpty());
                const double start = reduced ? 0 : StaggeredReveal::shift;
                EXPECT_EQ(reveal.pose(0).opacity, 0);
                EXPECT_EQ(reveal.pose(0).offset, start);
                EXPECT_EQ(coloursIn(*f.view, shown.viewport, shown.first), 1) << "the first entry is drawn already";

                theme.step(0.1);
                EXPECT_GT(reveal.pose(0).opacity, 0);
                EXPECT_LT(reveal.pose(0).opacity, 1);
                if (reduced) {
                    EXPECT_EQ(reveal.pose(0).offset, 0);
                    EXPECT_EQ(reveal.pose(3).opacity, reveal.pose(0).opacity) << "the fade has no delay";
                } else {
                    EXPECT_GT(reveal.pose(0).offset, 0);
                    EXPECT_LT(reveal.pose(0).offset, StaggeredReveal::shift);
                    // The fourth waits 3 × 35 ms.
                    EXPECT_EQ(reveal.pose(3).opacity, 0);
                    EXPECT_EQ(reveal.pose(3).offset, StaggeredReveal::shift);
                }

                const int entries = f.view->shownList() == f.view->grid() ? f.view->grid()->count()
                                                                          : f.view->list()->listModel()->rowCount();
                ASSERT_GE(entries, 6);
                theme.run((reduced ? StaggeredReveal::reducedFade : settled(entries - 1)) - 0.1 + 1.0 / 60);
                EXPECT_FALSE(reveal.isMoving());
                for (const int index : {0, 3, entries - 1}) {
                    EXPECT_EQ(reveal.pose(index).opacity, 1) << index;
                    EXPECT_EQ(reveal.pose(index).offset, 0) << index;
                }
                EXPECT_GT(coloursIn(*f.view, shown.viewport, shown.first), 8);

                // Another card: its files come in again.
                f.openRealisticCard();
            }
        }
    }
}

// The files offloaded before and the short clips left on the card have no entrance.
TEST(MediaStageMotion, TheOtherListsShowTheirFilesAtOnce)
{
    for (const MediaLayout layout : {MediaLayout::list, MediaLayout::grid}) {
        for (const ListScope scope : {ListScope::offloaded, ListScope::skipped}) {
            FrozenTheme theme;
            MediaStageFixture f;
            f.host.appSettings.setSkipShortClips(true);
            f.host.appSettings.setMediaLayout(layout);
            f.openRealisticCard();
            theme.show(*f.view, QSize(720, 760));
            QCoreApplication::processEvents();
            ASSERT_EQ(f.view->reveal()->pose(0).opacity, 0); // the files to copy have only just begun to come in
            f.model.setScope(scope);
            QCoreApplication::processEvents();
            ASSERT_EQ(f.model.shownScope(), scope);
            const Shown shown = shownOf(f);
            ASSERT_FALSE(shown.first.isEmpty());
            EXPECT_GT(coloursIn(*f.view, shown.viewport, shown.first), 8)
                << (layout == MediaLayout::grid ? "grid " : "rows ") << int(scope);
        }
    }
}

// Of a card with thousands of files only the rows on screen come in; the others are in place from the start, so the
// entrance costs the painting of one screen of rows per frame.
TEST(MediaStageMotion, OfThousandsOfFilesOnlyThoseOnScreenComeIn)
{
    for (const MediaLayout layout : {MediaLayout::list, MediaLayout::grid}) {
        FrozenTheme theme;
        MediaStageFixture f;
        f.host.appSettings.setMediaLayout(layout);
        CardInventory inventory;
        for (int i = 0; i < 3000; ++i)
            inventory.newClips.append(clip(u"DCIM/100MSDCF/DSC%1.JPG"_s.arg(i, 5, 10, QChar(u'0')), 1000, 3, i));
        f.openCard(inventory);
        theme.show(*f.view, QSize(720, 760));
        QCoreApplication::processEvents();
        const StaggeredReveal &reveal = *f.view->reveal();
        ASSERT_TRUE(reveal.isRevealed());
        EXPECT_EQ(reveal.pose(0).opacity, 0);
        EXPECT_EQ(reveal.pose(40).opacity, 1);
        EXPECT_EQ(reveal.pose(2999).opacity, 1);
        EXPECT_EQ(reveal.pose(2999).offset, 0);
    }
}

// Flipping quick dump moves everything that follows it on one spring: the fields and the list fade from their look
// before the flip to the new one. With reduced motion the new look is there at once.
TEST(MediaStageMotion, FlippingQuickDumpFadesTheStageOnASpring)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        MediaStageFixture f;
        f.openRealisticCard();
        theme.show(*f.view, QSize(720, 760));
        theme.run(2.0); // the entrance is over
        Crossfade &fade = *f.view->quickDumpFade();
        ASSERT_FALSE(fade.isVisible());
        QCheckBox *box = f.view->quickDump()->checkBox();
        ASSERT_TRUE(box->isEnabled());

        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        ASSERT_TRUE(f.host.appSettings.quickDump());
        if (reduced) {
            EXPECT_FALSE(fade.isVisible());
            EXPECT_EQ(fade.oldLook(), 0);
            continue;
        }
        EXPECT_TRUE(fade.isVisible());
        EXPECT_EQ(fade.oldLook(), 1);
        EXPECT_EQ(fade.geometry(), fade.parentWidget()->rect());
        theme.step(0.06);
        EXPECT_GT(fade.oldLook(), 0);
        EXPECT_LT(fade.oldLook(), 1);
        theme.run(MotionCurve::springy(MotionTuning::toggle).totalTime());
        EXPECT_EQ(fade.oldLook(), 0);
        EXPECT_FALSE(fade.isVisible());
    }
}

// The note that a file has no preview goes by itself once the stage clears it; closing it by hand clears it in the
// stage.
TEST(MediaStageMotion, TheNoPreviewNoteGoesByItself)
{
    MediaStageFixture f;
    f.model.listSelection().setNoPreviewInterval(300);
    f.openRealisticCard();
    f.view->show();
    const auto raise = [&f] {
        f.model.listSelection().setNoPreviewID(u"DCIM/100MSDCF/A001C003.BRAW"_s);
        QPointer<NoPreviewPopover> popover;
        EXPECT_TRUE(waitUntil(
            [&] { return (popover = f.view->findChild<NoPreviewPopover *>()) && popover->isVisible(); }));
        return popover;
    };
    QPointer<NoPreviewPopover> popover = raise();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(waitUntil([&] { return !popover || !popover->isVisible(); })) << "the note stayed";
    EXPECT_FALSE(f.model.listSelection().noPreviewID());

    f.model.listSelection().setNoPreviewInterval(60'000);
    popover = raise();
    ASSERT_TRUE(popover);
    popover->close();
    EXPECT_FALSE(f.model.listSelection().noPreviewID());
}

// The project field's accent ring fades in over 0.15 seconds as the field takes the keyboard focus and out as it
// loses it; a fade moves nothing, so it plays with reduced motion too.
TEST(MediaStageMotion, TheProjectFieldsFocusRingFadesInAndOut)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        MediaStageFixture f;
        f.openRealisticCard();
        theme.show(*f.view, QSize(720, 760));
        QApplication::setActiveWindow(f.view.get());
        f.view->dates()->modeBox()->setFocus();
        theme.run(2.0);
        NameField &field = *f.view->nameField();
        ASSERT_EQ(field.ringStrength(), 0);
        const QRect edit = field.lineEdit()->geometry();
        // On the ring's stroke, halfway along the field's top edge.
        const QPoint onRing = field.mapTo(f.view.get(), QPoint(edit.center().x(), edit.top() - 2));
        const QColor resting = snapshot(*f.view).pixelColor(onRing);

        field.lineEdit()->setFocus();
        ASSERT_TRUE(field.lineEdit()->hasFocus());
        EXPECT_EQ(field.ringStrength(), 0);
        theme.step(NameField::ringSeconds / 2);
        EXPECT_GT(field.ringStrength(), 0.3);
        EXPECT_LT(field.ringStrength(), 1);
        const QColor half = snapshot(*f.view).pixelColor(onRing);
        theme.step(NameField::ringSeconds / 2);
        EXPECT_EQ(field.ringStrength(), 1);
        const QColor full = snapshot(*f.view).pixelColor(onRing);
        EXPECT_FALSE(colorNear(half, full, 4)) << "the ring came at once";
        EXPECT_FALSE(colorNear(resting, half, 4));

        f.view->dates()->modeBox()->setFocus();
        EXPECT_EQ(field.ringStrength(), 1);
        theme.run(NameField::ringSeconds);
        EXPECT_EQ(field.ringStrength(), 0);
        EXPECT_TRUE(colorNear(snapshot(*f.view).pixelColor(onRing), resting, 1));
    }
}

// Including a short clip eases the lists from their old look to the new one over a quarter of a second; with reduced
// motion the clip simply moves.
TEST(MediaStageMotion, IncludingAShortClipEasesTheListsOver)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        MediaStageFixture f;
        f.host.appSettings.setSkipShortClips(true);
        f.openRealisticCard();
        theme.show(*f.view, QSize(720, 760));
        theme.run(2.0);
        f.model.setScope(ListScope::skipped);
        QCoreApplication::processEvents();
        ASSERT_EQ(f.model.shownScope(), ListScope::skipped);
        ClipsListView &list = *f.view->list();
        ASSERT_EQ(list.listModel()->rowCount(), 1);
        Crossfade &fade = *f.view->listFade();
        ASSERT_FALSE(fade.isVisible());

        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          ClipsRowDelegate::includeButtonRect(list.visualRect(list.listModel()->index(0, 0))).center());
        f.model.flush();
        EXPECT_TRUE(f.host.current->skippedShort().clips.isEmpty()) << "the clip was not included";
        if (reduced) {
            EXPECT_FALSE(fade.isVisible());
            continue;
        }
        EXPECT_TRUE(fade.isVisible());
        EXPECT_EQ(fade.oldLook(), 1);
        theme.step(ClipsStageView::includeSeconds / 2);
        EXPECT_GT(fade.oldLook(), 0.2);
        EXPECT_LT(fade.oldLook(), 0.8);
        theme.run(ClipsStageView::includeSeconds / 2);
        EXPECT_EQ(fade.oldLook(), 0);
        EXPECT_FALSE(fade.isVisible());
    }
}

// During an offload the list and the grid keep the file being copied in their middle: when the copy moves on to a
// file further down, they glide there over 0.35 seconds on an ease-in-out rather than jump. With reduced motion they
// jump.
TEST(MediaStageMotion, DuringAnOffloadTheListsGlideToTheFileBeingCopied)
{
    for (const MediaLayout layout : {MediaLayout::list, MediaLayout::grid}) {
        for (const bool reduced : {false, true}) {
            SCOPED_TRACE(std::string(layout == MediaLayout::grid ? "grid, " : "rows, ") + motionName(reduced));
            FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
            MediaStageFixture f;
            f.host.appSettings.setMediaLayout(layout);
            // A short window: a file half way down a card of fifty is well off screen.
            SteppedOffload run(f, 50, {0, 25});
            theme.show(*f.view, QSize(720, 560));
            theme.run(2.0); // the entrance is over
            auto *area = qobject_cast<QAbstractScrollArea *>(f.view->shownList());
            ASSERT_TRUE(area);
            QScrollBar *bar = area->verticalScrollBar();
            const QString &first = run.pipes().at(0), &far = run.pipes().at(1);
            const auto rectOf = [&](const QString &id) {
                return layout == MediaLayout::grid ? f.view->grid()->itemRect(id) : f.view->list()->itemRect(id);
            };
            // How far the file's row or tile sits below the middle of the view.
            const auto offCentre = [&](const QString &id) {
                return rectOf(id).center().y() - area->viewport()->height() / 2;
            };

            run.start();
            ASSERT_TRUE(run.reach(first));
            EXPECT_EQ(bar->value(), 0) << "the first file is at the top already";
            ASSERT_TRUE(run.release(first));
            ASSERT_TRUE(run.reach(far));
            // Where the view has the far file in its middle: more than a screen down, and within reach.
            const int middle = bar->value() + offCentre(far);
            ASSERT_GT(middle, area->viewport()->height());
            ASSERT_LT(middle, bar->maximum());
            if (reduced) {
                EXPECT_LE(std::abs(offCentre(far)), 1) << "the view did not jump to the file";
                EXPECT_FALSE(theme.animating());
                continue;
            }
            EXPECT_EQ(bar->value(), 0) << "the view jumped";
            const int from = bar->value();
            const int to = middle;
            const std::function<double()> position = [bar] { return double(bar->value()); };
            const Trace glide =
                follow(theme, SmoothScroll::seconds + 1.0 / 60, {position}, SmoothScroll::seconds / 2)[0];
            // Half way through the time, half way there; at the end, the file in the middle.
            EXPECT_NEAR(glide.at, from + (to - from) * 0.5, (to - from) * 0.1);
            EXPECT_EQ(glide.last, to);
            EXPECT_LE(std::abs(offCentre(far)), 1);
            EXPECT_EQ(glide.highest, to) << "it went past the file";
        }
    }
}

// On a fast offload the files finish faster than the view glides: each new file moves the glide on without starting
// it again, so the row or tile being copied never leaves the view, and once the copy waits the view comes to rest
// with it in the middle. In the list the brightest highlight is always on the row being copied, as the status row
// names it.
TEST(MediaStageMotion, FilesFinishingFasterThanTheGlideStayInViewAndHighlighted)
{
    for (const MediaLayout layout : {MediaLayout::list, MediaLayout::grid}) {
        SCOPED_TRACE(layout == MediaLayout::grid ? "grid" : "rows");
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(false));
        MediaStageFixture f;
        f.host.appSettings.setMediaLayout(layout);
        // The copy waits at every fifth file; the four between go through at once.
        QList<int> pipes;
        for (int i = 0; i <= 100; i += 5)
            pipes.append(i);
        SteppedOffload run(f, 130, pipes);
        theme.show(*f.view, QSize(720, 560));
        theme.run(2.0);
        auto *area = qobject_cast<QAbstractScrollArea *>(f.view->shownList());
        ASSERT_TRUE(area);
        const auto rectOf = [&](const QString &id) {
            return layout == MediaLayout::grid ? f.view->grid()->itemRect(id) : f.view->list()->itemRect(id);
        };
        const auto inView = [&](const QString &id) -> ::testing::AssertionResult {
            const QRect rect = rectOf(id);
            if (!rect.isEmpty() && area->viewport()->rect().contains(rect))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the file being copied is at y " << rect.top() << " of a view "
                                                 << area->viewport()->height() << " high";
        };
        const auto brightest = [&](const QString &id) -> ::testing::AssertionResult {
            if (layout == MediaLayout::grid)
                return ::testing::AssertionSuccess();
            ClipsListView &list = *f.view->list();
            const double current = list.rowLook(id).highlight;
            const auto [first, last] = list.shownRows();
            for (int row = first; row <= last; ++row) {
                const QString other = list.listModel()->item(row).id;
                if (list.rowLook(other).highlight > current)
                    return ::testing::AssertionFailure() << other.toStdString() << " is lit "
                                                         << list.rowLook(other).highlight << ", the file being copied "
                                                         << current;
            }
            return ::testing::AssertionSuccess();
        };

        run.start();
        for (qsizetype i = 0; i + 1 < run.pipes().size(); ++i) {
            const QString &at = run.pipes().at(i);
            ASSERT_TRUE(run.reach(at));
            // Two frames, far less than a glide, and the copy moves on.
            for (int frame = 0; frame <= 2; ++frame) {
                EXPECT_TRUE(inView(at)) << at.toStdString() << ", frame " << frame;
                EXPECT_TRUE(brightest(at)) << at.toStdString() << ", frame " << frame;
                theme.step(1.0 / 60);
            }
            ASSERT_TRUE(run.release(at));
        }
        const QString &last = run.pipes().last();
        ASSERT_TRUE(run.reach(last));
        theme.run(SmoothScroll::seconds + 0.1);
        EXPECT_TRUE(inView(last));
        EXPECT_LE(std::abs(rectOf(last).center().y() - area->viewport()->height() / 2), 1)
            << "the view did not come to rest on the file being copied";
    }
}

// While the grid glides after a copy that outruns the pictures (one made at a time, as while an offload copies, one a
// frame, and five files copied every three frames), the pictures go to the tiles that stay in view: once the glide is
// under way, at least half the tiles in view show their picture, where pictures made in the order asked went to tiles
// about to leave and left every tile in view a placeholder.
TEST(MediaStageMotion, TheTilesInViewGetTheirPicturesWhileTheGridFollowsTheCopy)
{
    FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(false));
    auto owned = std::make_unique<FakeThumbnailGenerator>();
    FakeThumbnailGenerator &generator = *owned;
    ThumbnailProvider provider(std::move(owned));
    MediaStageFixture f;
    f.view = std::make_unique<ClipsStageView>(f.model, &provider);
    f.host.appSettings.setMediaLayout(MediaLayout::grid);
    QList<int> pipes;
    for (int i = 0; i <= 150; i += 5)
        pipes.append(i);
    SteppedOffload run(f, 180, pipes);
    theme.show(*f.view, QSize(720, 560));
    theme.run(2.0);
    MediaStageGrid &grid = *f.view->grid();
    ASSERT_TRUE(grid.isVisible());
    provider.setThrottled(true);
    const auto makeOne = [&] {
        const QList<int> pending = generator.pendingIDs();
        for (const int id : pending)
            generator.answer(id);
    };
    // The tiles wholly in view, and how many of them show their picture.
    const auto pictured = [&] {
        std::pair<int, int> counts{0, 0};
        const auto [first, last] = grid.shownRange();
        for (int index = first; index <= last; ++index) {
            const QString id = grid.tileID(index);
            if (!grid.viewport()->rect().contains(grid.itemRect(id)))
                continue;
            ++counts.second;
            counts.first += !grid.tileState(id).thumbnail.isNull();
        }
        return counts;
    };

    run.start();
    int made = 0;
    int shown = 0;
    for (qsizetype i = 0; i + 1 < run.pipes().size(); ++i) {
        const QString &at = run.pipes().at(i);
        ASSERT_TRUE(run.reach(at));
        for (int frame = 0; frame <= 2; ++frame) {
            makeOne();
            theme.step(1.0 / 60);
        }
        const auto [withPicture, inView] = pictured();
        ASSERT_GT(inView, 0);
        if (i >= run.pipes().size() / 2) {
            made += withPicture;
            shown += inView;
        }
        ASSERT_TRUE(run.release(at));
    }
    EXPECT_GE(2 * made, shown) << made << " of " << shown << " tiles in view showed their picture";
}

// A run that ends while a file is being copied leaves nothing spinning: the row's spinner stops and its highlight
// goes as the copy moves on, though no file comes after.
TEST(MediaStageMotion, NothingSpinsOnceTheRunHasEnded)
{
    FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(false));
    MediaStageFixture f;
    f.host.appSettings.setMediaLayout(MediaLayout::list);
    SteppedOffload run(f, 6, {3});
    theme.show(*f.view, QSize(720, 560));
    theme.run(2.0);
    ClipsListView &list = *f.view->list();
    const QString held = run.pipes().first();
    run.start();
    ASSERT_TRUE(run.reach(held));
    theme.run(RowCopyMotion::highlightSeconds + 0.1);
    ASSERT_TRUE(list.isSpinnerTurning());
    ASSERT_EQ(list.rowLook(held).highlight, 1.0);

    ASSERT_TRUE(run.stop());
    theme.run(RowCopyMotion::highlightSeconds + 0.1);
    EXPECT_FALSE(list.isSpinnerTurning());
    const auto [first, last] = list.shownRows();
    ASSERT_LE(first, last);
    for (int row = first; row <= last; ++row) {
        const QString id = list.listModel()->item(row).id;
        EXPECT_EQ(list.rowLook(id).highlight, 0.0) << id.toStdString() << " is still drawn as being copied";
    }
}

// The row of the file being copied brings its highlight in over a quarter of a second on an ease-in-out, and lets it
// go the same way when the copy moves on; the check of its verified copy springs in from a fifth of its size,
// overshooting a little. With reduced motion each is there at once.
TEST(MediaStageMotion, TheCopiedRowsHighlightEasesAndItsCheckSpringsIn)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        MediaStageFixture f;
        SteppedOffload run(f, 6, {0, 1});
        theme.show(*f.view, QSize(720, 760));
        theme.run(2.0);
        ClipsListView &list = *f.view->list();
        const QString &a = run.pipes().at(0), &b = run.pipes().at(1);
        const auto highlight = [&list](const QString &id) -> std::function<double()> {
            return [&list, id] { return list.rowLook(id).highlight; };
        };
        const auto check = [&list](const QString &id) -> std::function<double()> {
            return [&list, id] { return list.rowLook(id).check; };
        };
        // On the accent bar at the leading edge of the highlight.
        const QRect row = list.itemRect(a);
        const QPoint onBar = list.viewport()->mapTo(f.view.get(), QPoint(row.left() + 4, row.center().y()));
        const QColor resting = snapshot(*f.view).pixelColor(onBar);

        run.start();
        ASSERT_TRUE(run.reach(a));
        if (reduced) {
            EXPECT_EQ(highlight(a)(), 1.0);
        } else {
            EXPECT_EQ(highlight(a)(), 0.0) << "the highlight came at once";
            // Half way through the time, half way in.
            theme.step(RowCopyMotion::highlightSeconds / 2);
            EXPECT_NEAR(highlight(a)(), 0.5, 0.01);
            const QColor half = snapshot(*f.view).pixelColor(onBar);
            theme.run(RowCopyMotion::highlightSeconds / 2);
            EXPECT_EQ(highlight(a)(), 1.0);
            const QColor full = snapshot(*f.view).pixelColor(onBar);
            EXPECT_FALSE(colorNear(half, full, 4)) << "the highlight is drawn at once";
            EXPECT_FALSE(colorNear(half, resting, 4));
        }
        EXPECT_FALSE(list.rowsMoving());

        ASSERT_TRUE(run.release(a));
        ASSERT_TRUE(run.reach(b));
        ASSERT_TRUE(run.verify(a));
        // A frame past the spring's settling time.
        const double settle =
            MotionCurve::springy(MotionTuning::status).totalTime() + 1.0 / 60;
        const std::vector<Trace> t =
            follow(theme, settle, {highlight(a), highlight(b), check(a)}, RowCopyMotion::highlightSeconds);
        const Trace &left = t[0], &entered = t[1], &checked = t[2];
        EXPECT_EQ(left.first, reduced ? 0.0 : 1.0);
        EXPECT_EQ(entered.first, reduced ? 1.0 : 0.0);
        EXPECT_EQ(checked.first, reduced ? 1.0 : 0.0);
        // The highlights have moved within their quarter of a second; the check overshoots and settles.
        EXPECT_EQ(left.at, 0.0);
        EXPECT_EQ(entered.at, 1.0);
        EXPECT_EQ(checked.highest > 1.05, !reduced) << checked.highest;
        EXPECT_EQ(checked.last, 1.0);
        EXPECT_FALSE(list.rowsMoving());
    }
}

// A tile's copying ring fades in as its file's copy starts and out as it ends, on the tile's status spring; with
// reduced motion it comes and goes at once.
TEST(MediaStageMotion, TheCopyingRingFadesInAndOutOnTheStatusSpring)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        MediaStageFixture f;
        f.host.appSettings.setMediaLayout(MediaLayout::grid);
        SteppedOffload run(f, 6, {0, 1});
        theme.show(*f.view, QSize(720, 760));
        theme.run(2.0);
        MediaStageGrid &grid = *f.view->grid();
        const QString &a = run.pipes().at(0), &b = run.pipes().at(1);
        const auto ring = [&grid](const QString &id) -> std::function<double()> {
            return [&grid, id] { return grid.ringOpacity(id); };
        };
        // A frame past the spring's settling time.
        const double settle =
            MotionCurve::springy(MotionTuning::status).totalTime() + 1.0 / 60;

        run.start();
        ASSERT_TRUE(run.reach(a));
        const Trace in = follow(theme, settle, {ring(a)}, 0.05)[0];
        EXPECT_EQ(in.first, reduced ? 1.0 : 0.0);
        if (!reduced) {
            EXPECT_GT(in.at, 0.05);
            EXPECT_LT(in.at, 0.95);
        }
        EXPECT_EQ(in.last, 1.0);

        ASSERT_TRUE(run.release(a));
        ASSERT_TRUE(run.reach(b));
        ASSERT_TRUE(run.verify(a));
        ASSERT_EQ(grid.tile(grid.indexOf(a)).status.kind, MediaTileInfo::Status::verified);
        const std::vector<Trace> t = follow(theme, settle, {ring(a), ring(b)}, 0.05);
        const Trace &out = t[0], &next = t[1];
        EXPECT_EQ(out.first, reduced ? 0.0 : 1.0);
        EXPECT_EQ(next.first, reduced ? 1.0 : 0.0);
        if (!reduced) {
            EXPECT_GT(out.at, 0.05);
            EXPECT_LT(out.at, 0.95);
        }
        EXPECT_EQ(out.last, 0.0);
        EXPECT_EQ(next.last, 1.0);
    }
}

// Each tile answers the pointer on its own: moving straight from one tile to the next, the tile left settles back
// while the next one rises, neither jumping. With reduced motion both tints fade over a tenth of a second and nothing
// grows.
TEST(MediaStageMotion, MovingFromTileToTileTheTileLeftSettlesWhileTheNextRises)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(motionName(reduced));
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, withMotion(reduced));
        MediaStageFixture f;
        f.host.appSettings.setMediaLayout(MediaLayout::grid);
        f.openRealisticCard();
        theme.show(*f.view, QSize(720, 760));
        theme.run(2.0);
        MediaStageGrid &grid = *f.view->grid();
        const QString a = grid.tileID(0), b = grid.tileID(1);
        const auto lift = [&grid](const QString &id) -> std::function<double()> {
            return [&grid, id] { return grid.lifts().amount(id); };
        };
        const auto scale = [&grid](const QString &id) -> std::function<double()> {
            return [&grid, id] { return grid.lifts().scale(id); };
        };

        QTest::mouseMove(grid.viewport(), grid.itemRect(a).center());
        theme.run(1.0);
        ASSERT_EQ(lift(a)(), 1.0);

        QTest::mouseMove(grid.viewport(), grid.itemRect(b).center());
        const std::vector<Trace> t =
            follow(theme, 1.0, {lift(a), lift(b), scale(a), scale(b)}, reduced ? 0.05 : 0.1);
        expectHoverHandOver(t, reduced, HoverLift::liftScale);
    }
}
