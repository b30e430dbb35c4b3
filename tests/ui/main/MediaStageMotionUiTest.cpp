#include "MediaStageFixture.h"

#include "stores/AppSettings.h"
#include "ui/main/models/ClipsListModel.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsRowDelegate.h"
#include "ui/main/MediaStageGrid.h"
#include "ui/main/DateFilterPicker.h"
#include "ui/main/NameField.h"
#include "ui/main/NoPreviewPopover.h"
#include "ui/main/QuickDumpToggle.h"
#include "ui/main/StaggeredReveal.h"
#include "ui/theme/Crossfade.h"
#include "ui/theme/ThemeTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTest>

#include "scanning/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestCard::clip;

namespace {

DesktopAppearance motion(bool reduced)
{
    DesktopAppearance desktop;
    desktop.reducedMotion = reduced;
    return desktop;
}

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
           + MotionCurve::springy(StaggeredReveal::response, StaggeredReveal::damping).totalTime();
}

} // namespace

// The files to copy come in once per session, the rows and the tiles alike: each starts transparent 14 points to the
// right and slides in on a spring, 35 ms after the one before it. With reduced motion they all fade in together in
// place. A new session plays it again.
TEST(MediaStageMotion, TheFilesToCopyComeInStaggeredOncePerSession)
{
    for (const MediaLayout layout : {MediaLayout::list, MediaLayout::grid}) {
        for (const bool reduced : {false, true}) {
            SCOPED_TRACE(std::string(layout == MediaLayout::grid ? "grid" : "rows")
                         + (reduced ? ", reduced motion" : ", full motion"));
            FrozenTheme theme(ThemeID::standard, AppAppearance::light, motion(reduced));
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
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, motion(reduced));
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
        theme.run(MotionCurve::springy(QuickDumpToggle::response, QuickDumpToggle::damping).totalTime());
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return (popover = f.view->findChild<NoPreviewPopover *>()) && popover->isVisible(); },
                                    5000));
        return popover;
    };
    QPointer<NoPreviewPopover> popover = raise();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover || !popover->isVisible(); }, 5000)) << "the note stayed";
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
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, motion(reduced));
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
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        FrozenTheme theme(ThemeID::standard, AppAppearance::light, motion(reduced));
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
