// What a screen reader hears of the windows the application assembles, read through the accessible interfaces Qt's
// AT-SPI bridge serves to it, walked from the application's root as a screen reader walks them: a card's row says its
// eject and why it failed as the row shows them; the rows of the Settings presets and cameras have names; the recent
// offloads, the favourite destinations, an info symbol's help, the note of a missing preview and a run's problems are in
// the tree, under the control they open from, while their popup is open; no description is markup, and no symbol drawn by the icon font
// is heard by the name that draws it.
#include "CardApp.h"

#include "app/cards/CardActions.h"
#include "app/cards/CardController.h"
#include "app/onboarding/OnboardingStore.h"
#include "app/presets/PresetController.h"
#include "orvel/AppDelegate.h"
#include "stores/CameraStore.h"
#include "stores/DestinationStore.h"
#include "stores/PresetStore.h"
#include "app/media/MediaSelection.h"
#include "app/media/MediaStageModel.h"
#include "orvel/MainWindowStages.h"
#include "ui/destination/DestinationPicker.h"
#include "ui/destination/FavoritesList.h"
#include "ui/main/CardStageView.h"
#include "ui/main/ClipsListView.h"
#include "ui/main/ClipsStageView.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/NoPreviewPopover.h"
#include "ui/main/Popover.h"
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
#include "ui/theme/InfoHint.h"
#include "ui/theme/Symbol.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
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


// How many times `object` is reached walking down from the application's root.
int timesInTree(const QObject *object)
{
    int times = 0;
    walk(applicationRoot(), [&](QAccessibleInterface *node, const QString &) {
        if (node->object() == object)
            ++times;
    });
    return times;
}

// The windows named `name` among the children of `control`'s accessible object.
int heardWindowsNamed(QWidget *control, const QString &name)
{
    int windows = 0;
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(control);
    for (int child = 0; access && child < access->childCount(); ++child)
        if (QAccessibleInterface *node = access->child(child);
            node && node->role() == QAccessible::Window && node->text(QAccessible::Name) == name)
            ++windows;
    return windows;
}

// Every name and description heard under `root`.
QStringList heardWithin(QAccessibleInterface *root)
{
    QStringList texts;
    walk(root, [&](QAccessibleInterface *node, const QString &) {
        for (const QString &text : {node->text(QAccessible::Name), node->text(QAccessible::Description)})
            if (!text.isEmpty())
                texts << text;
    });
    return texts;
}

// A popup of the windows: what opens it, what it says, and how it is heard.
struct PopupCase
{
    QString what;
    // The control it opens from, once it is on screen.
    std::function<QWidget *()> anchor;
    // Opens it; the popup, or none when it did not open.
    std::function<QWidget *(QWidget *anchor)> open;
    std::function<void(QWidget *anchor)> close;
    // Texts it shows that a screen reader hears within it.
    std::function<QStringList(QWidget *anchor)> texts;
    // The name it is heard by.
    std::function<QString(QWidget *anchor)> name;
};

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

// Every popup the windows open, one row each: the recent offloads under their button, the favourite destinations under
// the destination picker, an info symbol's help text in the main window and in Settings, the note that a file has no
// preview, and the problems of a finished run. While one is open, a screen reader walking from the application finds it
// once, by its name, under the control it opened from, with its texts in plain words; once closed, it is gone.
TEST(ScreenReader, EveryPopupIsInTheTreeUnderItsControlWhileOpen)
{
    QTemporaryDir folders;
    const QString shoot = folders.filePath(QStringLiteral("Shoot"));
    const QString archive = folders.filePath(QStringLiteral("Archive"));
    ASSERT_TRUE(QDir().mkpath(shoot) && QDir().mkpath(archive));
    const auto runInto = quietRunInto(shoot, QStringLiteral("Popups"));
    CardApp app([&](AppModel &model) {
        runInto(model);
        model.destinations().add(shoot);
        model.destinations().add(archive);
    });
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    ASSERT_TRUE(app.insertCard());
    ASSERT_TRUE(app.filesToCopyCameIn(HangLimit::msecs));
    MediaStageModel &stage = app.stages->mediaStage();
    ASSERT_FALSE(stage.order().isEmpty());
    const QString firstFile = stage.order().first();
    SettingsHost &settings = app.delegate->settings();

    const auto visibleHint = [](QWidget *window) -> InfoHint * {
        for (InfoHint *hint : window->findChildren<InfoHint *>())
            if (hint->isVisible())
                return hint;
        return nullptr;
    };
    const auto hintCase = [&](const QString &where, const std::function<QWidget *()> &window) {
        return PopupCase{
            where,
            [=] { return visibleHint(window()); },
            [=](QWidget *anchor) -> QWidget * {
                auto *hint = static_cast<InfoHint *>(anchor);
                hint->click();
                return hint->popover();
            },
            [](QWidget *anchor) { static_cast<InfoHint *>(anchor)->click(); },
            [=](QWidget *anchor) { return QStringList{static_cast<InfoHint *>(anchor)->hintText()}; },
            [](QWidget *anchor) { return anchor->accessibleName(); },
        };
    };
    MainToolbar *toolbar = app.window->toolbar();
    QPointer<CompletionRow> completion;
    const QList<PopupCase> popups{
        {QStringLiteral("recent offloads"), [&] { return static_cast<QWidget *>(toolbar); },
         [&](QWidget *) -> QWidget * {
             toolbar->recentAction()->trigger();
             return toolbar->recentPopup();
         },
         [&](QWidget *) { toolbar->recentAction()->trigger(); },
         [&](QWidget *) { return QStringList{QStringLiteral("Recent Offloads")}; },
         [](QWidget *) { return QStringLiteral("Recent Offloads"); }},
        {QStringLiteral("favorites"), [&] { return static_cast<QWidget *>(app.window->findChild<DestinationPicker *>()); },
         [](QWidget *anchor) -> QWidget * {
             auto *picker = static_cast<DestinationPicker *>(anchor);
             picker->showList();
             return picker->popover();
         },
         [](QWidget *anchor) { static_cast<DestinationPicker *>(anchor)->closeList(); },
         [&](QWidget *) {
             return QStringList{QStringLiteral("Shoot"), QStringLiteral("Archive"),
                                QStringLiteral("Choose Other Folder\u2026"), QStringLiteral("Edit Favorites\u2026")};
         },
         [](QWidget *) { return QStringLiteral("Favorites"); }},
        hintCase(QStringLiteral("main window's info symbol"), [&] { return static_cast<QWidget *>(app.window); }),
        {QStringLiteral("no preview"), [&] { return static_cast<QWidget *>(app.window->findChild<ClipsStageView *>()); },
         [&](QWidget *anchor) -> QWidget * {
             stage.listSelection().setNoPreviewID(firstFile);
             return anchor->findChild<NoPreviewPopover *>();
         },
         [&](QWidget *) { stage.listSelection().setNoPreviewID(std::nullopt); },
         [](QWidget *anchor) {
             const auto *popover = anchor->findChild<NoPreviewPopover *>();
             return popover ? QStringList{popover->title()} : QStringList{QStringLiteral("a popover")};
         },
         [](QWidget *) { return QStringLiteral("No preview available for .jpg"); }},
        hintCase(QStringLiteral("settings' info symbol"),
                 [&] {
                     // The first pane that shows one.
                     for (SettingsTab tab : SettingsTabs::all()) {
                         settings.show(tab);
                         QCoreApplication::processEvents();
                         if (visibleHint(settings.window()))
                             break;
                     }
                     return static_cast<QWidget *>(settings.window());
                 }),
        // Last: a run whose read of a file fails, so that its row offers the problems.
        {QStringLiteral("problems"),
         [&]() -> QWidget * {
             settings.window()->close();
             if (!QFile::remove(app.card.root() + QStringLiteral("/DCIM/100CANON/IMG_0002.JPG"))
                 || !app.clickOffload(HangLimit::msecs))
                 return nullptr;
             completion = app.waitForCompletion(HangLimit::copyMsecs);
             return completion ? completion->problemsButton() : nullptr;
         },
         [&](QWidget *anchor) -> QWidget * {
             QTest::mouseClick(static_cast<QPushButton *>(anchor), Qt::LeftButton);
             return completion ? completion->problemsPopover() : nullptr;
         },
         [&](QWidget *) {
             if (completion && completion->problemsPopover())
                 completion->problemsPopover()->close();
         },
         [](QWidget *) { return QStringList{QStringLiteral("IMG_0002.JPG")}; },
         [](QWidget *) { return QStringLiteral("Problems"); }},
    };

    // A popup's failure ends its own row only, so that a run shows each popup's.
    const auto check = [&](const PopupCase &popup) {
        QWidget *anchor = popup.anchor();
        ASSERT_NE(anchor, nullptr) << "no control opens it";
        ASSERT_TRUE(waitUntil([&] { return anchor->isVisible(); }));
        const QString name = popup.name(anchor);
        EXPECT_EQ(heardWindowsNamed(anchor, name), 0) << "closed, yet in the tree";

        QPointer<QWidget> opened = popup.open(anchor);
        ASSERT_TRUE(opened) << "it never opened";
        ASSERT_TRUE(waitUntil([&] { return opened && opened->isVisible(); }));
        // Closed even when a check stops this row, so that the next one starts with none open.
        auto closeAnyway = qScopeGuard([&] {
            if (opened && opened->isVisible())
                popup.close(anchor);
        });
        QAccessibleInterface *heard = foundInTree(opened);
        ASSERT_NE(heard, nullptr) << "open, yet not in the tree";
        EXPECT_EQ(heard->text(QAccessible::Name), name);
        EXPECT_EQ(heard->role(), QAccessible::Window);
        EXPECT_FALSE(heard->state().invisible);
        EXPECT_EQ(timesInTree(opened), 1) << "a screen reader would read it more than once";
        // Its way back up leads to its control, as its way down from the window leads to it.
        QAccessibleInterface *up = heard->parent();
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(up->object(), anchor);
        EXPECT_GE(up->indexOfChild(heard), 0);
        EXPECT_EQ(up->child(up->indexOfChild(heard)), heard);
        std::printf("%s: “%s” under %s\n", qPrintable(popup.what), qPrintable(heard->text(QAccessible::Name)),
                    anchor->metaObject()->className());
        const QStringList texts = heardWithin(heard);
        for (const QString &text : popup.texts(anchor))
            EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.contains(text); }))
                << "“" << text.toStdString() << "” is not heard in it: " << texts.join(u'|').toStdString();
        const QStringList faults = misheard(opened, popup.what);
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(u'\n'));

        closeAnyway.dismiss();
        popup.close(anchor);
        EXPECT_TRUE(waitUntil([&] { return !opened || !opened->isVisible(); }));
        EXPECT_TRUE(!opened || foundInTree(opened) == nullptr) << "closed, yet still in the tree";
        EXPECT_EQ(heardWindowsNamed(anchor, name), 0) << "closed, yet its control still lists it";
    };
    for (const PopupCase &popup : popups) {
        SCOPED_TRACE(popup.what.toStdString());
        check(popup);
    }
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

// Every kind of menu the windows open, one row each: the card's actions from its row, a file's menu in the list of
// files (painted, with an interface of its own), a favourite's menu in Settings ▸ Destinations, and a tool button's
// menu (Settings ▸ Naming's examples). While one is open, a screen reader walking
// from the application finds it once, named, under the control it opened from, and each item in it by its text as a
// menu item; once closed, it is gone.
TEST(ScreenReader, EveryMenuAndItsItemsAreInTheTreeUnderItsControlWhileOpen)
{
    QTemporaryDir folders;
    const QString shoot = folders.filePath(QStringLiteral("Shoot"));
    ASSERT_TRUE(QDir().mkpath(shoot));
    const auto runInto = quietRunInto(shoot, QStringLiteral("Menus"));
    CardApp app([&](AppModel &model) {
        runInto(model);
        model.destinations().add(shoot);
    });
    ORVEL_REQUIRE_CARD_FOLDERS(app);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window, HangLimit::msecs));
    ASSERT_TRUE(app.insertCard());
    SettingsHost &settings = app.delegate->settings();
    // The control named `name` on the settings window's tab `tab`, shown.
    const auto inSettings = [&](SettingsTab tab, const QString &name) {
        settings.show(tab);
        QCoreApplication::processEvents();
        return settings.window()->findChild<QWidget *>(name);
    };

    // Checks `menu`, open from `control`; what was wrong, one line each.
    const auto heardWhileOpen = [](QMenu *menu, QWidget *control, const QStringList &items) {
        QStringList faults;
        QAccessibleInterface *heard = foundInTree(menu);
        if (!heard)
            return QStringList{QStringLiteral("open, yet not in the tree")};
        if (heard->role() != QAccessible::PopupMenu)
            faults << QStringLiteral("heard as role %1, not a menu").arg(int(heard->role()));
        if (heard->text(QAccessible::Name).isEmpty())
            faults << QStringLiteral("heard without a name");
        if (timesInTree(menu) != 1)
            faults << QStringLiteral("heard %1 times").arg(timesInTree(menu));
        QAccessibleInterface *up = heard->parent();
        if (!up || up->object() != control || up->child(up->indexOfChild(heard)) != heard)
            faults << QStringLiteral("not under the control it opened from: its parent is %1, at %2")
                          .arg(up && up->object() ? QString::fromLatin1(up->object()->metaObject()->className())
                                                  : QStringLiteral("none"))
                          .arg(up ? up->indexOfChild(heard) : -2);
        QStringList itemsHeard;
        for (int child = 0; child < heard->childCount(); ++child)
            if (QAccessibleInterface *item = heard->child(child); item && item->role() == QAccessible::MenuItem)
                itemsHeard << item->text(QAccessible::Name);
        if (itemsHeard.isEmpty())
            faults << QStringLiteral("no item is heard in it");
        for (const QString &item : items)
            if (!itemsHeard.contains(item))
                faults << u'“' + item + QStringLiteral("” is not heard in it: ") + itemsHeard.join(u'|');
        std::printf("“%s” under %s: %s\n", qPrintable(heard->text(QAccessible::Name)),
                    control->metaObject()->className(), qPrintable(itemsHeard.join(QStringLiteral(" | "))));
        return faults;
    };
    const auto openMenuOf = [](QWidget *control) -> QMenu * {
        for (QMenu *menu : control->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
            if (menu->isVisible())
                return menu;
        return nullptr;
    };

    struct MenuCase
    {
        QString what;
        std::function<QWidget *()> control;
        // Opens its menu; a menu that runs its own loop is checked by `whileOpen` from inside it.
        std::function<void(QWidget *control, const std::function<void()> &whileOpen)> open;
        QStringList items;
    };
    const QList<MenuCase> menus{
        {QStringLiteral("the card's actions"), [&] { return static_cast<QWidget *>(app.window->findChild<CardStageView *>()); },
         [](QWidget *control, const std::function<void()> &whileOpen) {
             auto *stage = static_cast<CardStageView *>(control);
             if (waitUntil([&] { return stage->actionsTakePresses(); }) && stage->openActionsMenu())
                 whileOpen();
         },
         {QStringLiteral("Format Card…"), QStringLiteral("Forget This Card’s History…"), QStringLiteral("Eject Card")}},
        {QStringLiteral("a file's menu in the painted list"),
         [&]() -> QWidget * {
             if (!app.filesToCopyCameIn(HangLimit::msecs))
                 return nullptr;
             return app.window->findChild<ClipsListView *>();
         },
         [](QWidget *control, const std::function<void()> &whileOpen) {
             auto *list = static_cast<ClipsListView *>(control);
             if (!list->model() || list->model()->rowCount() == 0)
                 return;
             // Its menu runs a loop of its own while open.
             QTimer::singleShot(0, control, whileOpen);
             const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
             QContextMenuEvent press(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
             QCoreApplication::sendEvent(list->viewport(), &press);
         },
         {QStringLiteral("Preview")}},
        {QStringLiteral("a favourite's menu"),
         [&] { return inSettings(SettingsTab::destinations, QStringLiteral("destinationsPane")); },
         [](QWidget *control, const std::function<void()> &whileOpen) {
             auto *list = control->findChild<StoreList *>(QStringLiteral("favoriteList"));
             if (!list || list->count() == 0)
                 return;
             Q_EMIT list->customContextMenuRequested(list->visualItemRect(list->item(0)).center());
             whileOpen();
         },
         {QStringLiteral("Change Folder…"), QStringLiteral("Make Default"), QStringLiteral("Remove")}},
        {QStringLiteral("a tool button's menu"),
         [&] { return inSettings(SettingsTab::naming, QStringLiteral("examplesMenu")); },
         [](QWidget *control, const std::function<void()> &whileOpen) {
             // Its menu runs a loop of its own while open.
             QTimer::singleShot(0, control, whileOpen);
             static_cast<QToolButton *>(control)->showMenu();
         },
         {QStringLiteral("Reset to Default")}},
    };
    for (const MenuCase &menu : menus) {
        SCOPED_TRACE(menu.what.toStdString());
        QWidget *control = menu.control();
        ASSERT_NE(control, nullptr) << "no control opens it";
        ASSERT_TRUE(waitUntil([&] { return control->isVisible(); }));
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(access, nullptr);
        const int closedChildren = access->childCount();
        QPointer<QMenu> opened;
        QStringList faults{QStringLiteral("it never opened")};
        menu.open(control, [&] {
            opened = waitUntil([&] { return openMenuOf(control) != nullptr; }) ? openMenuOf(control) : nullptr;
            if (opened)
                faults = heardWhileOpen(opened, control, menu.items);
            // Closed whatever was heard: a menu that runs its own loop would hold the test.
            if (opened)
                opened->close();
        });
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(u'\n'));
        EXPECT_TRUE(waitUntil([&] { return !opened || !opened->isVisible(); }));
        EXPECT_TRUE(!opened || foundInTree(opened) == nullptr) << "closed, yet still in the tree";
        EXPECT_EQ(access->childCount(), closedChildren) << "closed, yet its control still lists it";
    }
}
