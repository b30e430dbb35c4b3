/*
 * Takes a local path from a drag, hands it to the caller's function and answers with feedback, and
 * separately paints the highlight for the drop area. Whether the path is a folder that can be used
 * is left to the caller's function.
 */
#include "ui/destination/FolderDrop.h"

#include "ui/destination/EditFeedback.h"
#include "ui/destination/DestinationStyle.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace FolderDrop {

std::optional<QString> localPath(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    // The first local path wins and later ones are ignored, so dropping several folders uses one.
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    }
    return std::nullopt;
}

bool load(const QMimeData *data, const std::function<bool(const QString &)> &use, EditFeedback &feedback)
{
    const std::optional<QString> path = localPath(data);
    if (!path)
        return false;
    if (use(*path))
        feedback.taken();
    else
        feedback.refused();
    // True means that the drag carried a path and was answered, even when `use` refused it.
    return true;
}

} // namespace FolderDrop

FolderDropHighlight::FolderDropHighlight(QWidget *parent) : QWidget(parent), m_theme(this)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAcceptDrops(false);
}

void FolderDropHighlight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ResolvedTheme &theme = m_theme.theme();
    const QColor accent = theme.accent();
    // The pen is 2 wide and centered on the outline, so an inset of 1 keeps the whole stroke
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = accent;
    fill.setAlphaF(0.1);
    painter.setBrush(fill);
    QPen pen(accent, 2);
    pen.setDashPattern({3.5, 2.5}); // 7 on, 5 off at a 2-point width
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawRoundedRect(frame, 14, 14);

    const QString title = QStringLiteral("Copy Files Here");
    const QFont font = TextStyles::headline();
    const QFontMetricsF metrics(font);
    // The card fits the wider of symbol and title, with 18 of padding on each side. A title of 110
    // by 16 gives a content of 110 by 34 + 8 + 16 = 58, and a card of 146 by 94.
    const qreal contentWidth = std::max<qreal>(34, metrics.horizontalAdvance(title));
    const qreal contentHeight = 34 + 8 + metrics.height();
    const QRectF card(frame.center().x() - contentWidth / 2 - 18, frame.center().y() - contentHeight / 2 - 18,
                      contentWidth + 36, contentHeight + 36);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SystemColors::material(theme.isDark));
    painter.drawRoundedRect(card, 12, 12);
    Symbol::paint(painter, QRectF(card.center().x() - 17, card.top() + 18, 34, 34), QStringLiteral("folder.fill.badge.plus"),
                  accent, 34);
    painter.setFont(font);
    painter.setPen(SystemColors::label(theme.isDark));
    // The title starts below the padding, the symbol and the gap: 18 + 34 + 8 = 60 from the card's
    // top.
    painter.drawText(QRectF(card.left(), card.top() + 18 + 34 + 8, card.width(), metrics.height()), Qt::AlignCenter, title);
}
