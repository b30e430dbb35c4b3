// The naming pane's "Example" box in the settings window the application opens: every edit of a template replaces the
// example lines, and nothing of the earlier lines is left behind to draw under the new ones.
#include "RunningApp.h"
#include "orvel/AppDelegate.h"
#include "ui/destination/ExamplePaths.h"
#include "ui/destination/NamingSettingsView.h"
#include "ui/settings/SettingsWindow.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

struct Shown
{
    int paths = 0;       // example lines, each a path and its "from" caption
    int captions = 0;
    int fixNotes = 0;    // "Fix the problems above…"
    int hiddenLeft = 0;  // widgets still in the box that do not show
};

// What the box holds once the last rebuild has settled: new lines shown, the lines let go deleted.
Shown inBox(ExamplePaths *box)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Shown shown;
    for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(box)) {
            ++shown.hiddenLeft;
            continue;
        }
        if (child->objectName() == QLatin1String("examplePath"))
            ++shown.paths;
        else if (child->objectName() == QLatin1String("fixTheProblems"))
            ++shown.fixNotes;
        else if (auto *label = qobject_cast<QLabel *>(child); label && label->text().startsWith(QLatin1String("from ")))
            ++shown.captions;
    }
    return shown;
}

} // namespace

TEST(NamingExample, EachEditReplacesTheExampleLinesInTheSettingsWindow)
{
    RunningApp app;
    app.delegate->settings().show(SettingsTab::naming);
    SettingsWindow *window = app.delegate->settings().window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, HangLimit::msecs));
    auto *naming = window->findChild<NamingSettingsView *>();
    ASSERT_TRUE(naming);
    auto *box = naming->findChild<ExamplePaths *>(QStringLiteral("examplePaths"));
    ASSERT_TRUE(box);
    const int samples = int(ExamplePaths::samples().size());
    ASSERT_EQ(samples, 2);
    const Shown first = inBox(box);
    EXPECT_EQ(first.paths, samples);
    EXPECT_EQ(first.captions, samples);

    QLineEdit *file = naming->field(NamingSettingsView::TemplateField::file);
    file->setFocus();
    file->end(false);
    // Keystrokes that change the names, one that breaks the template and one that mends it.
    struct Edit
    {
        const char *keys;
        bool broken;
    };
    for (const Edit &edit : {Edit{"_a", false}, Edit{"b", false}, Edit{"c", false}, Edit{"{", true}}) {
        QTest::keyClicks(file, QString::fromLatin1(edit.keys));
        const Shown shown = inBox(box);
        SCOPED_TRACE(file->text().toStdString());
        EXPECT_EQ(shown.paths, edit.broken ? 0 : samples);
        EXPECT_EQ(shown.captions, edit.broken ? 0 : samples);
        EXPECT_EQ(shown.fixNotes, edit.broken ? 1 : 0);
        EXPECT_EQ(shown.hiddenLeft, 0);
    }
    QTest::keyClick(file, Qt::Key_Backspace);
    const Shown mended = inBox(box);
    EXPECT_EQ(mended.paths, samples);
    EXPECT_EQ(mended.captions, samples);
    EXPECT_EQ(mended.fixNotes, 0);
    EXPECT_EQ(mended.hiddenLeft, 0);
    ASSERT_TRUE(box->shown());
    EXPECT_TRUE(box->shown()->first().path.contains(QLatin1String("_abc"))) << box->shown()->first().path.toStdString();
}
