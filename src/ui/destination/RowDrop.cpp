/*
 * Turns a pointer position into a drop place, and a drag's data into something a row can take.
 * read() looks for a folder first and hands the text to payload() only when there is none. Nothing
 * is kept between calls but the constant prefixes and the pattern.
 */
#include "ui/destination/RowDrop.h"

#include "ui/destination/FolderDrop.h"

#include <QMimeData>
#include <QRegularExpression>

#include <algorithm>

namespace RowDrop {

TreeDropPlace place(QPointF pointer, qreal h, const QList<QRectF> &frames, bool inlineAllowed)
{
    const qreal x = pointer.x();
    const qreal y = pointer.y();
    // At h = 24 the band is min(7.2, 6) = 6, so inline needs y between 6 and 18. At h = 10 it is
    // 3.
    const qreal band = std::min(0.3 * h, 6.0);
    if (inlineAllowed && !frames.isEmpty() && y > band && y < h - band && x >= frames.first().left() - 6) {
        qsizetype best = 0;
        qreal bestScore = 0;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const QRectF &f = frames.at(i);
            // Distance outside the frame on each axis, 0 within it. Vertical distance counts
            // double: 3 above scores 4 * 9 = 36, as much as 6 to the side. On a tie the earlier
            // piece stays.
            const qreal dx = std::max({0.0, f.left() - x, x - f.right()});
            const qreal dy = std::max({0.0, f.top() - y, y - f.bottom()});
            const qreal score = dx * dx + 4 * dy * dy;
            if (i == 0 || score < bestScore) {
                best = i;
                bestScore = score;
            }
        }
        const QRectF &winner = frames.at(best);
        // Slots are the gaps between pieces: left of the centre of piece 2 gives slot 2, otherwise
        // slot 3.
        return TreeDropPlace::inlineAtSlot(int(x < winner.center().x() ? best : best + 1));
    }
    return y >= h / 2 ? TreeDropPlace::onBelow() : TreeDropPlace::onAbove();
}

namespace {

std::optional<qint64> signedDecimal(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    // The pattern refuses spaces, which toLongLong() would skip; `ok` then catches numbers beyond
    // 64 bits.
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<FolderTemplateEditor::Payload> payload(const QString &text)
{
    using Payload = FolderTemplateEditor::Payload;
    static const QString level = QStringLiteral("orvel-level:");
    static const QString item = QStringLiteral("orvel-item:");
    static const QString token = QStringLiteral("orvel-token:");
    if (text.startsWith(level)) {
        if (const auto index = signedDecimal(text.mid(level.size())))
            return Payload::ofLevel(*index);
        return std::nullopt;
    }
    if (text.startsWith(item)) {
        const QStringList pieces = text.mid(item.size()).split(u':');
        // "1:2" passes, "1" and "1:2:3" fail here, and "1:" fails below on its empty second piece.
        if (pieces.size() != 2)
            return std::nullopt;
        const auto l = signedDecimal(pieces.at(0));
        const auto i = signedDecimal(pieces.at(1));
        if (!l || !i)
            return std::nullopt;
        return Payload::ofItem(*l, *i);
    }
    if (text.startsWith(token)) {
        if (const auto t = TemplateTokens::fromRawValue(text.mid(token.size())))
            return Payload::ofToken(*t);
    }
    return std::nullopt;
}

Carried read(const QMimeData *data)
{
    Carried carried;
    if (!data)
        return carried;
    carried.folder = FolderDrop::localPath(data);
    if (!carried.folder && data->hasText())
        carried.payload = payload(data->text());
    return carried;
}

} // namespace RowDrop
