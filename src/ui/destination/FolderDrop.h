#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class EditFeedback;
class QMimeData;

// A folder dragged in from the file manager. Only local files count: a URL of any other scheme is no folder of
// ours, and its path must never be taken for a local one.
namespace FolderDrop {

// The local path of the first local-file URL the drag carries; none when it carries none.
std::optional<QString> localPath(const QMimeData *data);

// Hands the drag's folder to `use` and answers its verdict: a tick when taken, the beep when refused. False, with
// no answer at all, when the drag carries no local file.
bool load(const QMimeData *data, const std::function<bool(const QString &path)> &use, EditFeedback &feedback);

} // namespace FolderDrop

// The dashed panel with "Copy Files Here" laid over the destination stage while a folder hovers over it. It takes
// no clicks or drops itself.
class FolderDropHighlight : public QWidget
{
    Q_OBJECT

public:
    explicit FolderDropHighlight(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeWatcher m_theme;
};
