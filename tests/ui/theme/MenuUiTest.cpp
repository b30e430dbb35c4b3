// A menu as the application draws it (its style and palette applied application-wide, as at start): an item that
// can't be chosen is clearly dimmer than one that can, in light and in dark, read off the pixels the menu paints.
#include "Contrast.h"
#include "ThemeTestSupport.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

struct Case
{
    AppAppearance appearance;
    const char *name;
};

class MenuItems : public testing::TestWithParam<Case>
{
};

TEST_P(MenuItems, AnItemThatCantBeChosenIsClearlyDimmerThanOneThatCan)
{
    FrozenTheme frozen(ThemeID::standard, GetParam().appearance);
    frozen.environment->applyToApplication();
    QMenu menu;
    // The same words twice, so that only their state tells the two apart.
    QAction *enabled = menu.addAction(QStringLiteral("Show in Files"));
    QAction *disabled = menu.addAction(QStringLiteral("Show in Files"));
    disabled->setEnabled(false);
    menu.popup(QPoint(0, 0));
    QCoreApplication::sendPostedEvents();
    const QImage image = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();

    // Each item's ink: the pixel that stands out most from the menu's own background.
    const auto inkOf = [&](QAction *action) {
        const QRect area = QTransform::fromScale(scale, scale).mapRect(menu.actionGeometry(action)) & image.rect();
        const QRgb behind = Contrast::background(image, area);
        QRgb ink = behind;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (Contrast::ratio(image.pixel(x, y), behind) > Contrast::ratio(ink, behind))
                    ink = image.pixel(x, y);
        return std::pair{ink, behind};
    };
    const auto [enabledInk, enabledBehind] = inkOf(enabled);
    const auto [disabledInk, disabledBehind] = inkOf(disabled);
    ASSERT_EQ(enabledBehind, disabledBehind);
    // The item that can be chosen reads as body text; the one that can't is set well apart from it, towards the
    // background.
    EXPECT_GE(Contrast::ratio(enabledInk, enabledBehind), 4.5);
    EXPECT_GE(Contrast::ratio(enabledInk, disabledInk), 3.5)
        << qPrintable(QColor(enabledInk).name()) << " beside " << qPrintable(QColor(disabledInk).name()) << " on "
        << qPrintable(QColor(enabledBehind).name());
    EXPECT_LT(Contrast::ratio(disabledInk, disabledBehind), Contrast::ratio(enabledInk, enabledBehind));
}

INSTANTIATE_TEST_SUITE_P(Appearances, MenuItems,
                         testing::Values(Case{AppAppearance::light, "Light"}, Case{AppAppearance::dark, "Dark"}),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
