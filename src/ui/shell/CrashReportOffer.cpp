#include "ui/shell/CrashReportOffer.h"

#include "app/support/Support.h"
#include "ui/shell/PlainMessageBox.h"

#include <QPushButton>

namespace CrashReportOffer {

QString message()
{
    return QStringLiteral("Orvel quit unexpectedly last time. Send a crash report?");
}

QString informativeText()
{
    return QStringLiteral("This opens a new email to ") + QString::fromLatin1(Support::supportContactName)
           + QStringLiteral(" with the crash report and Orvel’s recent log attached. File, card and drive names are "
                            "left out. You can read it over before sending.");
}

QMessageBox *show(QWidget *mainWindow, std::function<void()> send)
{
    QMessageBox *box = PlainMessageBox::create(QMessageBox::Warning, message(), informativeText(), mainWindow);
    box->setObjectName(QStringLiteral("crashReportOffer"));
    QPushButton *sendButton = box->addButton(QStringLiteral("Send Report"), QMessageBox::AcceptRole);
    sendButton->setObjectName(QStringLiteral("sendReport"));
    QPushButton *notNow = box->addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    notNow->setObjectName(QStringLiteral("notNow"));
    box->setDefaultButton(sendButton);
    box->setEscapeButton(notNow);
    box->setWindowModality(mainWindow ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [sendButton, send](QAbstractButton *button) {
        if (button == sendButton && send)
            send();
    });
    box->show();
    return box;
}

} // namespace CrashReportOffer
