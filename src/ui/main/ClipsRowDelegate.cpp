/*
 * Draws one media list row at a time from the model's roles and answers the hover tip for the same
 * row. paint reads the row's scope, sets up the entrance pose and hands over to the painter of
 * that list, which lays down the background first, then the icon column, whose returned left edge
 * places the two lines of text, and last the marks or button at the right. The delegate keeps no
 * state per row: movement comes from the reveal, motion and spinner objects it is given, each of
 * which may be absent. helpEvent repeats some of the geometry used for drawing, so the two have to
 * change together.
 */
#include "ui/main/ClipsRowDelegate.h"

#include "app/ByteCount.h"
#include "app/media/MediaStageTexts.h"
#include "scanning/DurationFormatting.h"
#include "scanning/FileName.h"
#include "ui/main/models/ClipsListModel.h"
#include "ui/main/RowCopyMotion.h"
#include "ui/main/StaggeredReveal.h"
#include "ui/theme/SpinnerPhase.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeWatcher.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {

// The platform's fixed-width font at a size in pixels; QFont takes whole pixels, so a fraction is
// dropped and 12.5 becomes 12.
QFont monospaced(qreal pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(pixelSize));
    return font;
}

QColor faded(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has instead of replacing it: a colour at 0.5 faded by
    // 0.2 ends at 0.1.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Text at `x` on the baseline `y`, elided in the middle to `width`; returns the width drawn.
int drawText(QPainter &p, int x, int y, const QString &text, int width, Qt::TextElideMode mode = Qt::ElideMiddle)
{
    // Measured with the painter's current font, so callers set the font first. On a narrow row the
    // space left can come out negative, which counts as 0.
    const QString shown = p.fontMetrics().elidedText(text, mode, std::max(0, width));
    p.drawText(x, y, shown);
    // The width after eliding, so that a caller can place its marks right behind the text.
    return p.fontMetrics().horizontalAdvance(shown);
}

} // namespace

// The theme is kept by reference and has to outlive the delegate; the view becomes its parent and
// owns it.
ClipsRowDelegate::ClipsRowDelegate(const ThemeWatcher &theme, QWidget *view)
    : QStyledItemDelegate(view), m_theme(theme)
{
}

qreal ClipsRowDelegate::spin() const
{
    // Without a spinner the arc stays in its starting position.
    return m_spinner ? m_spinner->turn() : 0.0;
}

QSize ClipsRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The fixed heights have to hold the baselines the painters use, 20 and 37 below the row's
    // top.
    return {200, index.data(ClipsListModel::ThumbnailsRole).toBool() ? thumbnailRowHeight : rowHeight};
}

QRect ClipsRowDelegate::includeButtonRect(const QRect &row)
{
    // A row from 0 to 399 across and 0 to 45 down gets a button from x 331 to 388 and y 12 to 31.
    return {row.right() - 10 - 58, row.center().y() - 10, 58, 20};
}

void ClipsRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The other two lists, and the files to copy when no reveal is set, keep the default pose.
    const ListScope scope = index.data(ClipsListModel::ScopeRole).value<ListScope>();
    StaggeredReveal::Pose pose;
    if (scope == ListScope::toCopy && m_reveal)
        pose = m_reveal->pose(index.row());
    // A row not in yet is still painted, unseen, so that its picture is on its way when it comes in.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The row comes in as a whole, its background included.
    painter->setOpacity(painter->opacity() * pose.opacity);
    // Moves the painter and leaves option.rect alone, so helpEvent's areas do not follow a row
    // that is still sliding in.
    painter->translate(pose.offset, 0);
    // There is no default case: a new scope needs its own painter here, or its rows stay blank.
    switch (scope) {
    case ListScope::toCopy:
        paintToCopy(*painter, option.rect, index);
        break;
    case ListScope::offloaded:
        paintOffloaded(*painter, option.rect, index);
        break;
    case ListScope::skipped:
        paintSkipped(*painter, option.rect, index);
        break;
    }
    painter->restore();
}

void ClipsRowDelegate::paintBackground(QPainter &p, const QRect &r, const QModelIndex &index) const
{
    const ResolvedTheme &theme = m_theme.theme();
    // Selection takes the place of the stripe, so a selected odd row shows its fill without the
    // stripe beneath. The fill is half as strong while the list lacks the focus.
    if (index.data(ClipsListModel::SelectedRole).toBool()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(3, 0, -3, 0), 6, 6);
        p.fillPath(path, faded(theme.accent(), index.data(ClipsListModel::ListFocusedRole).toBool() ? 0.20 : 0.10));
    } else if (index.row() % 2 == 1) {
        p.fillRect(r, SystemColors::primary(theme.isDark, 0.035));
    }
}

int ClipsRowDelegate::paintIcon(QPainter &p, int x, qreal symbolTop, qreal centreY, const Clip &clip,
                                bool thumbnails, bool sidecar, const QString &symbol, const QColor &colour,
                                qreal opacity) const
{
    // With thumbnails on, the column has the frame's width even for a sidecar or a picture still
    // to come, so the text does not jump when it arrives. From x = 10 the text starts at 58 with
    // thumbnails and at 34 without.
    const int width = thumbnails ? pictureFrame.width() : 16;
    // Passed to the picture source with the size in points, so that it knows the screen's pixel
    // density.
    const qreal scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const GridThumbnails::Picture shown =
        thumbnails && !sidecar && m_pictures ? m_pictures(clip, pictureRequest, scale) : GridThumbnails::Picture();
    const QPixmap &picture = shown.pixmap;
    // No picture counts as 0, which leaves the symbol at full strength.
    const qreal fade = picture.isNull() ? 0.0 : std::clamp(shown.opacity, 0.0, 1.0);
    if (fade < 1) {
        p.save();
        // Symbol and picture crossfade: at a fade of 0.25 the symbol has 0.75 of the opacity asked
        // for. Multiplying by the painter's own opacity keeps the row's entrance in effect.
        p.setOpacity(p.opacity() * opacity * (1 - fade));
        Symbol::paint(p, QRectF(x, symbolTop, width, 18), symbol, colour, 15);
        p.restore();
    }
    if (picture.isNull())
        return x + width + 8;
    // From here on this is the picture's share: an offloaded row's 0.55 at half fade gives 0.275.
    opacity *= fade;
    // The picture fills its frame, cut to the frame's rounded shape, with a faint edge drawn inside it.
    const QRectF frame(x, centreY - pictureFrame.height() / 2.0, pictureFrame.width(), pictureFrame.height());
    QPainterPath shape;
    shape.addRoundedRect(frame, 4, 4);
    // Pixels become points first, then the picture grows or shrinks until it covers the frame. One
    // of 88 by 88 pixels at ratio 2 is 44 by 44 points and is drawn 40 by 40, so 7 points are cut
    // off above and below the 26 point high frame.
    const QSizeF drawn = (QSizeF(picture.size()) / picture.devicePixelRatio()).scaled(frame.size(),
                                                                                     Qt::KeepAspectRatioByExpanding);
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.setClipPath(shape);
    p.drawPixmap(QRectF(frame.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), picture,
                 QRectF(picture.rect()));
    // Ends the clip before the edge is drawn, which would otherwise be cut by it.
    p.restore();
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.setPen(QPen(SystemColors::primary(m_theme.theme().isDark, 0.10), 1));
    p.setBrush(Qt::NoBrush);
    QPainterPath edge;
    edge.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    p.drawPath(edge);
    p.restore();
    return x + width + 8;
}

void ClipsRowDelegate::paintToCopy(QPainter &p, const QRect &r, const QModelIndex &index) const
{
    const QVariant planned = index.data(ClipsListModel::PlannedRowRole);
    // Without a planned row nothing is drawn, not even the background.
    if (!planned.isValid())
        return;
    const MediaStageTexts::PlannedRow info = planned.value<MediaStageTexts::PlannedRow>();
    const PlannedFile &file = info.item;
    const ResolvedTheme &theme = m_theme.theme();
    const bool dark = theme.isDark;
    const QColor accent = theme.accent();
    paintBackground(p, r, index);
    // The highlight and the spinner fade in as the file's copy starts and out as it ends; the check springs in.
    const RowCopyMotion::Look look = m_motion ? m_motion->look(file.id(), info.isActive, info.isVerified)
                                              : RowCopyMotion::Look{info.isActive ? 1.0 : 0.0, 1.0};
    // Without a motion object the highlight is 1 for the active file and 0 for the rest. It lies
    // over the selection fill, so both show on a selected row being copied.
    if (look.highlight > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(3, 0, -3, 0), 6, 6);
        p.fillPath(path, faded(accent, 0.13 * look.highlight));
        QPainterPath bar;
        bar.addRoundedRect(QRectF(r.left() + 3, r.top() + 5, 3, r.height() - 10), 1.5, 1.5);
        p.fillPath(bar, faded(accent, look.highlight));
    }
    // A sidecar is indented 12 further than other files.
    const bool sidecar = file.sidecarOf.has_value();
    const int left = r.left() + (sidecar ? 22 : 10);
    const MediaCategory category = MediaCategory::ofName(file.clip.url);
    int x = paintIcon(p, left, r.top() + 6, r.center().y(), file.clip,
                      index.data(ClipsListModel::ThumbnailsRole).toBool(), sidecar,
                      MediaStageTexts::categorySymbol(category), sidecar ? SystemColors::secondary(dark) : accent, 1);
    // The status column is set aside even when it stays empty, so the text keeps its width as the
    // copy state changes. In a row from 0 to 399 it starts at 371, and text starting at 34 gets
    // 329.
    const int statusLeft = r.right() - 10 - 18;
    const int textWidth = statusLeft - 8 - x;

    p.setFont(monospaced(12));
    p.setPen(info.isPlaceholder ? SystemColors::secondary(dark) : SystemColors::label(dark));
    drawText(p, x, r.top() + 20, file.fileName, textWidth);

    // Caption: where the file comes from, its size and length, then the marks.
    p.setFont(TextStyles::caption());
    const int baseline = r.top() + 37;
    Symbol::paint(p, QRectF(x, baseline - 10, 11, 12), QStringLiteral("arrow.turn.down.right"),
                  SystemColors::secondary(dark), 10);
    int cx = x + 15;
    p.setPen(SystemColors::secondary(dark));
    QString caption = MediaStageTexts::plannedRowCaption(info);
    QStringList marks;
    if (sidecar)
        caption += u" · goes with " + *file.sidecarOf;
    if (info.isIncludedShort)
        marks.append(QStringLiteral("short"));
    if (info.isReoffload)
        marks.append(QStringLiteral("re-offload"));
    // The marks are measured before the caption is drawn, so that a long caption is elided and the
    // marks stay whole. Each takes its text plus 18: 13 for the symbol and 5 as a gap.
    int marksWidth = 0;
    for (const QString &mark : marks)
        marksWidth += p.fontMetrics().horizontalAdvance(mark) + 18;
    cx += drawText(p, cx, baseline, caption, x + textWidth - cx - marksWidth) + 6;
    p.setPen(accent);
    for (const QString &mark : marks) {
        // The symbol is picked by the mark's wording, so rewording "short" above means changing it
        // here too.
        Symbol::paint(p, QRectF(cx, baseline - 10, 11, 12), mark == u"short" ? QStringLiteral("timer")
                                                                             : QStringLiteral("arrow.clockwise"),
                      accent, 10);
        p.drawText(cx + 13, baseline, mark);
        cx += p.fontMetrics().horizontalAdvance(mark) + 18;
    }

    const QRectF status(statusLeft, r.center().y() - 9, 18, 18);
    // The order matters: a verified file shows its check even while its highlight is still fading
    // out, and the sign for a file not copied waits until the highlight is gone.
    if (info.isVerified) {
        // From a fifth of its size, fading in as it grows.
        const double check = look.check;
        p.save();
        p.setOpacity(p.opacity() * std::clamp(check, 0.0, 1.0));
        // Runs from the start scale to 1: starting at 0.2, a check of 0.5 gives 0.6. A value above
        // 1 draws the check larger than its final size, while the opacity stays capped at 1.
        const double scale = RowCopyMotion::checkStartScale + (1 - RowCopyMotion::checkStartScale) * check;
        // Scales about the middle of the status area; without the two translations the check would
        // also drift across the row.
        p.translate(status.center());
        p.scale(scale, scale);
        p.translate(-status.center());
        Symbol::paint(p, status, QStringLiteral("checkmark.circle.fill"), hexColor(theme.successText()), 16);
        p.restore();
    } else if (look.highlight > 0) {
        p.setPen(QPen(faded(SystemColors::secondary(dark), look.highlight), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at the top and covers 270 degrees clockwise; a spin of 0.25 moves its
        // start to three o'clock.
        p.drawArc(status.adjusted(3, 3, -3, -3), int((90 - 360 * spin()) * 16), -270 * 16);
    } else if (info.notCopied) {
        // Why, on hover (the list's tool tip) and in the row's sentence.
        Symbol::paint(p, status,
                      info.notCopied->failed ? QStringLiteral("exclamationmark.triangle.fill")
                                             : QStringLiteral("minus.circle.fill"),
                      info.notCopied->failed ? hexColor(theme.warningText()) : SystemColors::secondary(dark), 16);
    }
}

void ClipsRowDelegate::paintOffloaded(QPainter &p, const QRect &r, const QModelIndex &index) const
{
    const Clip clip = index.data(ClipsListModel::ClipRole).value<Clip>();
    const bool dark = m_theme.theme().isDark;
    const QColor accent = m_theme.theme().accent();
    paintBackground(p, r, index);
    const bool thumbnails = index.data(ClipsListModel::ThumbnailsRole).toBool();
    // Dimming to 0.55 applies with thumbnails on, to the symbol as well as the picture; otherwise
    // the symbol keeps full strength.
    int x = paintIcon(p, r.left() + 10, r.top() + 6, r.center().y(), clip, thumbnails, false,
                      MediaStageTexts::categorySymbol(MediaCategory::ofName(clip.url)),
                      SystemColors::secondary(dark), thumbnails ? 0.55 : 1.0);
    const bool reoffload = index.data(ClipsListModel::ReoffloadRole).toBool();
    // The mark starts 28 from the right edge, so taking off 34 in all ends the text 6 before it.
    const int right = r.right() - 10 - (reoffload ? 24 : 0);
    p.setFont(monospaced(12));
    p.setPen(SystemColors::label(dark));
    drawText(p, x, r.top() + 20, FileName::lastComponent(clip.url).toString(), right - x);
    p.setFont(TextStyles::caption());
    const int baseline = r.top() + 37;
    const QString detail = index.data(ClipsListModel::DetailRole).toString();
    // A missing copy puts a warning sign before the detail. The text moves right by 15 and loses
    // 15 of its width, so it still ends at the same place.
    if (index.data(ClipsListModel::MissingRole).toBool()) {
        const QColor warning = hexColor(m_theme.theme().warningText());
        Symbol::paint(p, QRectF(x, baseline - 10, 12, 12), QStringLiteral("exclamationmark.triangle.fill"), warning,
                      10);
        p.setPen(warning);
        drawText(p, x + 15, baseline, detail, right - x - 15);
    } else {
        p.setPen(SystemColors::secondary(dark));
        drawText(p, x, baseline, detail, right - x);
    }
    if (reoffload)
        Symbol::paint(p, QRectF(r.right() - 28, r.center().y() - 9, 18, 18),
                      QStringLiteral("arrow.clockwise.circle.fill"), accent, 16);
}

void ClipsRowDelegate::paintSkipped(QPainter &p, const QRect &r, const QModelIndex &index) const
{
    const Clip clip = index.data(ClipsListModel::ClipRole).value<Clip>();
    const bool dark = m_theme.theme().isDark;
    paintBackground(p, r, index);
    const bool thumbnails = index.data(ClipsListModel::ThumbnailsRole).toBool();
    // The symbol is centred on the row here, where the other lists place it 6 below the top.
    int x = paintIcon(p, r.left() + 10, r.center().y() - 9, r.center().y(), clip, thumbnails,
                      false, QStringLiteral("film"), SystemColors::secondary(dark), thumbnails ? 0.55 : 1.0);
    // helpEvent tests the same rectangle, so the tip matches the button drawn. Both lines of text
    // end 8 before it.
    const QRect button = includeButtonRect(r);
    p.setFont(monospaced(12));
    p.setPen(SystemColors::secondary(dark));
    drawText(p, x, r.top() + 20, FileName::lastComponent(clip.url).toString(), button.left() - 8 - x);
    p.setFont(TextStyles::caption());
    const int baseline = r.top() + 37;
    Symbol::paint(p, QRectF(x, baseline - 10, 11, 12), QStringLiteral("timer"), SystemColors::secondary(dark), 10);
    drawText(p, x + 15, baseline, index.data(ClipsListModel::DetailRole).toString(), button.left() - 8 - x - 15);
    // The "Include" button.
    QPainterPath path;
    path.addRoundedRect(QRectF(button), 5, 5);
    p.fillPath(path, SystemColors::primary(dark, 0.08));
    p.setPen(QPen(SystemColors::separator(dark), 1));
    p.drawPath(path);
    p.setPen(SystemColors::label(dark));
    p.setFont(TextStyles::callout());
    p.drawText(button, Qt::AlignCenter, QStringLiteral("Include"));
}

bool ClipsRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (!event || !index.isValid())
        return false;
    // The first match wins: a short clip included anyway that was also not copied shows the reason
    // it was not copied.
    QString text;
    const ListScope scope = index.data(ClipsListModel::ScopeRole).value<ListScope>();
    const QVariant planned = index.data(ClipsListModel::PlannedRowRole);
    if (scope == ListScope::skipped && includeButtonRect(option.rect).contains(event->pos()))
        text = QStringLiteral("Offload this clip anyway");
    else if (scope == ListScope::offloaded && index.data(ClipsListModel::ReoffloadRole).toBool()
             && event->pos().x() > option.rect.right() - 30)
        text = QStringLiteral("Will be copied again as a new copy");
    else if (scope == ListScope::toCopy && planned.isValid()
             && planned.value<MediaStageTexts::PlannedRow>().notCopied)
        text = planned.value<MediaStageTexts::PlannedRow>().notCopied->reason; // why, anywhere on the row
    else if (scope == ListScope::toCopy && planned.isValid()
             && planned.value<MediaStageTexts::PlannedRow>().isIncludedShort)
        text = QStringLiteral("Shorter than the “Skip videos shorter than” limit, included anyway");
    if (text.isEmpty()) {
        // Removes a tip left from another row or part of this one. The event still counts as
        // handled.
        QToolTip::hideText();
        return true;
    }
    // Plain text: the tooltip never interprets what follows as markup.
    QToolTip::showText(event->globalPos(), text.toHtmlEscaped(), view);
    return true;
}
