// What a screen reader hears of the windows the application assembles, read through the accessible interfaces Qt's
// AT-SPI bridge serves to it, walked from the application's root as a screen reader walks them: a card's row says its
// eject and why it failed as the row shows them; the rows of the Settings presets and cameras have names; the recent
// offloads are in the tree while their popup is open; no description is markup, and no symbol drawn by the icon font
// is heard by the name that draws it.
#include "CardApp.h"

#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/onboarding/OnboardingStore.h"
#include "app/presets/PresetController.h"
#include "orvel/AppDelegate.h"
#include "stores/CameraStore.h"
#include "stores/PresetStore.h"
#include "ui/main/CardStageView.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecentOffloadsView.h"
#include "ui/main/models/CardListModel.h"
#include "ui/onboarding/OnboardingDone.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/StoreList.h"
#include "ui/shell/SettingsHost.h"
#include "ui/theme/Symbol.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

// Every accessible object under `root`, depth first, as a screen reader reads the tree: each object's children down to
// the last. `visit` is given each with the names of its ancestors.
void walk(QAccessibleInterface *root, const std::function<void(QAccessibleInterface *, const QString &)> &visit,
          const QString &path = {}, int depth = 0)
{
    if (!root || !root->isValid() || depth > 60)
        return;
    const QString here = path + u'/' + root->text(QAccessible::Name);
    visit(root, here);
    for (int child = 0; child < root->childCount(); ++child)
        walk(root->child(child), visit, here, depth + 1);
}

QAccessibleInterface *applicationRoot()
{
    return QAccessible::queryAccessibleInterface(qApp);
}

// The accessible object of `object` as found walking down from the application's root; none when it is not there.
QAccessibleInterface *foundInTree(const QObject *object)
{
    QAccessibleInterface *found = nullptr;
    walk(applicationRoot(), [&](QAccessibleInterface *node, const QString &) {
        if (node->object() == object)
            found = node;
    });
    return found;
}

// The names the icon font draws its symbols by: a label whose text is one of them reads it aloud.
QSet<QString> iconNames()
{
    QSet<QString> names{QStringLiteral("star"), QStringLiteral("info_outline")};
    for (const QString &symbol : Symbol::names())
        names << symbol << Symbol::materialName(symbol);
    return names;
}

// What a screen reader would hear wrongly under `root`: a description or name in markup, a symbol heard by the name
// that draws it, or a character of the icon font's private code points. One line per fault.
QStringList misheard(QWidget *root, const QString &where)
{
    static const QSet<QString> icons = iconNames();
    // A tooltip's paragraph, or a name escaped for one; a card's own name ("<b>THEIRS</b>") is heard as typed.
    static const QRegularExpression markup(QStringLiteral("<p[ >]|</p>|<br|&(lt|gt|amp|quot|nbsp|#\\d+);"));
    QStringList faults;
    walk(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface *node, const QString &path) {
        const QString name = node->text(QAccessible::Name);
        const QString description = node->text(QAccessible::Description);
        for (const QString &text : {name, description}) {
            if (text.contains(markup))
                faults << where + u": " + path + QStringLiteral(" reads markup: ") + text;
            for (const QChar c : text)
                if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF) {
                    faults << where + u": " + path + QStringLiteral(" reads an icon font's code point");
                    break;
                }
        }
        if (icons.contains(name.trimmed()))
            faults << where + u": " + path + QStringLiteral(" is heard by its symbol's name");
        // A label or button drawn in the icon font shows a symbol: it is heard by what it means, never by its text.
        const auto *widget = qobject_cast<const QWidget *>(node->object());
        if (widget && widget->font().family() == QLatin1String("Material Icons")) {
            QString text;
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                text = label->text();
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                text = button->text();
            if (!text.isEmpty() && (name.isEmpty() || name == text))
                faults << where + u": " + path + QStringLiteral(" reads the icon font's text “") + text + u'”';
        }
    });
    return faults;
}

// The names of the cells of a list's accessible object, in order.
QStringList cellNames(QAbstractItemView *list)
{
    QStringList names;
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(list);
    if (!access)
        return names;
    for (int child = 0; child < access->childCount(); ++child)
        if (QAccessibleInterface *cell = access->child(child); cell && cell->role() == QAccessible::ListItem)
            names << cell->text(QAccessible::Name);
    return names;
}

// The visible list of a settings pane.
StoreList *shownList(SettingsWindow *window)
{
    for (StoreList *list : window->findChildren<StoreList *>())
        if (list->isVisible())
            return list;
    return nullptr;
}

} // namespace

// A card's row, as a screen reader finds it walking the window, says "Ejecting…" while the card is being ejected and
// then why the eject failed, as the row's status line shows it.
TEST(ScreenReader, ACardsRowSaysItsEjectAndWhyItFailed)
{
    QTemporaryDir destination;
    CardApp app(quietRunInto(destination.path(), QStringLiteral("Heard")));
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    ASSERT_TRUE(app.insertCard());
    auto *stage = app.window->findChild<CardStageView *>();
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(foundInTree(stage->list()), nullptr) << "the card list is not in the window's tree";
    const auto rowHeard = [&] {
        const QStringList names = cellNames(stage->list());
        for (const QString &name : names)
            if (name.startsWith(QStringLiteral("A001,")))
                return name;
        return QString();
    };
    const std::optional<CardVolume> card = app.model->cardController().selectedCard();
    ASSERT_TRUE(card.has_value());
    const QString heardBefore = rowHeard();
    EXPECT_FALSE(heardBefore.contains(QStringLiteral("Ejecting"))) << heardBefore.toStdString();

    app.ejector->result = Failure{QStringLiteral("Target is busy")};
    app.ejector->gate.acquire(1000);
    const auto letGo = qScopeGuard([&] { app.ejector->gate.release(1000); });
    app.model->cardActions().ejectCard(*card);
    EXPECT_TRUE(waitUntil([&] { return rowHeard().endsWith(QStringLiteral(", Ejecting…")); }))
        << rowHeard().toStdString();
    std::printf("heard while ejecting: %s\n", qPrintable(rowHeard()));

    app.ejector->gate.release(1);
    ASSERT_TRUE(waitUntil([&] { return app.model->cardActions().ejectFailure(*card).has_value(); }));
    const QString why = *app.model->cardActions().ejectFailure(*card);
    EXPECT_TRUE(waitUntil([&] { return rowHeard().endsWith(u", " + why); }))
        << rowHeard().toStdString() << " without " << why.toStdString();
    EXPECT_FALSE(rowHeard().contains(QStringLiteral("Ejecting…")));
    std::printf("heard after the eject failed: %s\n", qPrintable(rowHeard()));
}

// The recent offloads open in a popup under their button: while it is open, a screen reader walking the window finds
// it, by name, under the toolbar, with its content; once closed, it is gone from the tree.
TEST(ScreenReader, TheRecentOffloadsAreInTheTreeWhileTheirPopupIsOpen)
{
    RunningApp app;
    MainToolbar *toolbar = app.window->toolbar();
    QFrame *popup = toolbar->recentPopup();
    ASSERT_NE(popup, nullptr);
    auto *view = popup->findChild<RecentOffloadsView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(foundInTree(popup), nullptr) << "closed, yet in the tree";

    toolbar->recentAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    QAccessibleInterface *heard = foundInTree(popup);
    ASSERT_NE(heard, nullptr) << "open, yet not in the tree";
    EXPECT_EQ(heard->text(QAccessible::Name), QStringLiteral("Recent Offloads"));
    EXPECT_FALSE(heard->state().invisible);
    // Its way back up leads to the window, as its way down from the window leads to it.
    QAccessibleInterface *up = heard->parent();
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->object(), toolbar);
    EXPECT_GE(up->indexOfChild(heard), 0);
    EXPECT_NE(foundInTree(view), nullptr) << "its content is not in the tree";

    toolbar->recentAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return !popup->isVisible(); }));
    EXPECT_EQ(foundInTree(popup), nullptr) << "closed, yet still in the tree";
}

// The rows of the Settings presets and cameras are heard by what they show: a preset's name and badge, a camera's name
// and short code.
TEST(ScreenReader, TheSettingsPresetAndCameraRowsHaveNames)
{
    RunningApp app;
    app.model->cameras().add(QStringLiteral("Canon R5"), QStringLiteral("R5"));
    app.model->cameras().add(QStringLiteral("FX3"), QString());
    app.model->cameras().add(QString(), QString());
    app.model->presets().add(app.model->presetController().currentSetupAsPreset(QStringLiteral("Weddings")));
    SettingsHost &settings = app.delegate->settings();

    settings.show(SettingsTab::cameras);
    QCoreApplication::processEvents();
    StoreList *cameras = shownList(settings.window());
    ASSERT_NE(cameras, nullptr);
    ASSERT_NE(foundInTree(cameras), nullptr);
    EXPECT_EQ(cellNames(cameras), (QStringList{QStringLiteral("Canon R5, short code R5"), QStringLiteral("FX3"),
                                               QStringLiteral("Camera with no name")}));

    settings.show(SettingsTab::presets);
    QCoreApplication::processEvents();
    StoreList *presets = shownList(settings.window());
    ASSERT_NE(presets, nullptr);
    const QStringList names = cellNames(presets);
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(names.first().startsWith(QStringLiteral("Weddings"))) << names.first().toStdString();
    EXPECT_TRUE(misheard(settings.window(), QStringLiteral("settings")).isEmpty())
        << qPrintable(misheard(settings.window(), QStringLiteral("settings")).join(u'\n'));
}

// Every page of the wizard, the main window with a card, its recent offloads and every settings pane: no description
// is markup (the wizard's card buttons are described by the card's path as it is), and no symbol is heard by the name
// the icon font draws it by.
TEST(ScreenReader, NothingIsHeardAsMarkupOrByItsSymbolsName)
{
    CardApp app({}, true);
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    QStringList faults;
    ASSERT_TRUE(waitUntil([&] { return app.delegate->onboarding().current() != nullptr; }));
    OnboardingWindow *wizard = app.delegate->onboarding().current();
    for (OnboardingStep step : OnboardingSteps::allCases()) {
        wizard->store().setStep(step);
        QCoreApplication::processEvents();
        faults << misheard(wizard, QStringLiteral("wizard %1").arg(OnboardingSteps::rawValue(step)));
    }
    // Two cards on the last page: the user picks one of their buttons.
    wizard->store().setStep(OnboardingStep::done);
    auto *page = qobject_cast<OnboardingDone *>(wizard->view()->page());
    ASSERT_NE(page, nullptr);
    CardFolder other;
    other.write(QStringLiteral("DCIM/100CANON/IMG_0100.JPG"), QByteArray(5000, 'q'));
    ASSERT_TRUE(app.mount(other, QStringLiteral("<b>THEIRS</b>")));
    ASSERT_TRUE(app.insertCard());
    ASSERT_TRUE(waitUntil([&] { return !page->offeredCard() && !page->waitingPanel()->isHidden(); }));
    int buttons = 0;
    for (QPushButton *choice : page->findChildren<QPushButton *>(QStringLiteral("cardChoice"))) {
        if (!choice->isVisibleTo(page))
            continue;
        ++buttons;
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(choice);
        ASSERT_NE(heard, nullptr);
        const QString description = heard->text(QAccessible::Description);
        EXPECT_TRUE(description == other.root() || description == app.card.root()) << description.toStdString();
    }
    EXPECT_EQ(buttons, 2);
    faults << misheard(wizard, QStringLiteral("wizard, two cards"));
    wizard->finish(OnboardingExit::skipped());
    ASSERT_TRUE(waitUntil([&] { return app.window->isVisible(); }));

    faults << misheard(app.window, QStringLiteral("main window"));
    app.window->toolbar()->recentAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return app.window->toolbar()->recentPopup()->isVisible(); }));
    faults << misheard(app.window->toolbar()->recentPopup(), QStringLiteral("recent offloads"));
    app.window->toolbar()->recentAction()->trigger();
    SettingsHost &settings = app.delegate->settings();
    for (SettingsTab tab : SettingsTabs::all()) {
        settings.show(tab);
        QCoreApplication::processEvents();
        faults << misheard(settings.window(), QStringLiteral("settings %1").arg(SettingsTabs::rawValue(tab)));
    }
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(u'\n'));
}
