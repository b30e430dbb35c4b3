// A label or stage title shortened with an ellipsis for a narrow place gives its whole text on hover, as typed, and
// to a screen reader; one shown whole has no tooltip to repeat it.
#include "ui/main/ElidedLabel.h"
#include "ui/theme/StageHeader.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>

namespace {

struct Shortened
{
    const char *name;
    std::function<std::unique_ptr<QWidget>(const QString &text)> make;
    std::function<QString(const QWidget &)> shown;
};

const Shortened kinds[] = {
    {"elided label",
     [](const QString &text) {
         auto label = std::make_unique<ElidedLabel>();
         label->setText(text);
         return std::unique_ptr<QWidget>(std::move(label));
     },
     [](const QWidget &widget) { return static_cast<const ElidedLabel &>(widget).shownText(); }},
    {"stage title",
     [](const QString &text) {
         return std::unique_ptr<QWidget>(std::make_unique<StageHeader>(3, text, StageState::done));
     },
     [](const QWidget &widget) { return static_cast<const StageHeader &>(widget).shownTitle(); }},
};

TEST(ShortenedText, IsGivenWholeOnHoverAndToScreenReadersOnlyWhenShortened)
{
    for (const Shortened &kind : kinds) {
        for (const QString &text : {QStringLiteral("EOS_DIGITAL"), QStringLiteral("Destination"),
                                    QStringLiteral("<b>R&D</b> A")}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + text.toStdString());
            const std::unique_ptr<QWidget> widget = kind.make(text);
            widget->show();
            for (const int width : {400, 60}) {
                widget->resize(width, widget->sizeHint().height());
                QCoreApplication::processEvents();
                const QString shown = kind.shown(*widget);
                EXPECT_TRUE(widget->accessibleName().contains(text)) << qPrintable(widget->accessibleName());
                if (width == 400) {
                    EXPECT_EQ(shown, text);
                    EXPECT_TRUE(widget->toolTip().isEmpty()) << qPrintable(widget->toolTip());
                } else {
                    EXPECT_NE(shown, text) << "not shortened at " << width;
                    // As typed: the tooltip escapes what a tooltip would take for markup.
                    EXPECT_TRUE(widget->toolTip().contains(text.toHtmlEscaped())) << qPrintable(widget->toolTip());
                }
            }
        }
    }
}

} // namespace
