#include "ui/settings/FolderDialog.h"

#include <QDir>
#include <QFileDialog>

namespace FolderDialog {

std::optional<QString> choose(QWidget *parent, const std::optional<QString> &start, const QString &message)
{
    // The dialog has no place for a message under its title, so the message is the title.
    QFileDialog dialog(parent, message);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // At the folder in use, or else at home: left to itself the dialog opens in the process's working folder, which
    // means nothing to the user.
    dialog.setDirectory(start && !start->isEmpty() ? *start : QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace FolderDialog
