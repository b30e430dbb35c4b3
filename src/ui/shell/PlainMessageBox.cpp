#include "ui/shell/PlainMessageBox.h"

#include <QLabel>

namespace PlainMessageBox {

QMessageBox *create(QMessageBox::Icon icon, const QString &title, const QString &message, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(icon);
    box->setWindowTitle(QStringLiteral("Orvel"));
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->objectName() == QStringLiteral("qt_msgbox_label")
            || label->objectName() == QStringLiteral("qt_msgbox_informativelabel"))
            label->setTextFormat(Qt::PlainText);
    }
    return box;
}

} // namespace PlainMessageBox
