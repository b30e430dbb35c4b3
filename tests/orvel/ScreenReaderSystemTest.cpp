// What a screen reader hears of the running application through the desktop's accessibility bus (AT-SPI), read as
// Orca reads it: the application is the executable's application object in a process of its own on an X desktop of
// the test's own, with the session bus and at-spi2-core's accessibility bus a desktop session runs, and a real exFAT
// card image in the reader. A card's row says "Ejecting…" while its eject runs and then why it failed; the recent
// offloads, the favourite destinations and an info symbol's help are in the tree, by name, while their popup is open;
// no object is heard by the name its symbol is drawn by. The card's menu and its items are heard while it is open, the
// status line's sentences are announced as they appear, and a damaged picture's note and a favourite's row are heard
// by what they show.
#include <gtest/gtest.h>

#include "support/AccessibilityBus.h"
#include "ScreenChild.h"
#include "XDesktopTest.h"

#include "support/CardImage.h"
#include "ui/theme/Symbol.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Node = AccessibilityBus::Node;

// The application's window's objects: the application's own, not the registry's root.
QList<Node> windowObjects(const AccessibilityBus &bus)
{
    QList<Node> objects;
    for (const Node &node : bus.tree())
        if (node.service != QLatin1String("org.a11y.atspi.Registry"))
            objects.append(node);
    return objects;
}

} // namespace

using ScreenReaderOnX11 = XDesktopTest;

TEST_F(ScreenReaderOnX11, TheReaderHearsTheRowsStatesThePopupAndNoSymbolNames)
{
    AccessibilityBus bus(home.path());
    ASSERT_FALSE(bus.address().isEmpty()) << "no session bus with an accessibility bus (at-spi2-core)";
    QString error;
    const std::unique_ptr<CardImage> card = CardImage::create(32, QStringLiteral("EAR"), &error);
    ASSERT_TRUE(card) << qPrintable(error);
    const QString label = card->label(); // unique to this run
    card->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(4000, 'e'));
    QTemporaryDir destination;
    ScreenChild app(server.display(), home.path(), QStringLiteral("light"), destination.path(), ScreenChild::Cards::one,
                    card->mountPoint(), bus.address(), true);
    ASSERT_TRUE(app.ready()) << "the main window never came up";

    const auto row = [&](const QString &ending) {
        return bus.waitFor([&](const Node &node) {
            return node.role == QLatin1String("list item") && node.name.startsWith(label + u',')
                   && node.name.endsWith(ending);
        });
    };
    const std::optional<Node> listed = row(QString());
    ASSERT_TRUE(listed) << "no row of the card in the accessible tree";
    std::printf("the row: %s\n", qPrintable(listed->name));

    // The eject hangs, then fails: the row says each, as its status line shows it.
    ASSERT_EQ(app.ask(QStringLiteral("eject")), QStringLiteral("ok"));
    const std::optional<Node> ejecting = row(QStringLiteral(", Ejecting…"));
    EXPECT_TRUE(ejecting) << "the row never said “Ejecting…”";
    if (ejecting)
        std::printf("while ejecting: %s\n", qPrintable(ejecting->name));
    ASSERT_EQ(app.ask(QStringLiteral("let-go")), QStringLiteral("ok"));
    const std::optional<Node> failedSentence = bus.waitFor([&](const Node &node) {
        return node.role == QLatin1String("list item") && node.name.startsWith(label + u',')
               && node.name.contains(QStringLiteral("Couldn’t eject ") + label);
    });
    EXPECT_TRUE(failedSentence) << "the row never said why the eject failed";
    if (failedSentence) {
        std::printf("after the eject failed: %s\n", qPrintable(failedSentence->name));
        EXPECT_FALSE(failedSentence->name.contains(QStringLiteral("Ejecting…")));
    }

    // Nothing in the window or an open popup is heard by the name the icon font draws its symbol by.
    QSet<QString> icons{QStringLiteral("star"), QStringLiteral("info_outline")};
    for (const QString &symbol : Symbol::names())
        icons << symbol << Symbol::materialName(symbol);
    const auto misheard = [&] {
        QStringList heardWrongly;
        for (const Node &node : windowObjects(bus))
            if (icons.contains(node.name) || node.description.contains(u'<'))
                heardWrongly << node.role + QStringLiteral(" “") + node.name + QStringLiteral("” “") + node.description
                                    + u'”';
        return heardWrongly;
    };

    // Each popup, while open, by name; gone once closed.
    struct Popup
    {
        QString command; // toggles it
        QString name;
    };
    for (const Popup &popup : {Popup{QStringLiteral("recent"), QStringLiteral("Recent Offloads")},
                               Popup{QStringLiteral("favorites"), QStringLiteral("Favorites")},
                               Popup{QStringLiteral("hint Quick dump"), QStringLiteral("About Quick dump")}}) {
        SCOPED_TRACE(popup.command.toStdString());
        const QString &name = popup.name;
        const auto popupHeard = [&] {
            for (const Node &node : windowObjects(bus))
                // Its control has the same name at times; the popup is a window ("frame").
                if (node.name == name && node.role == QLatin1String("frame"))
                    return std::optional(node);
            return std::optional<Node>();
        };
        EXPECT_FALSE(popupHeard()) << "closed, yet in the tree";
        ASSERT_EQ(app.ask(popup.command), QStringLiteral("ok"));
        std::optional<Node> heard;
        EXPECT_TRUE(waitUntil([&] { return bool(heard = popupHeard()); })) << "open, yet not in the tree";
        if (heard)
            std::printf("the popup: “%s”, a %s\n", qPrintable(heard->name), qPrintable(heard->role));
        const QStringList wrong = misheard();
        EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong.join(u'\n'));
        ASSERT_EQ(app.ask(popup.command), QStringLiteral("ok"));
        EXPECT_TRUE(waitUntil([&] { return !popupHeard(); })) << "closed, yet still in the tree";
    }
}

// What the ear meets that the eye reads, over the bus as Orca meets it: the card's own menu while open, by its name
// and each item's text; the status line's sentence announced politely as it appears, by the status line itself, when
// the card is pulled out while its menu is open; the note a damaged picture's preview shows, in the preview's tree
// and announced; and a favourite destination's row in Settings ▸ Destinations by its name and path.
TEST_F(ScreenReaderOnX11, TheCardsMenuTheStatusLineThePreviewsNoteAndAFavoriteAreHeard)
{
    AccessibilityBus bus(home.path());
    ASSERT_FALSE(bus.address().isEmpty()) << "no session bus with an accessibility bus (at-spi2-core)";
    QString error;
    std::unique_ptr<CardImage> card = CardImage::create(32, QStringLiteral("MENU"), &error);
    ASSERT_TRUE(card) << qPrintable(error);
    const QString label = card->label();
    card->write(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), QByteArray(4000, 'm'));
    QTemporaryDir destination;
    ScreenChild app(server.display(), home.path(), QStringLiteral("light"), destination.path(), ScreenChild::Cards::one,
                    card->mountPoint(), bus.address());
    ASSERT_TRUE(app.ready()) << "the main window never came up";
    ASSERT_TRUE(bus.waitFor([&](const Node &node) {
        return node.role == QLatin1String("list item") && node.name.startsWith(label + u',');
    })) << "no row of the card in the accessible tree";

    const auto heard = [&](const std::function<bool(const AnnouncementsHeard::Announcement &)> &matches) {
        std::optional<AnnouncementsHeard::Announcement> found;
        (void)waitUntil([&] {
            for (const AnnouncementsHeard::Announcement &announcement : bus.announcements())
                if (matches(announcement))
                    found = announcement;
            return found.has_value();
        });
        return found;
    };
    const auto nodeAt = [&](const QString &path) {
        for (const Node &node : windowObjects(bus))
            if (node.path == path)
                return std::optional(node);
        return std::optional<Node>();
    };

    // The card's menu, as Return on its row opens it: the menu and each of its items by its text.
    const QString menuName = QStringLiteral("Card actions");
    const auto menuHeard = [&] {
        for (const Node &node : windowObjects(bus))
            if (node.name == menuName && node.role.contains(QLatin1String("menu")))
                return true;
        return false;
    };
    EXPECT_FALSE(menuHeard()) << "closed, yet in the tree";
    ASSERT_EQ(app.ask(QStringLiteral("card-menu")), QStringLiteral("ok"));
    QStringList items;
    const QStringList expected{QStringLiteral("Format Card…"), QStringLiteral("Forget This Card’s History…"),
                               QStringLiteral("Eject Card")};
    EXPECT_TRUE(waitUntil([&] {
        items.clear();
        for (const Node &node : windowObjects(bus))
            if (node.parentName == menuName && node.role == QLatin1String("menu item"))
                items << node.name;
        return menuHeard() && std::all_of(expected.cbegin(), expected.cend(), [&](const QString &item) {
                   return items.contains(item);
               });
    })) << "open, yet not heard with its items: " << qPrintable(items.join(QStringLiteral(" | ")));
    std::printf("the card's menu: %s\n", qPrintable(items.join(QStringLiteral(" | "))));

    // Pulled out while its menu is open: the menu goes, and the status line's sentence is announced as it appears,
    // politely, by the status line, which says it in the tree too.
    const QString removed = u'“' + label + QStringLiteral("” was removed, so nothing was done to it.");
    ASSERT_TRUE(card->detach(&error)) << qPrintable(error);
    const std::optional<AnnouncementsHeard::Announcement> said =
        heard([&](const AnnouncementsHeard::Announcement &announcement) { return announcement.text == removed; });
    EXPECT_TRUE(said) << "the status line's sentence was never announced; heard " << bus.announcements().size();
    if (said) {
        EXPECT_EQ(said->politeness, 1) << "not a polite announcement";
        const std::optional<Node> sayer = nodeAt(said->path);
        EXPECT_TRUE(sayer && sayer->name == removed) << "announced by another object than the status line's";
        if (sayer)
            std::printf("announced by the %s: %s\n", qPrintable(sayer->role), qPrintable(said->text));
    }
    EXPECT_TRUE(waitUntil([&] { return !menuHeard(); })) << "its card left, yet the menu is still in the tree";

    // A picture that can't be shown: the preview's note, in the tree and announced.
    QTemporaryDir files;
    const QString damaged = files.filePath(QStringLiteral("IMG_0666.JPG"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xFF\xD8\xFF\xE0 not a picture", 20) + QByteArray(3000, 'x'));
    }
    ASSERT_EQ(app.ask(QStringLiteral("preview ") + damaged), QStringLiteral("ok"));
    const QString note = QStringLiteral("This picture can’t be shown.");
    const std::optional<Node> noted = bus.waitFor([&](const Node &node) { return node.name == note; });
    EXPECT_TRUE(noted) << "the preview's note is not in the tree";
    if (noted) {
        EXPECT_TRUE(noted->description.contains(QStringLiteral("damaged"))) << qPrintable(noted->description);
        const std::optional<AnnouncementsHeard::Announcement> shown = heard(
            [&](const AnnouncementsHeard::Announcement &announcement) { return announcement.text.startsWith(note); });
        EXPECT_TRUE(shown && shown->path == noted->path) << "the note was not announced by the preview";
        std::printf("the preview's note: %s / %s\n", qPrintable(noted->name), qPrintable(noted->description));
    }

    // A favourite destination's row in Settings ▸ Destinations: its name and its path.
    ASSERT_EQ(app.ask(QStringLiteral("favorite ") + destination.path()), QStringLiteral("ok"));
    ASSERT_EQ(app.ask(QStringLiteral("settings destinations")), QStringLiteral("ok"));
    const QString favorite = QFileInfo(destination.path()).fileName() + QStringLiteral(", ") + destination.path();
    const std::optional<Node> row = bus.waitFor([&](const Node &node) {
        return node.role == QLatin1String("list item") && node.name.startsWith(favorite);
    });
    EXPECT_TRUE(row) << "no favourite's row named “" << qPrintable(favorite) << "”";
    if (row)
        std::printf("the favourite's row: %s\n", qPrintable(row->name));
}
