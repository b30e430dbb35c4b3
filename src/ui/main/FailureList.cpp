/*
 * Builds one row per failure line inside a fixed-size scroll area. The rows are made once, in the
 * constructor, and lines() reads the texts back from them, since no separate list is kept.
 */
#include "ui/main/FailureList.h"

#include "ui/main/SymbolLabel.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

FailureList::FailureList(const QStringList &failures, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("failureList"));
    setFixedSize(fixedSize);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetResizable(true);
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    // Lightness runs from 0 to 255, so a window colour in the lower half counts as dark.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    for (const QString &line : failures) {
        auto *row = new SymbolLabel(content);
        row->setTextFont(TextStyles::callout());
        row->setWrapping(true);
        row->setSelectable(true);
        row->set(QStringLiteral("exclamationmark.circle"), line, SystemColors::label(dark));
        column->addWidget(row);
    }
    // Takes up the spare height, so that a few rows stay together at the top.
    column->addStretch(1);
    setWidget(content);
}

QStringList FailureList::lines() const
{
    QStringList lines;
    // Children come back in the order they were created, which is the order of the failures.
    for (const SymbolLabel *row : widget()->findChildren<SymbolLabel *>(Qt::FindDirectChildrenOnly))
        lines.append(row->text());
    return lines;
}
