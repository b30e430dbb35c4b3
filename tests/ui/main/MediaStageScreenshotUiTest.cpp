/*
 * Renders the media stage off a fixture in four combinations of layout, list scope and appearance,
 * and checks that each gives a picture. For each shot the test prepares the fixture's settings,
 * card, scope and selection, then render() hosts the fixture's view in a themed window and grabs
 * it. save() writes the result only when a folder is configured, so the rendering itself is
 * exercised either way.
 */
#include "MediaStageFixture.h"

#include "ui/main/ClipsListView.h"
#include "ui/theme/FrameClock.h"
#include "ui/theme/ThemeBackground.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The stage on the window background, in a theme environment whose animations are run to their end.
QImage render(MediaStageFixture &f, AppAppearance appearance)
{
    ThemeBackground background;
    auto clock = std::make_unique<ManualFrameClock>(1000);
    // Taken before the move below empties clock; the loop still needs it to advance time.
    ManualFrameClock *time = clock.get();
    auto *environment = new ThemeEnvironment(std::move(clock), FrameTicker::Mode::manual, &background);
    environment->setAppearance(appearance);
    auto *layout = new QVBoxLayout(&background);
    layout->setContentsMargins(12, 12, 12, 12);
    f.view->setParent(&background);
    layout->addWidget(f.view.get());
    environment->attach(&background);
    background.resize(760, 820);
    background.show();
    f.model.flush();
    // 150 steps of 1/60 second move the clock on by 2.5 seconds; an animation lasting longer would
    // be grabbed midway.
    for (int frame = 0; frame < 150; ++frame) {
        time->advance(1.0 / 60.0);
        environment->ticker().tick();
    }
    const QImage image = background.grab().toImage();
    // The fixture owns the view, so it must leave the window before background is destroyed, which
    // would delete it as a child.
    f.view->setParent(nullptr);
    return image;
}

void save(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // A failed assertion here returns from save() alone: the test is marked failed, but the loop
    // goes on to the next shot.
    ASSERT_TRUE(image.save(folder + u'/' + name));
}

} // namespace

// Renders a realistic card as rows and as tiles, and its offloaded and skipped lists. With ORVEL_SCREENSHOT_DIR set,
// the pictures are written there (the project's screenshots are made that way, under Xvfb).
TEST(MediaStageScreenshots, ListGridOffloadedAndSkipped)
{
    struct Shot
    {
        const char *file;
        MediaLayout layout;
        ListScope scope;
        AppAppearance appearance;
    };
    const Shot shots[] = {
        {"media-stage-list.png", MediaLayout::list, ListScope::toCopy, AppAppearance::dark},
        {"media-stage-grid.png", MediaLayout::grid, ListScope::toCopy, AppAppearance::dark},
        {"media-stage-offloaded-grid.png", MediaLayout::grid, ListScope::offloaded, AppAppearance::light},
        {"media-stage-skipped-list.png", MediaLayout::list, ListScope::skipped, AppAppearance::light},
    };
    for (const Shot &shot : shots) {
        // A new fixture for each shot keeps scope and selection from carrying over.
        MediaStageFixture f;
        f.host.appSettings.setMediaLayout(shot.layout);
        f.openRealisticCard();
        f.host.current->setProjectInput(u"Coastline"_s);
        f.host.appSettings.setRecentProjects({u"Coastline"_s, u"Harbour"_s});
        f.model.setScope(shot.scope);
        f.model.flush();
        const QStringList order = f.model.order();
        ASSERT_GE(order.size(), 1) << shot.file;
        f.model.listSelection().click(order.first(), ClipSelection::Modifier::none, 1);
        // Index 2 needs three entries; a shorter list gets the first click only.
        if (order.size() > 2)
            f.model.listSelection().click(order.at(2), ClipSelection::Modifier::command, 1);
        const QImage image = render(f, shot.appearance);
        ASSERT_FALSE(image.isNull());
        save(image, QString::fromLatin1(shot.file));
    }
}
