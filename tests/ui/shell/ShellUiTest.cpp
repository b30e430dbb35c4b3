/*
 * Exercises the shell's windows, questions and menus with real Qt widgets: the acknowledgements
 * text and its window, the plain message box, the confirmations, the lookup of the main window and
 * the menu bar. Most tests build the object, read its widgets back as strings or flags, then send
 * a key, a click or a trigger and look at what the callback recorded. Windows, menus and actions
 * are found by object name, so those names are part of what is tested.
 */
#include "ui/shell/AcknowledgementsWindow.h"
#include "ui/shell/AppMenus.h"
#include "ui/shell/AppResources.h"
#include "ui/shell/DesktopWindows.h"
#include "ui/shell/PlainMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives back the full path, or an empty one when the file cannot be opened or is written only in
// part. The file closes as the function returns, so the bytes are on disk before the caller reads
// them.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

TEST(Acknowledgements, BlankMissingOrNonUtf8FilesGiveNothingAndTextIsKeptAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(Acknowledgements::text(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_FALSE(Acknowledgements::text(writeFile(dir, QStringLiteral("blank.txt"), "  \n\n \t\n")));
    // 0xE9 is é in Latin-1, but in UTF-8 it starts a three-byte sequence, and the space after it
    // cannot continue one, so decoding has to fail.
    EXPECT_FALSE(Acknowledgements::text(writeFile(dir, QStringLiteral("latin1.txt"), "Caf\xe9 notices\n")));
    EXPECT_FALSE(Acknowledgements::text(dir.path())); // a folder cannot be read as text
    // The blank lines around the text must survive: blankness decides whether there is a text at
    // all, but nothing is trimmed from one that is returned.
    EXPECT_EQ(Acknowledgements::text(writeFile(dir, QStringLiteral("ok.txt"), "\n\nQt – notices\n\n")),
              QStringLiteral("\n\nQt – notices\n\n"));
    EXPECT_EQ(Acknowledgements::textOrFallback(dir.filePath(QStringLiteral("missing.txt"))),
              QStringLiteral("Orvel could not load Acknowledgements.txt."));
}

TEST(Acknowledgements, TheShippedTextNamesEachLibraryItsLicenceAndWhereTheFullTextIs)
{
    const std::optional<QString> text = Acknowledgements::text(AppResources::acknowledgementsPath());
    ASSERT_TRUE(text);
    // Each string is looked up on its own, so the test does not tie a licence or a path to its
    // library; the failing string is printed with the failure.
    for (const char *expected :
         {"Qt", "LGPL-3", "/usr/share/doc/libqt6core6/copyright", "OpenSSL", "Apache-2.0", "/usr/share/doc/libssl3/copyright",
          "FFmpeg", "LGPL-2.1+", "/usr/share/doc/libavcodec59/copyright", "LibRaw", "CDDL-1.0",
          "/usr/share/doc/libraw20/copyright", "/usr/share/common-licenses/LGPL-2.1"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(expected))) << expected;
}

TEST(AcknowledgementsWindow, OneReadOnlyPlainWindowReusedAndRefilled)
{
    AcknowledgementsWindow acknowledgements;
    acknowledgements.show(QStringLiteral("<b>first</b>"));
    QWidget *window = acknowledgements.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Acknowledgements"));
    EXPECT_EQ(window->size(), QSize(560, 640));
    EXPECT_EQ(window->minimumSize(), QSize(420, 280));
    EXPECT_TRUE(acknowledgements.textView()->isReadOnly());
    // Had the text been taken as HTML, the tags would be gone and this would read "first".
    EXPECT_EQ(acknowledgements.textView()->toPlainText(), QStringLiteral("<b>first</b>"));

    // Closing must only hide the window. The same pointer is compared and used after the next
    // show, which also has to replace the old text and not add to it.
    window->close();
    EXPECT_FALSE(window->isVisible());
    acknowledgements.show(QStringLiteral("second"));
    EXPECT_EQ(acknowledgements.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(acknowledgements.textView()->toPlainText(), QStringLiteral("second"));
}

TEST(PlainMessageBox, ShowsMarkupAsTypedInTitleAndMessage)
{
    QMessageBox *box = PlainMessageBox::create(QMessageBox::Warning, QStringLiteral("<b>Title</b>"),
                                               QStringLiteral("<i>card</i>"), nullptr);
    // Counts the labels that were checked. Without it, a box in which neither text is found would
    // pass, since the loop would compare nothing.
    int plainLabels = 0;
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("<b>Title</b>") || label->text() == QStringLiteral("<i>card</i>")) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << qPrintable(label->objectName());
            ++plainLabels;
        }
    }
    EXPECT_EQ(plainLabels, 2);
    delete box;
}

// Sorted because the order of a box's buttons can follow the desktop's conventions.
QStringList buttonTexts(const QMessageBox *box)
{
    QStringList texts;
    for (const QAbstractButton *button : box->buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

TEST(Confirmations, ButtonsDefaultsAndTheConfirmingButtonOfEachQuestion)
{
    // What one question should show. confirming is the button that means yes, defaultButton the
    // one Return presses; they are the same only for re-offloading, while the other two default to
    // Cancel.
    struct Case
    {
        Confirmation confirmation;
        QString confirming;
        QString defaultButton;
        QString title;
    };
    // One short clip that was skipped puts the loss into the button: "Format and Discard 1 Short
    // Clip". With only fileCount set, as in the next test, the button says just "Format".
    FormatReadiness readiness;
    readiness.fileCount = 3;
    readiness.shortSkippedFiles = 1;
    readiness.shortSkippedClips = 1;
    const Case cases[] = {
        {{Confirmation::format, QStringLiteral("CARD"), 0, readiness}, QStringLiteral("Format and Discard 1 Short Clip"),
         QStringLiteral("Cancel"), QStringLiteral("Format “CARD”?")},
        {{Confirmation::reoffloadEverything, QStringLiteral("CARD"), 4, std::nullopt},
         QStringLiteral("Re-offload Everything"), QStringLiteral("Re-offload Everything"),
         QStringLiteral("Re-offload everything on “CARD”?")},
        {{Confirmation::forgetHistory, QStringLiteral("CARD"), 4, std::nullopt}, QStringLiteral("Forget History"),
         QStringLiteral("Cancel"), QStringLiteral("Forget the offload history of “CARD”?")},
    };
    for (const Case &c : cases) {
        const DesktopWindows::Question question = DesktopWindows::makeQuestion(c.confirmation, nullptr);
        EXPECT_EQ(question.box->text(), c.title);
        EXPECT_EQ(question.confirmButton->text(), c.confirming);
        // Asserted since the next line reads through the pointer; the same goes for the escape
        // button below.
        ASSERT_NE(question.box->defaultButton(), nullptr);
        EXPECT_EQ(question.box->defaultButton()->text(), c.defaultButton);
        ASSERT_NE(question.box->escapeButton(), nullptr);
        EXPECT_EQ(question.box->escapeButton()->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(buttonTexts(question.box).size(), 2);
        // Made with a null parent, so the test owns the box.
        delete question.box;
    }
}

// Asks the same kind of question twice: Return must give false through the default button, and a
// click on Format must give true.
TEST(Confirmations, FormatIsConfirmedOnlyByItsButtonAndEnterCancels)
{
    WindowAccess access;
    DesktopWindows windows(access);
    FormatReadiness readiness;
    readiness.fileCount = 1;

    std::optional<bool> answer;
    windows.confirm({Confirmation::format, QStringLiteral("<b>CARD</b>"), 0, readiness},
                    [&](bool confirmed) { answer = confirmed; });
    QPointer<QMessageBox> box = windows.openConfirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal); // no main window to sit on
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);

    // Clears the first answer, so that the assertion after the click cannot pass on the old value.
    answer.reset();
    windows.confirm({Confirmation::format, QStringLiteral("CARD"), 0, readiness},
                    [&](bool confirmed) { answer = confirmed; });
    box = windows.openConfirmation();
    ASSERT_TRUE(box);
    // Finds the button by its exact text. If no button matches, nothing is clicked, answer stays
    // empty and the assertion below fails.
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == QStringLiteral("Format"))
            button->click();
    }
    ASSERT_TRUE(answer);
    EXPECT_TRUE(*answer);
}

// The main window is not passed in; being visible and having the object name "main" is enough for
// the question to take it as its parent. The box then blocks that window alone, where a box
// without one blocks the whole application.
TEST(Confirmations, SitOnTheVisibleMainWindow)
{
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    main.show();
    WindowAccess access;
    DesktopWindows windows(access);
    std::optional<bool> answer;
    windows.confirm({Confirmation::forgetHistory, QStringLiteral("CARD"), 2, std::nullopt},
                    [&](bool confirmed) { answer = confirmed; });
    QPointer<QMessageBox> box = windows.openConfirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->parentWidget(), &main);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
}

TEST(WindowAccess, FindsOnlyVisibleWindowsNamedMainAndOpensTheWindowWhenClosed)
{
    QWidget settings;
    settings.setObjectName(QStringLiteral("settings"));
    settings.show();
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    // The settings window is visible but has another name, and main has the name but is not shown
    // yet, so neither counts.
    EXPECT_EQ(WindowAccess::window(), nullptr);

    WindowAccess access;
    int opened = 0;
    // Plays the part of the code that opens the main window, and counts how often it is asked to.
    access.openAction = [&] {
        ++opened;
        main.show();
    };
    access.show(true);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(WindowAccess::window(), &main);

    // A minimized window still counts as visible in Qt, so show has to restore it without calling
    // openAction again: opened stays at 1.
    main.showMinimized();
    access.show(true);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(main.isMinimized());

    // No settings window: its command shows the main window.
    main.hide();
    access.showSettings();
    EXPECT_EQ(opened, 2);
}

// Decodes the literals as UTF-8, which the dashes and ellipses in the expected menus need.
QStringList texts(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list << QString::fromUtf8(line);
    return list;
}

// Turns a menu into one line per action: the text, then the shortcut, then "(off)" and "(hidden)"
// where they apply, as in "Settings… Ctrl+, (off)". Hidden actions are listed too, so a test can
// tell an action that is hidden from one that is absent.
QStringList menuLines(const QMenu *menu)
{
    QStringList lines;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            lines << QStringLiteral("—");
            continue;
        }
        QString line = action->text();
        if (!action->shortcut().isEmpty())
            line += u' ' + action->shortcut().toString(QKeySequence::PortableText);
        // Tested apart from visibility, so an action can carry both marks, always in this order:
        // "Check for Updates… (off) (hidden)".
        if (!action->isEnabled())
            line += QStringLiteral(" (off)");
        if (!action->isVisible())
            line += QStringLiteral(" (hidden)");
        lines << line;
    }
    return lines;
}

// Gives only three commands. The entries whose commands are left empty must still be listed but
// off, and the check for updates must be hidden as well. Close Window and the edit entries are on
// although no command is given for them here.
TEST(AppMenus, FileEditAndHelpWithTheirCommandsAndShortcuts)
{
    QMainWindow window;
    int quits = 0;
    int acknowledgements = 0;
    AppCommands commands;
    commands.quit = [&] { ++quits; };
    commands.showAcknowledgements = [&] { ++acknowledgements; };
    commands.showAbout = [] {};
    AppMenus::install(window, commands);

    QStringList titles;
    for (const QAction *action : window.menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Help")}));

    // Looks a menu up by its object name, which stays the same when the visible title changes.
    const auto menu = [&](const char *name) { return window.menuBar()->findChild<QMenu *>(QString::fromLatin1(name)); };
    EXPECT_EQ(menuLines(menu("fileMenu")),
              texts({"Settings… Ctrl+, (off)", "—", "Close Window Ctrl+W", "Quit Orvel Ctrl+Q"}));
    EXPECT_EQ(menuLines(menu("editMenu")), texts({"Undo Ctrl+Z", "Redo Ctrl+Shift+Z", "—", "Cut Ctrl+X",
                                                  "Copy Ctrl+C", "Paste Ctrl+V", "Select All Ctrl+A"}));
    EXPECT_EQ(menuLines(menu("helpMenu")),
              texts({"Contact Support… (off)", "Report a Bug… (off)", "Tip Jar… (off)", "—", "Acknowledgements", "—",
                     "Check for Updates… (off) (hidden)", "About Orvel"}));

    // Triggering runs the action as a choice in the menu would, without opening the menu. A
    // disabled action would do nothing and leave its counter at 0.
    window.findChild<QAction *>(QStringLiteral("quit"))->trigger();
    window.findChild<QAction *>(QStringLiteral("acknowledgements"))->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(acknowledgements, 1);
}

// The reverse of the test above: the four commands left empty there are given here, so their
// entries turn on and the update check appears, while Acknowledgements and About turn off.
TEST(AppMenus, EveryHelpCommandGivenIsShownAndRuns)
{
    QMainWindow window;
    QStringList ran;
    AppCommands commands;
    commands.contactSupport = [&] { ran << QStringLiteral("support"); };
    commands.reportBug = [&] { ran << QStringLiteral("bug"); };
    commands.tipJar = [&] { ran << QStringLiteral("tip"); };
    commands.checkForUpdates = [&] { ran << QStringLiteral("updates"); };
    AppMenus::install(window, commands);
    EXPECT_EQ(menuLines(window.menuBar()->findChild<QMenu *>(QStringLiteral("helpMenu"))),
              texts({"Contact Support…", "Report a Bug…", "Tip Jar…", "—", "Acknowledgements (off)", "—",
                     "Check for Updates…", "About Orvel (off)"}));
    // Triggered in a fixed order and recorded by name, so two commands wired to each other's
    // entries would show up as a swapped list.
    for (const char *name : {"contactSupport", "reportBug", "tipJar", "checkForUpdates"})
        window.findChild<QAction *>(QString::fromLatin1(name))->trigger();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("support"), QStringLiteral("bug"), QStringLiteral("tip"),
                                QStringLiteral("updates")}));
}

// No commands are given, so Select All has to reach the text field through the keyboard focus
// alone.
TEST(AppMenus, EditCommandsActOnTheFocusedField)
{
    QMainWindow window;
    AppMenus::install(window, {});
    // The window owns the field and deletes it.
    auto *field = new QPlainTextEdit(&window);
    window.setCentralWidget(field);
    window.show();
    // A widget gets the keyboard focus only while its window is the active one, so the window is
    // made active before setFocus.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    field->setPlainText(QStringLiteral("card"));
    // Setting the text selects nothing, so "card" can be the selection only if the action reached
    // this field.
    window.findChild<QAction *>(QStringLiteral("selectAll"))->trigger();
    EXPECT_EQ(field->textCursor().selectedText(), QStringLiteral("card"));
}

} // namespace
