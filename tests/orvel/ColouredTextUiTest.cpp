// Every sentence drawn in a colour of its own (the warning orange, the success green, the error red) reads at body
// text's contrast, 4.5:1, against what is painted behind it, light and dark, measured at the glyphs' core: the offload
// bar's status line and result row saying a card was formatted or why it was not, and the settings panes' warnings in the
// settings window the application assembles. The widgets are the real ones, in a window painted as the application
// paints its own.
#include "Contrast.h"
#include "RunningApp.h"

#include "app/offload/OffloadBarModel.h"
#include "orvel/AppDelegate.h"
#include "stores/AppSettings.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"
#include "scanning/LedgerWriter.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/LedgerDamageBanner.h"
#include "ui/main/SymbolIcon.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OffloadBar.h"
#include "ui/main/ReadyRow.h"
#include "ui/main/RecentOffloadsView.h"
#include "ui/main/SymbolLabel.h"
#include "ui/settings/PresetsSettingsView.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/StoreList.h"
#include "ui/shell/SettingsHost.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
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
Seen seenIn(QWidget &window, const QLabel *shown)
{
    // A pane that builds its rows afresh meanwhile takes the label with it: then nothing of it is seen.
    const QPointer<const QLabel> label(shown);
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (!label || !label->isVisible() || label->text().isEmpty())
        return {};
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QTransform toImage = QTransform::fromScale(image.devicePixelRatio(), image.devicePixelRatio());
    const QRect words = toImage.mapRect(QRect(label->mapTo(&window, QPoint(0, 0)), label->size())) & image.rect();
    const QRgb behind = Contrast::background(image, words);
    const QRgb core = Contrast::core(image, behind, words);
    return {label->text(), Contrast::ratio(core, behind),
            QColor(core).name() + QStringLiteral(" on ") + QColor(behind).name()};
}

// A symbol as painted in `window` now: the core of its strokes against the colour painted most behind it. Its text is
// the symbol's class name, empty when it is not shown.
Seen symbolIn(QWidget &window, const QWidget *shown)
{
    const QPointer<const QWidget> symbol(shown);
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (!symbol || !symbol->isVisible())
        return {};
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QTransform toImage = QTransform::fromScale(image.devicePixelRatio(), image.devicePixelRatio());
    const QRect area = toImage.mapRect(QRect(symbol->mapTo(&window, QPoint(0, 0)), symbol->size())) & image.rect();
    const QRgb behind = Contrast::background(image, area);
    const QRgb core = Contrast::core(image, behind, area);
    return {QString::fromLatin1(symbol->metaObject()->className()), Contrast::ratio(core, behind),
            QColor(core).name() + QStringLiteral(" on ") + QColor(behind).name()};
}

Seen measure(Window &w, const QLabel *label)
{
    w.theme.run(2);
    return seenIn(w.window, label);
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

// The settings panes' warnings, each brought about as a user brings it about: an ignore pattern that matches photos, a
// pattern the list refuses, a preset whose templates don't parse, a naming template with a token it can't use, a
// favorite folder that is gone.
TEST_P(ColouredText, EverySettingsWarningReadsAtBodyTextContrast)
{
    QTemporaryDir folders;
    const QString gone = folders.filePath(QStringLiteral("Gone"));
    const AppAppearance appearance = GetParam();
    RunningApp app(RunningApp::Setup{.settings = [appearance](AppModel &model) {
        model.settings().setAppearance(appearance);
        FileRules rules = model.settings().fileRules();
        rules.ignorePatterns.append(QStringLiteral("*.MP4"));
        model.settings().setFileRules(rules);
    }});
    app.model->destinations().add(gone);
    OffloadPreset broken = app.model->presetController().currentSetupAsPreset(QStringLiteral("Broken"));
    broken.folderTemplate = QStringLiteral("{");
    broken = app.model->presets().add(broken);
    SettingsHost &settings = app.delegate->settings();
    const auto open = [&](SettingsTab tab) -> SettingsWindow * {
        settings.show(tab);
        SettingsWindow *window = settings.window();
        return window && QTest::qWaitForWindowExposed(window, HangLimit::msecs) ? window : nullptr;
    };
    const auto named = [](QWidget *window, const char *name) {
        return window ? window->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
    };
    const struct
    {
        const char *what;
        SettingsTab tab;
        std::function<const QLabel *(QWidget *)> label;
    } cases[] = {
        {"Files, an ignore pattern that matches photos", SettingsTab::files,
         [&](QWidget *window) { return named(window, "riskNoticeText"); }},
        {"Files, a refused pattern", SettingsTab::files,
         [&](QWidget *window) -> const QLabel * {
             // The ignore list, in the box that holds the notice above.
             QWidget *risk = window->findChild<QWidget *>(QStringLiteral("riskNotice"));
             auto *field = risk ? risk->parentWidget()->findChild<QLineEdit *>() : nullptr;
             auto *add = field ? field->parentWidget()->findChild<QPushButton *>(QStringLiteral("add")) : nullptr;
             if (!add)
                 return nullptr;
             field->setText(QStringLiteral("DCIM/*.MP4"));
             add->click();
             return field->parentWidget()->findChild<QLabel *>(QStringLiteral("refusal"));
         }},
        {"Presets, templates that don't parse", SettingsTab::presets,
         [&](QWidget *window) -> const QLabel * {
             auto *pane = window->findChild<PresetsSettingsView *>();
             if (!pane)
                 return nullptr;
             pane->list()->selectOnly({broken.id});
             return named(window, "templateWarningText");
         }},
        {"Naming, a token the folder template can't use", SettingsTab::naming,
         [&](QWidget *window) -> const QLabel * {
             auto *field = window->findChild<QLineEdit *>(QStringLiteral("folderTemplate"));
             if (!field)
                 return nullptr;
             field->selectAll();
             QTest::keyClicks(field, QStringLiteral("{seq}"));
             QWidget *row = nullptr;
             if (!waitUntil([&] { return (row = window->findChild<QWidget *>(QStringLiteral("templateError"))); }))
                 return nullptr;
             for (const QLabel *words : row->findChildren<QLabel *>())
                 if (!words->text().isEmpty())
                     return words;
             return nullptr;
         }},
        {"Destinations, a favorite folder that is gone", SettingsTab::destinations,
         [&](QWidget *window) -> const QLabel * {
             const bool shown = waitUntil([&] { return named(window, "notConnected") != nullptr; });
             return shown ? named(window, "notConnected") : nullptr;
         }},
    };
    for (const auto &c : cases) {
        SettingsWindow *window = open(c.tab);
        ASSERT_TRUE(window) << c.what;
        const QLabel *label = c.label(window);
        ASSERT_TRUE(label) << c.what;
        const Seen seen = seenIn(*window, label);
        EXPECT_FALSE(seen.text.isEmpty()) << c.what << " is not shown";
        EXPECT_GE(seen.contrast, 4.5) << c.what << ": " << seen.colours.toStdString();
    }
}

// The recent offloads over a record of earlier offloads that could not be read: the line saying so, in orange.
TEST_P(ColouredText, TheRecentOffloadsErrorReadsAtBodyTextContrast)
{
    // Nothing of it whole to keep, so no save clears the error before the view shows it.
    const QByteArray cut("[{\"sourceRelativePath\": \"DCIM/A.JP");
    const AppAppearance appearance = GetParam();
    RunningApp::Setup setup;
    setup.settings = [appearance](AppModel &model) { model.settings().setAppearance(appearance); };
    setup.parts = [&](AppModel::Parts &parts, const QString &temporary) {
        QFile file(temporary + QStringLiteral("/ledger.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(cut), cut.size());
        file.close();
        parts.ledger = std::make_shared<Ledger>(file.fileName());
    };
    RunningApp app(setup);
    ASSERT_FALSE(app.model->ledger().lastError().isEmpty());
    app.window->toolbar()->recentAction()->trigger();
    auto *view = app.window->findChild<RecentOffloadsView *>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->isVisible() && view->errorLine()->isVisible(); }));
    QWidget *window = view->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, HangLimit::msecs));
    const Seen seen = seenIn(*window, wordsOf(view->errorLine()));
    EXPECT_EQ(seen.text, app.model->ledger().lastError());
    EXPECT_GE(seen.contrast, 4.5) << seen.colours.toStdString();
}

// A symbol that carries meaning (the damaged-ledger banner's warning, the warning of an offload that ended with
// problems, the status line's and the result row's warnings, the settings panes' warnings) stands out from what is painted behind it as a
// graphical object must, 3:1, light and dark, measured as the words are: at the core of its strokes.
TEST_P(ColouredText, EverySymbolThatCarriesMeaningStandsOutAtThreeToOne)
{
    const AppAppearance appearance = GetParam();
    QStringList faults;
    const auto judge = [&](const char *what, QWidget &window, const QWidget *symbol) {
        const Seen seen = symbolIn(window, symbol);
        if (seen.text.isEmpty())
            faults << QString::fromLatin1(what) + QStringLiteral(": not shown");
        else if (seen.contrast < 3.0)
            faults << QString::fromLatin1(what) + QStringLiteral(": %1:1, ").arg(seen.contrast, 0, 'f', 2)
                          + seen.colours;
    };

    // The offload bar's status line and result row.
    {
        Window w(appearance);
        const auto iconOf = [](const SymbolLabel *line) -> const QWidget * { return line ? line->icon() : nullptr; };
        w.model.setState(withCard(OffloadSession::Phase::ready, FormatState::failedWith(refusal)));
        w.theme.run(2);
        judge("the status line's warning", w.window,
              iconOf(w.bar->readyRow()->findChild<SymbolLabel *>(QStringLiteral("status"))));
        w.model.setState(withCard(OffloadSession::Phase::finished, FormatState::failedWith(refusal)));
        w.theme.run(2);
        judge("the result row's warning", w.window, iconOf(w.bar->completionRow()->formatResult()));
        // Another run, which ended with a file it could not copy.
        OffloadBarState problems = withCard(OffloadSession::Phase::finished, FormatState{});
        problems.sessionID = QUuid::fromString(QStringLiteral("{22222222-3333-4444-5555-666666666666}"));
        problems.summary = OffloadSummary{1, 0, 1, false, {QStringLiteral("DCIM/A.JPG: it could not be read")}};
        w.model.setState(problems);
        w.theme.run(2);
        judge("the offload's problems", w.window, w.bar->completionRow()->resultSymbol());
    }

    // The banner over a ledger that was damaged: what was kept is read, the rest set aside.
    {
        RunningApp::Setup setup;
        setup.settings = [appearance](AppModel &model) { model.settings().setAppearance(appearance); };
        setup.parts = [&](AppModel::Parts &parts, const QString &temporary) {
            QList<LedgerEntry> entries;
            for (const QString &name : {QStringLiteral("A.JPG"), QStringLiteral("B.JPG")})
                entries.append(LedgerEntry{QStringLiteral("VOL-1|DCIM/") + name + QStringLiteral("|2000|0"),
                                           QStringLiteral("A001"), QStringLiteral("DCIM/") + name,
                                           temporary + QStringLiteral("/Footage/") + name, 2000, QString(64, u'a'),
                                           QDateTime::currentDateTime()});
            QFile file(temporary + QStringLiteral("/ledger.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            const QByteArray whole = LedgerWriter::encode(entries);
            file.write(whole.left(LedgerWriter::encode(entries.first(1)).size() + 40));
            file.close();
            parts.ledger = std::make_shared<Ledger>(file.fileName());
        };
        RunningApp app(setup);
        auto *banner = app.content->findChild<LedgerDamageBanner *>();
        ASSERT_TRUE(banner);
        ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); })) << "no banner over the damaged ledger";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
        judge("the damaged-ledger banner's warning", *app.window, banner->findChild<SymbolIcon *>());
    }

    // A settings pane's warning: an ignore pattern that matches photos.
    {
        RunningApp app(RunningApp::Setup{.settings = [appearance](AppModel &model) {
            model.settings().setAppearance(appearance);
            FileRules rules = model.settings().fileRules();
            rules.ignorePatterns.append(QStringLiteral("*.MP4"));
            model.settings().setFileRules(rules);
        }});
        SettingsHost &settings = app.delegate->settings();
        settings.show(SettingsTab::files);
        SettingsWindow *window = settings.window();
        ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window, HangLimit::msecs));
        const QLabel *words = window->findChild<QLabel *>(QStringLiteral("riskNoticeText"));
        ASSERT_TRUE(words);
        judge("the Files pane's warning", *window, words->parentWidget()->findChild<ToneSymbol *>());
        for (const ToneSymbol *chip : window->findChildren<ToneSymbol *>(QStringLiteral("chipWarning")))
            judge("an ignore pattern's warning", *window, chip);
    }
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Appearances, ColouredText, testing::Values(AppAppearance::light, AppAppearance::dark),
                         [](const testing::TestParamInfo<AppAppearance> &info) {
                             return info.param == AppAppearance::light ? std::string("light") : std::string("dark");
                         });
