#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Where the user picks a folder: a destination in the settings and the Destination stage, and the first-run wizard.
namespace FolderDialog {

// A modal folder chooser: starting folder and message in, the chosen folder or nothing out. The application asks the
// dialog below; tests stand their own answers in.
using Chooser = std::function<std::optional<QString>(const std::optional<QString> &start, const QString &message)>;

// A directory chooser with "Choose" on its button and the message as its title, open at `start` or, without one, at
// the home folder; every folder chooser of Orvel's.
std::optional<QString> choose(QWidget *parent, const std::optional<QString> &start, const QString &message);

} // namespace FolderDialog
