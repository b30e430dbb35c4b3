// Every text and symbol of the assembled windows (the wizard's pages, the main window with a card, the recent offloads,
// the settings panes) is read off the pixels the window paints, in light, in dark and after a live switch either way,
// and measured against the background painted behind it: body text needs 4.5:1, large text, symbols and the boxes of
// check boxes 3:1. So are the marks no widget of their own carries: the selected card's symbol on its row, the
// chosen segment of a segmented control against the others, and the wizard's checks of a finished step.
#include "CardApp.h"
#include "Contrast.h"

#include "app/cards/CardController.h"
#include "app/onboarding/OnboardingStore.h"
#include "engine/OffloadSession.h"
#include "orvel/AppDelegate.h"
#include "ui/main/CardRowDelegate.h"
#include "ui/main/CategoryPicker.h"
#include "ui/main/ElidedLabel.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecentOffloadsView.h"
#include "ui/main/models/CardListModel.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "support/HangLimit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

bool isSymbol(const QWidget *widget)
{
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text().trimmed().isEmpty() && !label->pixmap().isNull();
    return name.contains(QLatin1String("Symbol"));
}

// The symbol of a button that also has words, drawn on `behind` as the button draws it (a chosen button shows its
// icon's picture for the chosen state): read on its own, since words that stand out say nothing of the symbol beside
// them.
double symbolContrast(const QAbstractButton *button, QRgb behind)
{
    const QPixmap symbol = button->icon().pixmap(button->iconSize(), button->devicePixelRatioF(),
                                                 button->isEnabled() ? QIcon::Normal : QIcon::Disabled,
                                                 button->isChecked() ? QIcon::On : QIcon::Off);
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

// `window` as it paints now, settled.
QImage painted(QWidget *window)
{
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The failures of one window as painted now, one line each.
QStringList lowContrast(QWidget *window, const QString &where)
{
    const QImage image = painted(window);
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

// A mark that no widget carries alone, in the window's points: the ink of `mark` (or, for a ground, the colour painted
// most in it) against the colour painted most in `ground`.
struct Mark
{
    QString what;
    QRect mark;
    QRect ground;
    enum Kind { ink, fill } kind = ink;
};

// A segmented control as the user meets it: its name in a failure, and the widget that holds its segments.
struct SegmentedControl
{
    QString name;
    const QWidget *holder;
};

// The selected card's symbol on its row (when `selectedCard`), and each of `controls`' chosen segment against each of
// the others. What is not there to be measured is a failure in `missing`.
QList<Mark> marks(QWidget *window, bool selectedCard, const QList<SegmentedControl> &controls, QStringList &missing)
{
    QList<Mark> found;
    auto *cards = window->findChild<QListView *>(QStringLiteral("cardList"));
    const auto *rows = cards && selectedCard ? qobject_cast<const CardListModel *>(cards->model()) : nullptr;
    for (int row = 0; rows && row < rows->rowCount(); ++row) {
        if (!rows->row(row).isSelected)
            continue;
        const QModelIndex index = rows->index(row, 0);
        const QRect shape = CardRowDelegate::shapeRect(cards->visualRect(index))
                                .translated(cards->viewport()->mapTo(window, QPoint(0, 0)));
        QRect symbol(0, 0, CardRowDelegate::symbolSize, CardRowDelegate::symbolSize);
        symbol.moveCenter(QPoint(shape.left() + CardRowDelegate::paddingX + CardRowDelegate::symbolColumn / 2,
                                 shape.center().y()));
        found.append({QStringLiteral("the selected card's symbol"), symbol, shape, Mark::ink});
    }
    if (selectedCard && found.isEmpty())
        missing << QStringLiteral("no card is selected");
    for (const SegmentedControl &control : controls) {
        if (!control.holder || !control.holder->isVisible()) {
            missing << QStringLiteral("no %1 is shown").arg(control.name);
            continue;
        }
        const QList<QAbstractButton *> segments = control.holder->findChildren<QAbstractButton *>();
        const auto chosen = std::find_if(segments.cbegin(), segments.cend(),
                                         [](const QAbstractButton *segment) { return segment->isChecked(); });
        if (chosen == segments.cend()) {
            missing << QStringLiteral("no segment of %1 is chosen").arg(control.name);
            continue;
        }
        // Inside the segment's edge, where its ground is painted rather than its outline.
        const auto place = [&](const QWidget *segment) {
            return QRect(segment->mapTo(window, QPoint(0, 0)), segment->size()).adjusted(3, 3, -3, -3);
        };
        for (const QAbstractButton *other : segments)
            if (other != *chosen)
                found.append({QStringLiteral("%1's chosen \"%2\" against \"%3\"")
                                  .arg(control.name, (*chosen)->text(), other->text()),
                              place(*chosen), place(other), Mark::fill});
    }
    return found;
}

// The wizard's checks of a finished step: each done step's disc in the sidebar against the sidebar, and its check
// against the disc; the done page's check against its tile. The disc is a square of 20 of the row's 34 points, as
// far from the row's start as half its side, centred in the row's height; inside its middle half only the disc and
// its check are painted.
QList<Mark> stepChecks(QWidget *wizard, QStringList &missing)
{
    QList<Mark> found;
    for (const QAbstractButton *row : wizard->findChildren<QAbstractButton *>()) {
        if (!row->objectName().startsWith(QLatin1String("sidebar-")) || !row->isVisible()
            || row->accessibleDescription() != QLatin1String("Done"))
            continue;
        const QRect inWindow(row->mapTo(wizard, QPoint(0, 0)), row->size());
        const int side = row->height() * 20 / 34;
        QRect disc(inWindow.left() + side / 2, inWindow.top() + (row->height() - side) / 2, side, side);
        const QRect middle = disc.adjusted(side / 4, side / 4, -side / 4, -side / 4);
        found.append({QStringLiteral("the done step \"%1\"'s disc").arg(row->text()), middle, inWindow, Mark::fill});
        found.append({QStringLiteral("the done step \"%1\"'s check").arg(row->text()), middle, middle, Mark::ink});
    }
    if (const QWidget *tile = wizard->findChild<QWidget *>(QStringLiteral("doneCheck")); tile && tile->isVisible()) {
        const QRect inWindow(tile->mapTo(wizard, QPoint(0, 0)), tile->size());
        found.append({QStringLiteral("the done page's check"), inWindow, inWindow, Mark::ink});
    }
    if (found.isEmpty())
        missing << QStringLiteral("no check of a finished step is shown");
    return found;
}

QStringList lowContrastMarks(QWidget *window, const QString &where, bool selectedCard,
                             const QList<SegmentedControl> &controls,
                             const std::function<QList<Mark>(QWidget *, QStringList &)> &more = {})
{
    const QImage image = painted(window);
    const QTransform toImage = QTransform::fromScale(image.devicePixelRatio(), image.devicePixelRatio());
    QStringList failures;
    QStringList missing;
    QList<Mark> all = marks(window, selectedCard, controls, missing);
    if (more)
        all << more(window, missing);
    for (const Mark &mark : std::as_const(all)) {
        const QRect area = toImage.mapRect(mark.mark) & image.rect();
        const QRgb behind = Contrast::background(image, toImage.mapRect(mark.ground) & image.rect());
        const double ratio = mark.kind == Mark::ink ? Contrast::ink(image, behind, area)
                                                    : Contrast::ratio(Contrast::background(image, area), behind);
        if (ratio + 1e-6 < 3.0)
            failures << QStringLiteral("%1: %2 has %3:1 on %4, needs 3:1")
                            .arg(where, mark.what, QString::number(ratio, 'f', 2), QColor(behind).name());
    }
    for (const QString &absent : std::as_const(missing))
        failures << where + QStringLiteral(": ") + absent;
    return failures;
}

// The main window's segmented controls: the media list's kind picker and its List/Grid picker.
QList<SegmentedControl> mediaPickers(const QWidget *window)
{
    QList<SegmentedControl> controls;
    for (const QString &name : {QStringLiteral("categoryPicker"), QStringLiteral("mediaLayoutPicker")})
        controls.append({name, window->findChild<QWidget *>(name)});
    return controls;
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
    ASSERT_TRUE(waitUntil([&] { return app.delegate->onboarding().current() != nullptr; }));
    OnboardingWindow *wizard = app.delegate->onboarding().current();
    liveSwitch();
    for (OnboardingStep step : OnboardingSteps::allCases()) {
        wizard->store().setStep(step);
        const QString where = QStringLiteral("wizard %1").arg(OnboardingSteps::rawValue(step));
        failures << lowContrast(wizard, where);
        if (step == OnboardingStep::review || step == OnboardingStep::done)
            failures << lowContrastMarks(wizard, where, false, {}, stepChecks);
    }
    wizard->finish(OnboardingExit::skipped());
    ASSERT_TRUE(waitUntil([&] { return app.window->isVisible(); }));

    // The main window with a scanned card, its recent offloads with two rows, and every settings pane, all built
    // before the switch. The card's short clips go along, so the list can be narrowed to photos or videos by segments
    // that show each kind's symbol.
    ASSERT_TRUE(app.insertCard());
    app.model->cardController().session()->setIncludeAllShort(true);
    ASSERT_TRUE(waitUntil([&] {
        auto *picker = app.window->findChild<QWidget *>(QStringLiteral("categoryPicker"));
        return picker && picker->isVisible();
    }));
    for (const QString &name : {QStringLiteral("A001_0001.MP4"), QStringLiteral("A001_0002.JPG")})
        app.model->ledger().add(LedgerEntry{QStringLiteral("VOL-1|DCIM/") + name + QStringLiteral("|2000|0"),
                                            QStringLiteral("A001"), QStringLiteral("DCIM/") + name,
                                            app.folder.filePath(QStringLiteral("Footage/") + name), 2000,
                                            QString(64, u'a'), QDateTime::currentDateTime()},
                                false);
    auto *recent = app.window->findChild<RecentOffloadsView *>();
    ASSERT_TRUE(recent);
    QAction *recentButton = app.window->toolbar()->recentAction();
    recentButton->trigger();
    ASSERT_TRUE(waitUntil([&] { return recent->isVisible() && recent->rows().size() == 2; }))
        << "the recent offloads did not show their two rows";
    recentButton->trigger();
    ASSERT_TRUE(waitUntil([&] { return !recent->isVisible(); })) << "the recent offloads did not close";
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
    failures << lowContrast(app.window, QStringLiteral("main window"))
             << lowContrastMarks(app.window, QStringLiteral("main window"), true, mediaPickers(app.window));

    // The list narrowed to one kind: that kind's segment, with its symbol, is the chosen one.
    auto *picker = app.window->findChild<CategoryPicker *>(QStringLiteral("categoryPicker"));
    const auto segment = [&](const QString &title) -> QToolButton * {
        for (QToolButton *button : picker->findChildren<QToolButton *>())
            if (button->text() == title)
                return button;
        return nullptr;
    };
    ASSERT_TRUE(segment(QStringLiteral("Video"))) << "no Video segment";
    segment(QStringLiteral("Video"))->click();
    ASSERT_TRUE(waitUntil([&] {
        const QToolButton *video = segment(QStringLiteral("Video"));
        return video && video->isChecked();
    })) << "the Video segment was not chosen";
    failures << lowContrast(app.window, QStringLiteral("main window, videos"))
             << lowContrastMarks(app.window, QStringLiteral("main window, videos"), true, mediaPickers(app.window));

    recentButton->trigger();
    ASSERT_TRUE(waitUntil([&] { return recent->isVisible(); })) << "the recent offloads did not show again";
    failures << lowContrast(recent->window(), QStringLiteral("recent offloads"));
    recentButton->trigger();

    for (SettingsTab tab : SettingsTabs::all()) {
        settings.show(tab);
        const QString where = QStringLiteral("settings %1").arg(SettingsTabs::rawValue(tab));
        failures << lowContrast(settings.window(), where);
        if (tab != SettingsTab::appearance)
            continue;
        // The appearance's own segments: the one for the appearance the application is in is the chosen one.
        const auto *light = settings.window()->findChild<QAbstractButton *>(QStringLiteral("appearance_light"));
        const SegmentedControl picker{QStringLiteral("the appearance picker"), light ? light->parentWidget() : nullptr};
        failures << lowContrastMarks(settings.window(), where, false, {picker});
    }
    EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Appearances, Contrast,
                         testing::Values(Case{Road::light, "Light"}, Case{Road::dark, "Dark"},
                                         Case{Road::lightToDark, "LightThenDark"},
                                         Case{Road::darkToLight, "DarkThenLight"}),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
