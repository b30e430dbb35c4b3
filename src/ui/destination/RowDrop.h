#pragma once

#include "engine/FolderTemplateEditor.h"
#include "ui/destination/TreeRow.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

class QMimeData;

// Where a drag over a tree row lands, and which drags a row takes. Only Orvel's own payload texts are template
// drags; any other text is refused outright, because an application that sees its text accepted as a move deletes
// it from where it came.
namespace RowDrop {

// The place under the pointer, in the row's own coordinates. Inline (between name pieces) only when `inlineAllowed`,
// pieces have been measured and the pointer is clear of the top and bottom bands and not far left of the first
// piece; otherwise the upper or lower half.
TreeDropPlace place(QPointF pointer, qreal rowHeight, const QList<QRectF> &frames, bool inlineAllowed);

// "orvel-level:N", "orvel-item:L:I" (signed decimal digits, nothing else) or "orvel-token:raw" (a token's exact
// name); none for anything else.
std::optional<FolderTemplateEditor::Payload> payload(const QString &text);

// What a drag carries for a row: a folder (a local file URL, which wins over any text), one of our payloads, or
// nothing the row can take.
struct Carried
{
    std::optional<QString> folder;
    std::optional<FolderTemplateEditor::Payload> payload;
};
Carried read(const QMimeData *data);

} // namespace RowDrop
