#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// The question at the start after a crash: whether to send the crash report. A sheet on the main window when one is
// visible, else a box of its own. `send` runs only for "Send Report", the default button; "Not Now" and closing the
// box do nothing (the report is not offered again either way).
namespace CrashReportOffer {

QString message();
QString informativeText();

// Shown at once; deleted when closed.
QMessageBox *show(QWidget *mainWindow, std::function<void()> send);

} // namespace CrashReportOffer
