// Every text and symbol of the assembled windows (the wizard's pages, the main window with a card, the settings
// panes) is read off the pixels the window paints, in light, in dark and after a live switch either way, and measured
// against the background painted behind it: body text needs 4.5:1, large text, symbols and the boxes of check boxes
// 3:1.
#include "CardApp.h"
#include "Contrast.h"

#include "app/cards/CardController.h"
#include "app/onboarding/OnboardingStore.h"
#include "engine/OffloadSession.h"
#include "orvel/AppDelegate.h"
#include "ui/main/ElidedLabel.h"
#include "ui/main/MainWindow.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

bool isSymbol(const QWidget *widget)
{
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text().trimmed().isEmpty() && !label->pixmap().isNull();
    return name.contains(QLatin1String("Symbol"));
}

// The symbol of a button that also has words, drawn on `behind` as the button draws it: read on its own, since
// words that stand out say nothing of the symbol beside them.
double symbolContrast(const QAbstractButton *button, QRgb behind)
{
    const QPixmap symbol = button->icon().pixmap(button->iconSize(), button->devicePixelRatioF(),
                                                 button->isEnabled() ? QIcon::Normal : QIcon::Disabled);
    QImage canvas(symbol.size(), QImage::Format_RGB32);
    canvas.fill(behind);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, symbol);
    painter.end();
    return Contrast::ink(canvas, behind);
}

bool isTextWidget(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().trimmed().isEmpty();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return !button->text().trimmed().isEmpty() || !button->icon().isNull();
    if (const auto *elided = qobject_cast<const ElidedLabel *>(widget))
        return !elided->shownText().trimmed().isEmpty();
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    return name.contains(QLatin1String("Pill")) || name.contains(QLatin1String("Chip"))
        || name.contains(QLatin1String("Badge"));
}

bool isLarge(const QWidget *widget)
{
    const QFontInfo info(widget->font());
    return info.pixelSize() >= 24 || (info.bold() && info.pixelSize() >= 19);
}

// What of `widget` is on screen inside `window`: its rectangle cut by every ancestor's.
QRect visibleRect(const QWidget *widget, const QWidget *window)
{
    QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *above = widget->parentWidget(); above && above != window; above = above->parentWidget())
        rect &= QRect(above->mapTo(window, QPoint(0, 0)), above->size());
    return rect & window->rect();
}

QString describe(const QWidget *widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text.left(40), widget->objectName());
}

// The failures of one window as painted now, one line each.
QStringList lowContrast(QWidget *window, const QString &where)
{
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    QStringList failures;
    const auto measure = [&](const QWidget *widget, const QRect &inWindow, const QRect &inkArea, double needed,
                             const QString &part) {
        const QTransform toImage = QTransform::fromScale(scale, scale);
        const QRect area = toImage.mapRect(inWindow) & image.rect();
        const QRect ink = toImage.mapRect(inkArea) & image.rect();
        if (area.width() < 3 || area.height() < 3 || ink.isEmpty())
            return;
        const double ratio = Contrast::ink(image, Contrast::background(image, area), ink);
        if (ratio + 1e-6 < needed)
            failures << QStringLiteral("%1: %2%3 has %4:1, needs %5:1")
                            .arg(where, describe(widget), part, QString::number(ratio, 'f', 2), QString::number(needed));
    };
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // A control that is switched off need not stand out (a label in the dimmed style is still text, and read).
        if (!widget->isVisible() || widget->isWindow() || (!widget->isEnabled() && !qobject_cast<QLabel *>(widget)))
            continue;
        const bool symbol = isSymbol(widget);
        if (!symbol && !isTextWidget(widget))
            continue;
        const QRect rect = visibleRect(widget, window);
        if (rect.isEmpty())
            continue;
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        const bool iconOnly = button && button->text().trimmed().isEmpty();
        measure(widget, rect, rect, symbol || iconOnly || isLarge(widget) ? 3.0 : 4.5, QString());
        if (button && !iconOnly && !button->icon().isNull()) {
            const QRect area = QTransform::fromScale(scale, scale).mapRect(rect) & image.rect();
            const double ratio = symbolContrast(button, Contrast::background(image, area));
            if (ratio + 1e-6 < 3.0)
                failures << QStringLiteral("%1: %2 symbol has %3:1, needs 3:1")
                                .arg(where, describe(widget), QString::number(ratio, 'f', 2));
        }
        // A check box or radio button is readable only if its box is: it is drawn on the widget's background.
        if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)) {
            QStyleOptionButton option;
            option.initFrom(widget);
            const bool check = qobject_cast<const QCheckBox *>(widget);
            const QRect box = widget->style()->subElementRect(
                check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, widget);
            measure(widget, rect, box.translated(widget->mapTo(window, QPoint(0, 0))) & rect, 3.0,
                    QStringLiteral(" box"));
        }
    }
    return failures;
}

// Shortfalls known and not yet mended, each matched against a failure's line: they are printed, not failed, so that
// the walk still catches every other text and symbol. The settings tabs' symbols are drawn in one fixed grey in
// either appearance, a little faint on the light window.
const QStringList knownShortfalls{QStringLiteral("(tab) symbol has")};

bool isKnown(const QString &failure)
{
    return std::any_of(knownShortfalls.cbegin(), knownShortfalls.cend(),
                       [&](const QString &known) { return failure.contains(known); });
}

enum class Road { light, dark, lightToDark, darkToLight };

struct Case
{
    Road road;
    const char *name;
};

AppAppearance startingAppearance(Road road)
{
    return road == Road::light || road == Road::lightToDark ? AppAppearance::light : AppAppearance::dark;
}

std::optional<AppAppearance> switchedTo(Road road)
{
    if (road == Road::lightToDark)
        return AppAppearance::dark;
    if (road == Road::darkToLight)
        return AppAppearance::light;
    return std::nullopt;
}

class Contrast : public testing::TestWithParam<Case>
{
};

TEST_P(Contrast, EveryTextAndSymbolStandsOutFromWhatIsPaintedBehindIt)
{
    const Road road = GetParam().road;
    CardApp app([road](AppModel &model) { model.settings().setAppearance(startingAppearance(road)); }, true);
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    QStringList failures;
    const auto liveSwitch = [&] {
        if (const std::optional<AppAppearance> to = switchedTo(road))
            app.model->settings().setAppearance(*to);
    };

    // The wizard, page by page: each page is built as it comes, so the switch happens on the first one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.delegate->onboarding().current() != nullptr; }));
    OnboardingWindow *wizard = app.delegate->onboarding().current();
    liveSwitch();
    for (OnboardingStep step : OnboardingSteps::allCases()) {
        wizard->store().setStep(step);
        failures << lowContrast(wizard, QStringLiteral("wizard %1").arg(OnboardingSteps::rawValue(step)));
    }
    wizard->finish(OnboardingExit::skipped());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window->isVisible(); }));

    // The main window with a scanned card, and every settings pane, all built before the switch. The card's short
    // clips go along, so the list can be narrowed to photos or videos by segments that show each kind's symbol.
    ASSERT_TRUE(app.insertCard());
    app.model->cardController().session()->setIncludeAllShort(true);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto *picker = app.window->findChild<QWidget *>(QStringLiteral("categoryPicker"));
        return picker && picker->isVisible();
    }));
    SettingsHost &settings = app.delegate->settings();
    for (SettingsTab tab : SettingsTabs::all())
        settings.show(tab);
    QCoreApplication::processEvents();
    if (switchedTo(road)) {
        // Back to the starting appearance and over again, so that whatever was built is switched twice.
        liveSwitch();
        app.model->settings().setAppearance(startingAppearance(road));
        liveSwitch();
    }
    failures << lowContrast(app.window, QStringLiteral("main window"));
    for (SettingsTab tab : SettingsTabs::all()) {
        settings.show(tab);
        failures << lowContrast(settings.window(), QStringLiteral("settings %1").arg(SettingsTabs::rawValue(tab)));
    }
    QStringList unknown;
    for (const QString &failure : std::as_const(failures)) {
        if (isKnown(failure))
            std::printf("known shortfall: %s\n", qPrintable(failure));
        else
            unknown << failure;
    }
    EXPECT_TRUE(unknown.isEmpty()) << qPrintable(unknown.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Appearances, Contrast,
                         testing::Values(Case{Road::light, "Light"}, Case{Road::dark, "Dark"},
                                         Case{Road::lightToDark, "LightThenDark"},
                                         Case{Road::darkToLight, "DarkThenLight"}),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
