// The media list's Video and Photo segments in the window the application assembles, switched live between light and
// dark and back again: where each segment's symbol is drawn in the appearance the window started in, the window paints
// it after every switch, standing out (3:1) from the segment behind it, and not in the ink of the appearance left.
#include "CardApp.h"
#include "Contrast.h"
#include "Painted.h"

#include "app/cards/CardController.h"
#include "engine/OffloadSession.h"
#include "ui/main/CategoryPicker.h"
#include "ui/main/MainWindow.h"
#include "support/HangLimit.h"

#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Case
{
    AppAppearance from;
    AppAppearance to;
    const char *name;
};

class KindSymbols : public testing::TestWithParam<Case>
{
};

// Where a segment draws its symbol, in the segment's own pixels: of the pixels that change when the symbol is swapped
// for a clear picture (the words may move with it), those within one symbol's width of the first.
QRect symbolArea(QToolButton *segment)
{
    const QImage with = segment->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QIcon symbol = segment->icon();
    const int symbolWidth = symbol.actualSize(segment->iconSize()).width();
    QPixmap clear(segment->iconSize());
    clear.fill(Qt::transparent);
    segment->setIcon(QIcon(clear));
    const QImage without = segment->grab().toImage().convertToFormat(QImage::Format_RGB32);
    segment->setIcon(symbol);
    const int width = std::min(with.width(), without.width());
    const int height = std::min(with.height(), without.height());
    const auto changed = [&](int x, int y) { return with.pixel(x, y) != without.pixel(x, y); };
    int first = -1;
    for (int x = 0; x < width && first < 0; ++x)
        for (int y = 0; y < height && first < 0; ++y)
            if (changed(x, y))
                first = x;
    QRect area;
    for (int x = std::max(first, 0); first >= 0 && x < std::min(width, first + symbolWidth); ++x)
        for (int y = 0; y < height; ++y)
            if (changed(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

TEST_P(KindSymbols, AreDrawnAfterALiveSwitchEitherWay)
{
    const Case road = GetParam();
    CardApp app([road](AppModel &model) { model.settings().setAppearance(road.from); });
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    ASSERT_TRUE(app.insertCard());
    // The card's short clips go along, so that it holds videos beside its photos and the list can be narrowed by kind.
    app.model->cardController().session()->setIncludeAllShort(true);
    // A window as wide as a desktop's, where the list's header leaves the picker room for its symbols: in a narrower
    // one the picker drops them to keep its place on the header's line.
    app.window->resize(1920, 1080);
    CategoryPicker *picker = nullptr;
    const auto withSymbols = [&] {
        const QList<QToolButton *> segments = picker->findChildren<QToolButton *>();
        return std::all_of(segments.begin(), segments.end(), [](const QToolButton *segment) {
            return segment->icon().isNull() || segment->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        });
    };
    ASSERT_TRUE(waitUntil([&] {
        picker = app.window->findChild<CategoryPicker *>(QStringLiteral("categoryPicker"));
        return picker && picker->isVisible() && picker->segmentTitles().size() == 3 && withSymbols();
    }));

    // The segments with a symbol, and where each draws it as the window comes up.
    Painted::now(app.window);
    QList<QPointer<QToolButton>> segments;
    QList<QRect> areas;
    for (QToolButton *segment : picker->findChildren<QToolButton *>()) {
        if (segment->icon().isNull())
            continue;
        ASSERT_EQ(segment->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << qPrintable(segment->text());
        const QRect area = symbolArea(segment);
        ASSERT_FALSE(area.isEmpty()) << qPrintable(segment->text()) << " draws no symbol";
        segments.append(segment);
        areas.append(area);
    }
    ASSERT_EQ(segments.size(), 2);
    QImage image;

    for (AppAppearance appearance : {road.to, road.from, road.to}) {
        app.model->settings().setAppearance(appearance);
        image = Painted::now(app.window);
        for (qsizetype i = 0; i < segments.size(); ++i) {
            // The same segments, switched rather than built again: a segment built anew says nothing of a switch.
            ASSERT_TRUE(segments.at(i)) << "the segments were built again";
            const QRect segment = Painted::inImage(image, segments.at(i), app.window);
            const QRgb behind = Contrast::background(image, segment);
            const double ratio = Contrast::ink(image, behind, areas.at(i).translated(segment.topLeft()));
            EXPECT_GE(ratio, 3.0) << qPrintable(segments.at(i)->text()) << " symbol after the switch to "
                                  << (appearance == AppAppearance::dark ? "dark" : "light") << " on "
                                  << qPrintable(QColor(behind).name());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, KindSymbols,
                         testing::Values(Case{AppAppearance::dark, AppAppearance::light, "DarkToLight"},
                                         Case{AppAppearance::light, AppAppearance::dark, "LightToDark"}),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
