/*
 * Makes the small widgets that list rows and list tabs share: a field that blends into its row, a
 * heading and an empty state. Nothing is kept between calls, and each new widget belongs to the
 * parent passed in. plainField() wires up only the Return key; show() later puts stored text into
 * such a field.
 */
#include "ui/settings/ListRows.h"

#include "ui/settings/SettingsText.h"
#include "ui/theme/TextStyles.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ListRows {

QLineEdit *plainField(QWidget *parent, const QString &placeholder, const QString &accessibleName)
{
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(accessibleName);
    field->setAutoFillBackground(false);
    QPalette palette = field->palette();
    // The field fills itself with the Base colour; transparent, it lets the row's own background
    // show through.
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    QObject::connect(field, &QLineEdit::returnPressed, field, [field] {
        field->deselect();
        // The list can be several parents up, so the walk goes on to the nearest item view.
        // Outside a list the field just gives up the focus.
        QWidget *list = field->parentWidget();
        while (list && !qobject_cast<QAbstractItemView *>(list))
            list = list->parentWidget();
        if (list)
            list->setFocus(Qt::OtherFocusReason);
        else
            field->clearFocus();
    });
    return field;
}

void show(QLineEdit *field, const QString &stored)
{
    // setText() would move the cursor to the end even for equal text, so typing in the middle of a
    // word would jump after each stored keystroke.
    if (field->text() == stored)
        return;
    // Keeps textChanged quiet, so stored text being shown is not taken for a new edit.
    const QSignalBlocker blocker(field);
    field->setText(stored);
}

QWidget *title(QWidget *parent, const QString &title, const QString &caption)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(SettingsText::header(title, box));
    auto *text = new QLabel(caption, box);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(TextStyles::callout());
    text->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(text);
    return box;
}

QWidget *emptyState(QWidget *parent, const QString &symbol, const QString &title, const QString &description)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("emptyState"));
    auto *layout = new QVBoxLayout(box);
    // This stretch and the equal one at the end hold the group in the vertical middle.
    layout->addStretch(1);
    auto *icon = new ToneSymbol(symbol, 32, box);
    icon->setTone(ToneSymbol::Tone::secondary);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *heading = new QLabel(title, box);
    heading->setObjectName(QStringLiteral("emptyTitle"));
    heading->setFont(TextStyles::headline());
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    auto *text = new QLabel(description, box);
    text->setObjectName(QStringLiteral("emptyDescription"));
    text->setForegroundRole(QPalette::PlaceholderText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);
    layout->addStretch(1);
    return box;
}

} // namespace ListRows
