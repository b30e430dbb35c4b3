#include "ui/shell/PathNotice.h"

#include "app/support/BugReporter.h"
#include "ui/shell/PlainMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>

namespace PathNotice {

QMessageBox *show(const QString &title, const QString &message, const QString &path, QWidget *parent)
{
    QMessageBox *box = PlainMessageBox::create(QMessageBox::Warning, title, QString(), parent);
    fill(box, title, message, path);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

void fill(QMessageBox *box, const QString &title, const QString &message, const QString &path)
{
    box->setObjectName(QStringLiteral("pathNotice"));
    box->setStandardButtons(QMessageBox::NoButton);
    for (QAbstractButton *button : box->buttons())
        box->removeButton(button);
    PlainMessageBox::setTexts(box, QMessageBox::Warning, title,
                              path.isEmpty() ? message : message + QStringLiteral("\n\n") + path);
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (!path.isEmpty()) {
        QPushButton *copy = box->addButton(QStringLiteral("Copy Path"), QMessageBox::ActionRole);
        copy->setObjectName(QString::fromLatin1(copyButtonName));
        QObject::connect(copy, &QPushButton::clicked, box, [path] { QApplication::clipboard()->setText(path); });
    }
    box->setDefaultButton(box->addButton(QMessageBox::Ok));
}

QString reportNotSentTitle()
{
    return QStringLiteral("No mail program could take the report.");
}

QString reportNotSentMessage(const QString &folder, const QString &recipient)
{
    if (folder.isEmpty())
        return QStringLiteral("Orvel couldn’t write the report either. Please write to %1 from any mail program or "
                              "web mail and say what happened.")
            .arg(recipient);
    return QStringLiteral("The report is in this folder, with the message in “%1”. Please send its files to %2 from "
                          "any mail program or web mail:")
        .arg(QString::fromLatin1(BugReporter::messageFileName), recipient);
}

QString notShownTitle()
{
    return QStringLiteral("No file manager could be opened.");
}

QString notShownMessage(const QString &what)
{
    return QStringLiteral("%1 in this folder:").arg(what);
}

} // namespace PathNotice
