#include "ui/shell/PlainMessageBox.h"

#include <QLabel>

namespace PlainMessageBox {

QMessageBox *create(QMessageBox::Icon icon, const QString &title, const QString &message, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Orvel"));
    setTexts(box, icon, title, message);
    return box;
}

void setTexts(QMessageBox *box, QMessageBox::Icon icon, const QString &title, const QString &message)
{
    box->setIcon(icon);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    // The informative label is made when it first gets a text, and takes the format Qt guesses.
    box->setInformativeText(message);
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->objectName() == QStringLiteral("qt_msgbox_label")
            || label->objectName() == QStringLiteral("qt_msgbox_informativelabel"))
            label->setTextFormat(Qt::PlainText);
    }
}

} // namespace PlainMessageBox
