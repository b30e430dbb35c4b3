#include "ui/theme/CountUpText.h"
#include "ui/theme/HoverLift.h"

#include "ThemeTestSupport.h"
#include "ui/theme/SystemColors.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPainter>

namespace {

QString files(double value)
{
    return QString::number(qRound(value)) + QStringLiteral(" files");
}

DesktopAppearance reducedMotion()
{
    DesktopAppearance desktop;
    desktop.reducedMotion = true;
    return desktop;
}

} // namespace

TEST(CountUpText, CountsUpFromZeroWhenItComesOnScreen)
{
    FrozenTheme theme;
    QWidget host;
    QList<double> asked;
    auto *text = new CountUpText(
        [&](double value) {
            asked.append(value);
            return files(value);
        },
        &host);
    text->setValue(250);
    EXPECT_EQ(text->accessibleName(), QStringLiteral("250 files"));
    EXPECT_EQ(text->text(), QStringLiteral("0 files"));
    theme.show(host, {200, 30});
    EXPECT_EQ(text->text(), QStringLiteral("0 files"));
    theme.step(0.4);
    const int halfway = text->text().section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_GT(halfway, 170); // slowing towards the end
    EXPECT_LT(halfway, 250);
    theme.step(0.4);
    EXPECT_EQ(text->text(), QStringLiteral("250 files"));
    EXPECT_EQ(text->accessibleName(), QStringLiteral("250 files"));
    // The format sees fractional numbers along the way and decides itself how to write them.
    EXPECT_TRUE(std::any_of(asked.cbegin(), asked.cend(), [](double v) { return v != std::floor(v); }));

    text->setValue(300);
    theme.step(0.05);
    const int early = text->text().section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_GE(early, 250);
    EXPECT_LT(early, 300);
    theme.step(0.4);
    EXPECT_EQ(text->text(), QStringLiteral("300 files"));
    text->setValue(120);
    theme.step(0.1);
    const int down = text->text().section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_LT(down, 300);
    EXPECT_GT(down, 120);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("120 files"));
}

TEST(CountUpText, ANegativeValueCountsDownFromZero)
{
    FrozenTheme theme;
    QWidget host;
    auto *text = new CountUpText(files, &host);
    text->setValue(-40);
    theme.show(host, {200, 30});
    theme.step(0.2);
    const int shown = text->text().section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_LT(shown, 0);
    EXPECT_GT(shown, -40);
}

TEST(CountUpText, WithReducedMotionItShowsEveryValueAtOnce)
{
    FrozenTheme theme(ThemeID::standard, AppAppearance::light, reducedMotion());
    QWidget host;
    theme.attach(host);
    auto *text = new CountUpText(files, &host);
    text->setValue(250);
    EXPECT_EQ(text->text(), QStringLiteral("250 files"));
    theme.show(host, {200, 30});
    EXPECT_EQ(text->text(), QStringLiteral("250 files"));
    text->setValue(300);
    EXPECT_EQ(text->text(), QStringLiteral("300 files"));
    EXPECT_FALSE(theme.animating());
}

namespace {

// A tile that paints itself and so takes the lift's scale.
class Tile : public QWidget
{
public:
    using QWidget::QWidget;
    QRectF drawn;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (HoverLift *lift = HoverLift::of(this))
            lift->applyScale(painter, QRectF(rect()));
        drawn = painter.transform().mapRect(QRectF(20, 20, 20, 20));
    }
};

void enter(QWidget *widget)
{
    QEvent event(QEvent::Enter);
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST(HoverLift, HoveringTintsAndLiftsOnASpringAndLeavingUndoesBoth)
{
    FrozenTheme theme;
    QWidget host;
    host.setAutoFillBackground(true);
    auto *tile = new Tile(&host);
    tile->setGeometry(10, 10, 100, 60);
    auto *lift = new HoverLift(tile, 9);
    theme.show(host, {120, 80});
    EXPECT_EQ(HoverLift::of(tile), lift);

    enter(tile);
    theme.run(1.0);
    EXPECT_TRUE(lift->isHovering());
    EXPECT_DOUBLE_EQ(lift->tintOpacity(), 0.05);
    EXPECT_DOUBLE_EQ(lift->scale(), 1.015);
    const QImage image = snapshot(host);
    const QColor background = SystemColors::windowBackground(false);
    EXPECT_TRUE(colorNear(image.pixelColor(60, 40), composite(background, SystemColors::primary(false, 0.05)), 1));
    EXPECT_EQ(image.pixelColor(5, 5), background);
    // The 9-point corner stays untinted at its very tip.
    EXPECT_EQ(image.pixelColor(10, 10), background);
    tile->repaint();
    EXPECT_NEAR(tile->drawn.width(), 20 * 1.015, 1e-9);

    leave(tile);
    theme.step(0.05);
    EXPECT_LT(lift->tintOpacity(), 0.05);
    theme.run(1.0);
    EXPECT_EQ(lift->tintOpacity(), 0.0);
    EXPECT_EQ(lift->scale(), 1.0);
    EXPECT_FALSE(theme.animating());
}

TEST(HoverLift, WithReducedMotionOnlyTheTintFadesIn)
{
    FrozenTheme theme(ThemeID::standard, AppAppearance::light, reducedMotion());
    QWidget host;
    auto *tile = new Tile(&host);
    tile->setGeometry(0, 0, 100, 60);
    auto *lift = new HoverLift(tile, 11);
    theme.show(host, {100, 60});
    enter(tile);
    theme.step(0.05);
    EXPECT_GT(lift->tintOpacity(), 0.0);
    EXPECT_LT(lift->tintOpacity(), 0.05);
    EXPECT_EQ(lift->scale(), 1.0);
    theme.step(0.06);
    EXPECT_DOUBLE_EQ(lift->tintOpacity(), 0.05);
    EXPECT_EQ(lift->scale(), 1.0);
}
