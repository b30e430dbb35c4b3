// What a screen reader hears of the running application through the desktop's accessibility bus (AT-SPI), read as
// Orca reads it: the application is the executable's application object in a process of its own on an X desktop of
// the test's own, with the session bus and at-spi2-core's accessibility bus a desktop session runs, and a real exFAT
// card image in the reader. A card's row says "Ejecting…" while its eject runs and then why it failed; the recent
// offloads, the favourite destinations and an info symbol's help are in the tree, by name, while their popup is open;
// no object is heard by the name its symbol is drawn by.
#include <gtest/gtest.h>

#include "support/AccessibilityBus.h"
#include "ScreenChild.h"
#include "XDesktopTest.h"

#include "support/CardImage.h"
#include "ui/theme/Symbol.h"

#include <QSet>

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
