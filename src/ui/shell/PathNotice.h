#pragma once

#include <QMessageBox>
#include <QString>

// Says plainly that the desktop could not do what was asked (no mail program, no file manager) and where the thing
// is instead, with a button that puts its path on the clipboard. The path is selectable too; everything is plain
// text, as paths come from outside.
namespace PathNotice {

// A new box, shown, not modal, deleted when closed. An empty `path` leaves out the path and its button.
QMessageBox *show(const QString &title, const QString &message, const QString &path, QWidget *parent);
// Makes `box` say it, in place of what it said and with these buttons in place of its own.
void fill(QMessageBox *box, const QString &title, const QString &message, const QString &path);

// The button that copies the path.
inline constexpr char copyButtonName[] = "copyPath";

// The texts of the two cases.
QString reportNotSentTitle();
QString reportNotSentMessage(const QString &folder, const QString &recipient);
QString notShownTitle();
QString notShownMessage(const QString &what);

} // namespace PathNotice
