/*
 * Drives the floating import panels from both ends: a test asks the ImportPrompter to show a panel
 * for a card, presses a button on it, and reads from the fake host what the answer came to. The
 * prompter owns the ImportPromptPanels presenter, and the fixture keeps a plain pointer to it,
 * through which panels are looked up by card URL. An answered panel is no longer found there, so
 * the lookup returns null. Places are compared with rectangles worked out from the primary screen,
 * so a running QGuiApplication with a screen is needed.
 */
#include "ui/prompt/ImportPromptPanel.h"
#include "ui/prompt/ImportPromptPanels.h"
#include "volumes/ImportPrompter.h"

#include "FakeImportHost.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

CardVolume card(const QString &path, const QString &name)
{
    return {path, name, std::nullopt};
}

class ImportPromptPanelTest : public ::testing::Test
{
protected:
    ImportPromptPanelTest()
    {
        auto shown = std::make_unique<ImportPromptPanels>();
        // The plain pointer has to be taken before the move, which leaves the unique_ptr empty.
        panels = shown.get();
        prompter.setPresenter(std::move(shown));
        prompter.setModel(&host);
        host.cards = {a, b, c};
    }

    QRect expectedGeometry(int index, const QSize &size) const
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::right() is left + width - 1, so the + 1 gives the true edge. On an area from x 0
        // to 1919, a 340 wide panel starts at 1920 - 340 - 10 = 1570. With a height of 100, index
        // 1 lies 10 + 108 = 118 below the top.
        return {available.right() + 1 - size.width() - 10, available.top() + 10 + index * (size.height() + 8),
                size.width(), size.height()};
    }

    // Declared before the prompter, which is given a pointer to it: members are destroyed in
    // reverse order, so the host outlives the prompter.
    FakeImportHost host;
    ImportPrompter prompter{false};
    ImportPromptPanels *panels = nullptr; // owned by the prompter
    LogCapture log;
    const CardVolume a = card(QStringLiteral("/media/u/A"), QStringLiteral("A"));
    const CardVolume b = card(QStringLiteral("/media/u/B"), QStringLiteral("B"));
    const CardVolume c = card(QStringLiteral("/media/u/C"), QStringLiteral("C"));
};

} // namespace

TEST_F(ImportPromptPanelTest, PanelsStackDownFromTheTopRight)
{
    prompter.showPanel(a);
    prompter.showPanel(b);
    QWidget *first = panels->panel(a.url)->window();
    QWidget *second = panels->panel(b.url)->window();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->width(), 340);
    EXPECT_EQ(first->geometry(), expectedGeometry(0, first->size()));
    EXPECT_EQ(second->geometry(), expectedGeometry(1, second->size()));
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(log.lines().count(QStringLiteral("Showed the import panel for /media/u/A")), 1);

    // Answering the upper one leaves the lower where it is; the next panel takes the lower place, covering it.
    panels->panel(a.url)->ignoreButton()->click();
    EXPECT_EQ(panels->panel(a.url), nullptr);
    EXPECT_EQ(second->geometry(), expectedGeometry(1, second->size()));
    prompter.showPanel(c);
    EXPECT_EQ(panels->panel(c.url)->window()->geometry(), expectedGeometry(1, second->size()));

    // Showing a card's panel again closes the old one, which still counts for the new one's place.
    prompter.showPanel(b);
    // The place follows the number of panels open, not the first free gap: with only b open, c got
    // place 1, and with b and c open the new b gets 2, although place 0 is empty.
    EXPECT_EQ(panels->panel(b.url)->window()->geometry(), expectedGeometry(2, second->size()));
    EXPECT_TRUE(host.shownForImport.isEmpty());
}

TEST_F(ImportPromptPanelTest, ButtonsAndReturnAnswer)
{
    prompter.showPanel(a);
    ImportPromptPanel *panel = panels->panel(a.url);
    EXPECT_TRUE(panel->importButton()->isDefault());
    EXPECT_EQ(panel->dontAskButton()->text(), QStringLiteral("Don’t ask for this card"));
    panel->ignoreButton()->setFocus();
    // Return goes to the focused Ignore button, and the import answer must still come out: the
    // default action wins over the focus.
    QTest::keyClick(panel->ignoreButton(), Qt::Key_Return);
    EXPECT_EQ(host.shownForImport, QList<CardVolume>{a});
    EXPECT_EQ(panels->panel(a.url), nullptr);

    prompter.showPanel(b);
    panels->panel(b.url)->dontAskButton()->click();
    EXPECT_EQ(host.ignoredCards, QList<CardVolume>{b});
}

TEST_F(ImportPromptPanelTest, CardNamesAreShownAsPlainTextOnOneLine)
{
    // A QLabel left to detect its format could take this name for rich text and try to load the
    // image.
    const CardVolume markup = card(QStringLiteral("/media/u/X"), QStringLiteral("<img src=x>"));
    prompter.showPanel(markup);
    QLabel *title = panels->panel(markup.url)->titleLabel();
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("<img src=x> card connected"));

    const CardVolume longName = card(QStringLiteral("/media/u/L"), QString(80, u'W'));
    prompter.showPanel(longName);
    ImportPromptPanel *panel = panels->panel(longName.url);
    EXPECT_EQ(panel->window()->width(), 340);
    EXPECT_TRUE(panel->titleLabel()->text().endsWith(QChar(0x2026)));
    // The sum is 260 pixels. The 80 wide letters have to be cut to fit, while the panel keeps its
    // width of 340.
    EXPECT_LE(panel->titleLabel()->fontMetrics().horizontalAdvance(panel->titleLabel()->text()), 340 - 28 - 40 - 12);
    EXPECT_LE(panel->titleLabel()->geometry().right(), 340);
}
