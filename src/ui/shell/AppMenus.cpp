/*
 * Builds the File, Edit and Help menus out of callbacks and slot names. An application command
 * copies its callback into the action's connection, so the AppCommands object may go away after
 * install(), but whatever the callbacks refer to must live as long as the menus. An editing
 * command holds only a slot name and finds its target when triggered. Menus are appended to the
 * bar, so a second install() on the same window would add them again.
 */
#include "ui/shell/AppMenus.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

QAction *addCommand(QMenu *menu, const char *name, const QString &title, const std::function<void()> &action,
                    const QKeySequence &shortcut = {})
{
    QAction *command = menu->addAction(title);
    command->setObjectName(QString::fromLatin1(name));
    command->setShortcut(shortcut);
    // Decided once, at installation: a callback assigned to AppCommands later neither enables the
    // action nor gets called.
    command->setEnabled(bool(action));
    if (action)
        QObject::connect(command, &QAction::triggered, command, [action] { action(); });
    return command;
}

// The editing commands act on whichever widget has the keyboard focus, when it has the matching slot (text fields
// do). A field that handles the key itself gets it first.
QAction *addEditCommand(QMenu *menu, const char *name, const QString &title, const char *slot,
                        const QKeySequence &shortcut)
{
    QAction *command = menu->addAction(title);
    command->setObjectName(QString::fromLatin1(name));
    command->setShortcut(shortcut);
    const QByteArray method(slot);
    // The two Qt calls below want different forms: indexOfMethod() takes the full signature, such
    // as "undo()", and invokeMethod() the bare name "undo".
    const QByteArray signature = QByteArray(slot) + QByteArrayLiteral("()");
    QObject::connect(command, &QAction::triggered, command, [method, signature] {
        QWidget *focus = QApplication::focusWidget();
        // The lookup covers inherited methods too, so a QLineEdit is found to have undo() and a
        // list view selectAll(). A widget without the slot, such as a button, is left alone, and
        // so is the case of no focus at all.
        if (focus && focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
            QMetaObject::invokeMethod(focus, method.constData());
    });
    return command;
}

} // namespace

namespace AppMenus {

void install(QMainWindow &window, const AppCommands &commands)
{
    QMenuBar *bar = window.menuBar();

    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    addCommand(file, "settings", QStringLiteral("Settings…"), commands.showSettings,
               QKeySequence(Qt::CTRL | Qt::Key_Comma));
    file->addSeparator();
    addCommand(
        file, "closeWindow", QStringLiteral("Close Window"),
        [] {
            // Looked up at the moment of the command, so it closes whichever window is active
            // then; there is none when the application is not in front.
            if (QWidget *active = QApplication::activeWindow())
                active->close();
        },
        QKeySequence(Qt::CTRL | Qt::Key_W));
    addCommand(file, "quit", QStringLiteral("Quit Orvel"), commands.quit, QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    // The slot names are matched at run time, so a misspelled one still compiles and leaves its
    // command without effect.
    addEditCommand(edit, "undo", QStringLiteral("Undo"), "undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    addEditCommand(edit, "redo", QStringLiteral("Redo"), "redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    addEditCommand(edit, "cut", QStringLiteral("Cut"), "cut", QKeySequence(Qt::CTRL | Qt::Key_X));
    addEditCommand(edit, "copy", QStringLiteral("Copy"), "copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    addEditCommand(edit, "paste", QStringLiteral("Paste"), "paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    addEditCommand(edit, "selectAll", QStringLiteral("Select All"), "selectAll", QKeySequence(Qt::CTRL | Qt::Key_A));

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    // The Help commands pass no shortcut and get the empty default, so they are reached through
    // the menu.
    addCommand(help, "contactSupport", QStringLiteral("Contact Support…"), commands.contactSupport);
    addCommand(help, "reportBug", QStringLiteral("Report a Bug…"), commands.reportBug);
    addCommand(help, "tipJar", QStringLiteral("Tip Jar…"), commands.tipJar);
    help->addSeparator();
    addCommand(help, "acknowledgements", QStringLiteral("Acknowledgements"), commands.showAcknowledgements);
    help->addSeparator();
    // Without an update feed there is nothing to check: a build from the system's archive updates through the system.
    addCommand(help, "checkForUpdates", QStringLiteral("Check for Updates…"), commands.checkForUpdates)
        ->setVisible(bool(commands.checkForUpdates));
    addCommand(help, "about", QStringLiteral("About Orvel"), commands.showAbout);
}

} // namespace AppMenus
