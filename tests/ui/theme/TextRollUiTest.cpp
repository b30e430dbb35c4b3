// A figure that changes rolls like the wheels of a counter, in every widget that rolls one (the progress figures'
// label, the Offload button, the count pills), going up or down: at no frame of the roll do the leaving value and the
// coming one cover the same pixel.
#include "RollInk.h"
#include "ThemeTestSupport.h"

#include "ui/theme/CountPill.h"
#include "ui/theme/RollingLabel.h"
#include "ui/theme/ThemeProminentButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One kind of rolling widget: made showing a text at rest, and rolled to another; with a figure as it shows one.
struct Roller
{
    const char *name;
    QString figure;
    std::function<std::unique_ptr<QWidget>(const QString &text)> make;
    std::function<void(QWidget &widget, const QString &text, bool upward)> roll;
    bool rollsDown; // it can roll a falling figure downward
};

const Roller rollers[] = {
    {"rolling label", QStringLiteral("999 KB of 999.9 MB"),
     [](const QString &text) {
         auto label = std::make_unique<RollingLabel>();
         label->setText(text);
         return std::unique_ptr<QWidget>(std::move(label));
     },
     [](QWidget &widget, const QString &text, bool upward) { static_cast<RollingLabel &>(widget).roll(text, upward); },
     true},
    {"prominent button", QStringLiteral("Offload 1250 Files"),
     [](const QString &text) { return std::unique_ptr<QWidget>(std::make_unique<ThemeProminentButton>(text)); },
     [](QWidget &widget, const QString &text, bool) { static_cast<ThemeProminentButton &>(widget).rollText(text); },
     false},
    {"count pill", QStringLiteral("1,250"),
     [](const QString &text) {
         return std::unique_ptr<QWidget>(std::make_unique<CountPill>(text, QStringLiteral("film")));
     },
     [](QWidget &widget, const QString &text, bool) { static_cast<CountPill &>(widget).setText(text); }, false},
};

TEST(TextRoll, TheLeavingAndTheComingValueNeverCoverTheSamePixel)
{
    const QString blank = QStringLiteral("    ");
    for (const Roller &roller : rollers) {
        const QString &figure = roller.figure;
        for (const bool upward : {true, false}) {
            if (!upward && !roller.rollsDown)
                continue;
            SCOPED_TRACE(std::string(roller.name) + (upward ? ", up" : ", down"));
            FrozenTheme theme;
            // The same roll three times on one clock: once with only the leaving value drawn, once with only the
            // coming one, and once with neither, which shows what is no ink.
            const std::unique_ptr<QWidget> leaving = roller.make(figure);
            const std::unique_ptr<QWidget> coming = roller.make(blank);
            const std::unique_ptr<QWidget> neither = roller.make(blank);
            // As tall as they are made to be, as the window lays them out; as wide as the widest.
            for (QWidget *widget : {leaving.get(), coming.get(), neither.get()}) {
                widget->setFixedSize(220, leaving->sizeHint().height());
                theme.show(*widget);
            }
            theme.run(1.0);
            roller.roll(*leaving, blank, upward);
            roller.roll(*coming, figure, upward);
            roller.roll(*neither, blank + u' ', upward);
            RollInk ink;
            for (int frame = 0; frame < 90; ++frame) {
                theme.step(1.0 / 60);
                ink.add(frame, snapshot(*leaving), snapshot(*coming), snapshot(*neither));
            }
            EXPECT_TRUE(ink.bothSeen()) << "the roll drew nothing to compare";
            EXPECT_EQ(ink.sharedFrames(), 0) << ink.describe();
        }
    }
}

} // namespace
