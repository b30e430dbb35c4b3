// Every sentence drawn in a colour of its own (the warning orange, the success green, the error red) reads at body
// text's contrast, 4.5:1, against what is painted behind it, light and dark, measured at the glyphs' core: the offload
// bar's status line and result row saying a card was formatted or why it was not. The widgets are the real ones, in a
// window painted as the application paints its own.
#include "Contrast.h"

#include "app/offload/OffloadBarModel.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/OffloadBar.h"
#include "ui/main/ReadyRow.h"
#include "ui/main/SymbolLabel.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include <functional>

namespace {

OffloadBarState withCard(OffloadSession::Phase phase, const FormatState &format)
{
    OffloadBarState state;
    state.hasSession = true;
    state.sessionID = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    state.phase = phase;
    state.newClipCount = phase == OffloadSession::Phase::ready ? 0 : 3;
    state.hasSelectedCard = true;
    state.destinationPath = QStringLiteral("/dest");
    if (phase == OffloadSession::Phase::finished)
        state.summary = OffloadSummary{2, 0, 0, false, {}};
    state.formatState = format;
    return state;
}

const QString refusal = QStringLiteral("“CARD” wasn’t formatted: the copy of DCIM/100CANON/IMG_0001.CR3 doesn’t match "
                                       "the file on the card.");

// The window as the application paints its own, in one appearance, holding the offload bar.
struct Window
{
    FrozenTheme theme;
    OffloadBarModel model;
    QWidget window;
    OffloadBar *bar;

    explicit Window(AppAppearance appearance) : theme(ThemeID::standard, appearance)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, SystemColors::windowBackground(appearance == AppAppearance::dark));
        window.setPalette(palette);
        auto *column = new QVBoxLayout(&window);
        bar = new OffloadBar(model, &window);
        bar->setMinimumHeight(220);
        column->addWidget(bar);
        theme.show(window, QSize(1080, 240));
    }
};

struct Seen
{
    QString text;
    double contrast = 0;
    QString colours;
};

// The words of `label` as painted in `window` now: the core of its glyphs against the colour painted most behind them.
Seen measure(Window &w, const QLabel *label)
{
    w.theme.run(2);
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (!label || !label->isVisible() || label->text().isEmpty())
        return {};
    const QImage image = w.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QTransform toImage = QTransform::fromScale(image.devicePixelRatio(), image.devicePixelRatio());
    const QRect words = toImage.mapRect(QRect(label->mapTo(&w.window, QPoint(0, 0)), label->size())) & image.rect();
    const QRgb behind = Contrast::background(image, words);
    const QRgb core = Contrast::core(image, behind, words);
    return {label->text(), Contrast::ratio(core, behind),
            QColor(core).name() + QStringLiteral(" on ") + QColor(behind).name()};
}

const QLabel *wordsOf(const SymbolLabel *line)
{
    return line ? line->findChild<QLabel *>() : nullptr;
}

class ColouredText : public testing::TestWithParam<AppAppearance>
{
};

} // namespace

TEST_P(ColouredText, EveryColouredSentenceReadsAtBodyTextContrast)
{
    const QString formatted = QStringLiteral("“CARD” was formatted and is ready for your camera.");
    const struct
    {
        const char *what;
        OffloadSession::Phase phase;
        FormatState format;
        QString words;
        std::function<const QLabel *(Window &)> label;
    } cases[] = {
        {"the status line, refused", OffloadSession::Phase::ready, FormatState::failedWith(refusal), refusal,
         [](Window &w) { return wordsOf(w.bar->readyRow()->findChild<SymbolLabel *>(QStringLiteral("status"))); }},
        {"the status line, formatted", OffloadSession::Phase::ready,
         FormatState::formattedCard(QStringLiteral("CARD")), formatted,
         [](Window &w) { return wordsOf(w.bar->readyRow()->findChild<SymbolLabel *>(QStringLiteral("status"))); }},
        {"the result row, refused", OffloadSession::Phase::finished, FormatState::failedWith(refusal), refusal,
         [](Window &w) { return wordsOf(w.bar->completionRow()->formatResult()); }},
        {"the result row, formatted", OffloadSession::Phase::finished,
         FormatState::formattedCard(QStringLiteral("CARD")), formatted,
         [](Window &w) { return wordsOf(w.bar->completionRow()->formatResult()); }},
    };
    Window w(GetParam());
    for (const auto &c : cases) {
        w.model.setState(withCard(c.phase, c.format));
        const Seen seen = measure(w, c.label(w));
        EXPECT_EQ(seen.text, c.words) << c.what;
        EXPECT_GE(seen.contrast, 4.5) << c.what << ": " << seen.colours.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, ColouredText, testing::Values(AppAppearance::light, AppAppearance::dark),
                         [](const testing::TestParamInfo<AppAppearance> &info) {
                             return info.param == AppAppearance::light ? std::string("light") : std::string("dark");
                         });
