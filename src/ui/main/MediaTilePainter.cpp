/*
 * Draws a media tile in layers from back to front: selection and hover tint, shadow, picture,
 * border, badges, ring or capsule, and the two text lines. pictureRect() and textLayout() place
 * the parts for both painting and tooltips, while height() adds up the same gaps, so a change to
 * one has to be carried into the other. pictureLook() and statusBadge() choose what a status
 * shows, and paint() picks the badge's colours. Animation progress comes in through State; the
 * only thing remembered between calls is the pair of line fonts with their measures.
 */
#include "ui/main/MediaTilePainter.h"

#include "app/media/MediaStageTexts.h"
#include "scanning/DurationFormatting.h"
#include "scanning/FileName.h"
#include "scanning/MediaCategory.h"
#include "ui/theme/Symbol.h"
#include "ui/main/MediaThumbnail.h"
#include "ui/main/ProgressRing.h"
#include "ui/main/RowCopyMotion.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeColor.h"
#include "ui/theme/ThemeMath.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <optional>

namespace MediaTilePainter {

namespace {

constexpr double textGap = 5;
constexpr double lineGap = 1;
constexpr double badgeInset = 5;
constexpr double typeBadgeSide = 18;
constexpr double statusBadgeSide = 17;

// The two lines' fonts and their measures, made again only when the application's font changes: a grid draws dozens
// of tiles a frame, and each asked for them several times.
struct LineFonts
{
    QFont application;
    QFont name;
    QFont detail;
    // The metrics' default initialisers read the fonts above them, so the fonts must stay declared
    // first.
    QFontMetricsF nameMetrics{name};
    QFontMetricsF detailMetrics{detail};
};

const LineFonts &lineFonts()
{
    static std::optional<LineFonts> fonts;
    const QFont application = QGuiApplication::font();
    // The cache is keyed on the application font alone. A change rebuilds all five members
    // together, so fonts and metrics never disagree. The rebuild happens in place, so a reference
    // returned earlier should not be held across a font change.
    if (!fonts || !(fonts->application == application)) {
        QFont name = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        name.setPixelSize(10);
        name.setWeight(QFont::Medium);
        const QFont detail = TextStyles::sized(9, QFont::Normal);
        fonts.emplace(LineFonts{application, name, detail, QFontMetricsF(name), QFontMetricsF(detail)});
    }
    return *fonts;
}

const QFont &nameFont()
{
    return lineFonts().name;
}

QFont detailFont(QFont::Weight weight = QFont::Normal)
{
    // Only the normal weight is cached; another weight is made on each call and needs metrics of
    // its own.
    return weight == QFont::Normal ? lineFonts().detail : TextStyles::sized(9, weight);
}

// Whether a part drawn within `bounds` can touch a pixel of `needed`: a part that cannot is left out, as the clip
// would leave out all of it. The bounds are widened by the reach of antialiasing and of glyphs past their boxes.
bool touches(const QRectF &bounds, const QRectF &needed)
{
    // The two points also give an empty `bounds` some area, so it can still be found. An empty
    // `needed` touches nothing, because QRectF::intersects() is false for empty rectangles.
    return bounds.adjusted(-2, -2, 2, 2).intersects(needed);
}

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QRectF statusBadgeRect(const QRectF &picture)
{
    // Measured from the picture's right edge: a tile 140 wide at the origin has its picture from 5
    // to 135, so the badge starts at x 113 and y 10.
    return {picture.right() - badgeInset - statusBadgeSide, picture.top() + badgeInset, statusBadgeSide,
            statusBadgeSide};
}

struct TextLayout
{
    QRectF name;
    QRectF detail;
    QRectF sidecars;
    QRectF timer;
};

QString sidecarTitle(int count)
{
    return u'+' + QString::number(count);
}

// Lays out the second line from its trailing edge inwards: the timer first, then the sidecar
// label, and the detail text gets what is left. The rectangles of absent parts stay null. Both
// paint() and toolTipAt() use the result, so a tooltip's area is where its part is drawn.
TextLayout textLayout(const MediaTileInfo &info, const QRectF &tile)
{
    const QRectF picture = pictureRect(tile);
    const QFontMetricsF &nameMetrics = lineFonts().nameMetrics;
    const QFontMetricsF &detailMetrics = lineFonts().detailMetrics;
    const double left = picture.left() + 2;
    const double width = picture.width() - 4;
    TextLayout layout;
    layout.name = QRectF(left, picture.bottom() + textGap, width, nameMetrics.height());
    const double row = layout.name.bottom() + lineGap;
    double trailing = left + width;
    if (info.isIncludedShort) {
        layout.timer = QRectF(trailing - detailMetrics.height(), row, detailMetrics.height(), detailMetrics.height());
        trailing = layout.timer.left() - 4;
    }
    if (info.sidecars > 0) {
        const double titleWidth = detailMetrics.horizontalAdvance(sidecarTitle(info.sidecars));
        const double labelWidth = titleWidth + 2 + detailMetrics.height();
        layout.sidecars = QRectF(trailing - labelWidth, row, labelWidth, detailMetrics.height());
        trailing = layout.sidecars.left() - 4;
    }
    // On a narrow tile the marks can use up the whole line; the width then stops at 0 instead of
    // going negative.
    layout.detail = QRectF(left, row, std::max(0.0, trailing - left), detailMetrics.height());
    return layout;
}

void paintTypeBadge(QPainter &painter, const QRectF &picture, const QString &fileName)
{
    const QRectF badge(picture.left() + badgeInset, picture.top() + badgeInset, typeBadgeSide, typeBadgeSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 115));
    painter.drawEllipse(badge);
    Symbol::paint(painter, badge, typeSymbol(fileName), Qt::white, 11);
}

void paintStatusBadge(QPainter &painter, const QRectF &picture, const StatusBadge &badge, const QColor &mark,
                      const QColor &shape)
{
    const QRectF rect = statusBadgeRect(picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 64));
    // This translucent disc lies half a point outside the coloured one drawn later, which leaves a
    // thin dark rim against bright pictures.
    painter.drawEllipse(rect.adjusted(1, 1, -1, -1));
    if (badge.symbol == u"exclamationmark.triangle.fill") {
        // The triangle in its colour with the mark cut in white, as the symbol's two layers draw it.
        const QRectF inner = rect.adjusted(2.5, 3, -2.5, -2.5);
        QPainterPath triangle;
        triangle.moveTo(inner.center().x(), inner.top());
        triangle.lineTo(inner.right(), inner.bottom());
        triangle.lineTo(inner.left(), inner.bottom());
        triangle.closeSubpath();
        // The outline has the fill's colour: its round joins soften the corners and widen the
        // triangle by 0.75 on each side.
        painter.setPen(QPen(shape, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(shape);
        painter.drawPath(triangle);
        painter.setPen(QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap));
        const double x = inner.center().x();
        painter.drawLine(QPointF(x, inner.top() + 4), QPointF(x, inner.bottom() - 4));
        // A point drawn with a round-capped pen comes out as a dot as wide as the pen, here the
        // dot under the stroke.
        painter.drawPoint(QPointF(x, inner.bottom() - 1.8));
        return;
    }
    painter.setBrush(shape);
    painter.drawEllipse(rect.adjusted(1.5, 1.5, -1.5, -1.5));
    const QString markSymbol = badge.symbol == u"checkmark.circle.fill" ? QStringLiteral("checkmark")
                                                                         : QStringLiteral("arrow.clockwise");
    Symbol::paint(painter, rect, markSymbol, mark, 11);
}

void paintDurationBadge(QPainter &painter, const QRectF &picture, double seconds)
{
    const QString text = DurationFormatting::shortText(seconds);
    QFont font = detailFont(QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    // The cached detail metrics are for the normal weight, so the capsule is measured with the
    // semi-bold font it is drawn in.
    const QFontMetricsF metrics(font);
    // Leaves 5 points on either side of the text and 1 above and below it.
    const QSizeF size(metrics.horizontalAdvance(text) + 10, metrics.height() + 2);
    const QRectF capsule(picture.right() - badgeInset - size.width(), picture.bottom() - badgeInset - size.height(),
                         size.width(), size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, text);
}

QRectF ringDisc(const QRectF &picture)
{
    return {picture.center() - QPointF(21, 21), QSizeF(42, 42)};
}

void paintCenter(QPainter &painter, const QRectF &picture, const MediaTileInfo &info, const State &state,
                 const ResolvedTheme &theme, const QRectF &needed)
{
    const bool copying = info.status.kind == MediaTileInfo::Status::copying;
    // The ring does not depend on the status alone: a tile that has finished copying still draws
    // it while `ringOpacity` is above 0. Without a fraction of its own, such a ring is drawn full.
    const double ring = std::clamp(state.ringOpacity.value_or(copying ? 1.0 : 0.0), 0.0, 1.0);
    if (ring > 0 && touches(ringDisc(picture), needed)) {
        const QRectF disc = ringDisc(picture);
        painter.save();
        // setOpacity() replaces the painter's opacity, so the ring's share is multiplied into it;
        // otherwise a tile that is itself fading in would show its ring too strongly.
        painter.setOpacity(painter.opacity() * ring);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 102));
        painter.drawEllipse(disc);
        ProgressRing::paint(painter, disc.adjusted(6, 6, -6, -6),
                            state.ringFraction.value_or(copying ? info.status.fraction : 1.0), theme.accent());
        painter.restore();
    }
    if (copying)
        return;
    if (info.status.kind != MediaTileInfo::Status::skipped)
        return;
    const QFont font = TextStyles::caption(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QString text = QStringLiteral("Skipped");
    const double symbol = metrics.height();
    // The 16 is 8 points of padding at each end, and the 3 is the gap between symbol and text. The
    // drawing below repeats these offsets and has to change with them.
    const QSizeF size(symbol + 3 + metrics.horizontalAdvance(text) + 16, metrics.height() + 6);
    const QRectF capsule(picture.center() - QPointF(size.width() / 2, size.height() / 2), size);
    if (!touches(capsule, needed))
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(SystemColors::material(theme.isDark));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const QColor ink = SystemColors::label(theme.isDark);
    Symbol::paint(painter, QRectF(capsule.left() + 8, capsule.top() + 3, symbol, symbol),
                  QStringLiteral("timer"), ink, symbol);
    painter.setFont(font);
    painter.setPen(ink);
    // The box reaches past the capsule's right end, which does no harm: the text is left-aligned
    // and the capsule was sized to hold it.
    painter.drawText(QRectF(capsule.left() + 8 + symbol + 3, capsule.top(), capsule.width(), capsule.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace

double height(double width)
{
    // For a width of 140, the content is 130 wide and the picture 81.25 high; paddings and gaps
    // add 16, so the tile is 97.25 plus the two line heights. The grid takes its row height from
    // here, so a term left out would let the text run out of its tile.
    const double content = std::max(0.0, width - 2 * padding);
    return padding + content / pictureAspect + textGap + lineFonts().nameMetrics.height() + lineGap +
           lineFonts().detailMetrics.height() + padding;
}

QRectF partRect(Part part, const QRectF &tile)
{
    switch (part) {
    case Part::whole:
        break;
    case Part::picture:
        // The extra point at the bottom covers the shadow, which is drawn one point below the
        // picture.
        return pictureRect(tile).adjusted(-1, -1, 1, 2);
    case Part::statusBadge:
        return statusBadgeRect(pictureRect(tile)).adjusted(-3, -3, 3, 3);
    case Part::ring:
        return ringDisc(pictureRect(tile)).adjusted(-2, -2, 2, 2);
    }
    // Only `whole` comes here, as the other parts return from the switch.
    return tile;
}

QRectF pictureRect(const QRectF &tile)
{
    const double content = std::max(0.0, tile.width() - 2 * padding);
    return {tile.left() + padding, tile.top() + padding, content, content / pictureAspect};
}

PictureLook pictureLook(MediaTileInfo::Status::Kind status)
{
    switch (status) {
    case MediaTileInfo::Status::offloaded:
        return {0.25, 0.45, false};
    case MediaTileInfo::Status::skipped:
        return {0.25, 0.45, true};
    default:
        return {};
    }
}

std::optional<StatusBadge> statusBadge(const MediaTileInfo &info)
{
    // The switch has no default, so a status kind added without a case falls through to the last
    // return and gets no badge.
    switch (info.status.kind) {
    case MediaTileInfo::Status::copying:
    case MediaTileInfo::Status::skipped:
        return std::nullopt;
    case MediaTileInfo::Status::pending:
        if (!info.isReoffload)
            return std::nullopt;
        return StatusBadge{QStringLiteral("arrow.clockwise.circle.fill"),
                           QStringLiteral("Will be copied again as a new copy")};
    case MediaTileInfo::Status::verified:
        return StatusBadge{QStringLiteral("checkmark.circle.fill"), {}};
    case MediaTileInfo::Status::offloaded:
        // The tooltip is left empty here, so hovering this badge shows nothing.
        return StatusBadge{info.isReoffload ? QStringLiteral("arrow.clockwise.circle.fill")
                                            : QStringLiteral("checkmark.circle.fill"),
                           {}};
    case MediaTileInfo::Status::missing:
        return StatusBadge{QStringLiteral("exclamationmark.triangle.fill"),
                           QStringLiteral("Copy missing at the destination")};
    case MediaTileInfo::Status::failed:
        return StatusBadge{QStringLiteral("exclamationmark.triangle.fill"), info.outcome};
    case MediaTileInfo::Status::notCopied:
        return StatusBadge{QStringLiteral("minus.circle.fill"), info.outcome};
    }
    return std::nullopt;
}

QString typeSymbol(const QString &fileName)
{
    // Directories are cut off first, so callers may pass a whole path, as paint() does with the
    // clip's url.
    return MediaStageTexts::categorySymbol(MediaCategory::ofName(FileName::lastComponent(fileName)));
}

QString sidecarToolTip(int count)
{
    if (count == 1)
        return QStringLiteral("Has 1 sidecar file, copied with it");
    return QStringLiteral("Has ") + QString::number(count) + QStringLiteral(" sidecar files, copied with it");
}

QString toolTipAt(const MediaTileInfo &info, const QRectF &tile, const QPointF &point)
{
    // The badge is asked first and ends the search even when its tooltip is empty. A status
    // without a badge leaves its corner without a tooltip.
    if (const auto badge = statusBadge(info); badge && statusBadgeRect(pictureRect(tile)).contains(point))
        return badge->toolTip;
    const TextLayout layout = textLayout(info, tile);
    if (info.sidecars > 0 && layout.sidecars.contains(point))
        return sidecarToolTip(info.sidecars);
    if (info.isIncludedShort && layout.timer.contains(point))
        return QStringLiteral("Shorter than the “Skip videos shorter than” limit, included anyway");
    return {};
}

void paint(QPainter &painter, const QRectF &tile, const MediaTileInfo &info, const State &state,
           const ResolvedTheme &theme)
{
    // An area two points larger than the tile touches each part and is never inside the border, so
    // nothing is left out.
    paint(painter, tile, info, state, theme, tile.adjusted(-2, -2, 2, 2));
}

void paint(QPainter &painter, const QRectF &tile, const MediaTileInfo &info, const State &state,
           const ResolvedTheme &theme, const QRectF &needed)
{
    // Paired with a restore() on both ways out: the early return before the text lines and the end
    // of the function.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = theme.isDark;
    const QColor accent = theme.accent();

    // Background: the selection and the pointer's tint share the tile's rounded rectangle.
    const double selected = std::clamp(state.selection.value_or(state.isSelected ? 1.0 : 0.0), 0.0, 1.0);
    if (selected > 0)
        painter.fillPath(rounded(tile, 11), withAlpha(accent, 0.14 * selected));
    if (state.hover > 0)
        painter.fillPath(rounded(tile, 11), SystemColors::primary(dark, 0.05 * state.hover));

    const QRectF picture = pictureRect(tile);
    const bool pictureNeeded = touches(picture.adjusted(0, 0, 0, 1), needed);
    // The shadow under the picture block.
    if (pictureNeeded)
        painter.fillPath(rounded(picture.translated(0, 1), 8), QColor(0, 0, 0, dark ? 77 : 20));

    const PictureLook look = pictureLook(info.status.kind);
    // Read before the look changes it. An offloaded tile that is half faded in draws its thumbnail
    // at 0.5 × 0.45 = 0.225.
    const double opacity = painter.opacity(); // the tile's own, while it comes in
    if (pictureNeeded) {
        painter.save();
        painter.setClipPath(rounded(picture, 8));
        // Filled at the tile's own opacity, before the look's is set: a dimmed picture then fades
        // towards the window's background and not towards the shadow and selection behind it.
        painter.fillRect(picture, SystemColors::windowBackground(dark));
        painter.setOpacity(opacity * look.opacity);
        MediaThumbnailPainter::Look thumbnailLook;
        thumbnailLook.points = thumbnailPoints;
        thumbnailLook.dark = dark;
        thumbnailLook.saturation = look.saturation;
        MediaThumbnailPainter::paint(painter, picture, info.clip.url, state.thumbnail, state.thumbnailOpacity,
                                     thumbnailLook);
        if (look.stripes) {
            painter.setOpacity(opacity * look.opacity * 0.5);
            StripeOverlay::paint(painter, picture, SystemColors::primary(dark, 0.35));
        }
        // Lifts the rounded clip and the dimming, so that the border and badges are drawn at the
        // tile's own opacity.
        painter.restore();
    }

    // The border, inside the picture's edge.
    const double border = 1 + 1.5 * selected;
    const QColor hairline = SystemColors::primary(dark, 0.10);
    const QColor edge = QColor::fromRgbF(hairline.redF() + (accent.redF() - hairline.redF()) * selected,
                                         hairline.greenF() + (accent.greenF() - hairline.greenF()) * selected,
                                         hairline.blueF() + (accent.blueF() - hairline.blueF()) * selected,
                                         hairline.alphaF() + (1 - hairline.alphaF()) * selected);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(edge, border));
    // The border runs along the picture's edge: a part wholly inside it, clear of the rounded corners, misses it.
    const double clear = border + 2;
    // Two overlapping rectangles form a cross that leaves out the rounded corners. On a 140-wide
    // unselected tile, `clear` is 3 and the ring's 46-point area fits inside the first one, so
    // redrawing the ring skips the border. The status badge's area comes within 2 points of the
    // edge, so redrawing it draws the border again.
    const bool insideBorder =
        picture.adjusted(clear, clear + 8, -clear, -clear - 8).contains(needed)
        || picture.adjusted(clear + 8, clear, -clear - 8, -clear).contains(needed);
    // A stroke straddles its path, so the path is inset by half the border to keep the stroke
    // inside the picture. The radius shrinks by the same amount to stay concentric with the
    // picture's corners, from 8 to 7.5 for a 1-point border.
    if (pictureNeeded && !insideBorder)
        painter.drawPath(rounded(picture.adjusted(border / 2, border / 2, -border / 2, -border / 2), 8 - border / 2));

    if (touches(QRectF(picture.left() + badgeInset, picture.top() + badgeInset, typeBadgeSide, typeBadgeSide), needed))
        paintTypeBadge(painter, picture, info.clip.url);
    // The check may overshoot its size a little while it springs in.
    const QRectF statusArea = statusBadgeRect(picture).adjusted(-2, -2, 2, 2);
    // The area is tested first, so a redraw elsewhere in the tile doesn't build the badge's
    // strings.
    if (const auto badge = touches(statusArea, needed) ? statusBadge(info) : std::nullopt) {
        QColor mark = Qt::white;
        QColor shape = accent;
        // The white mark says what the badge means: the system's green and orange behind it are darkened as far as
        // it needs to stand out from them as a symbol, 3:1.
        const auto underWhite = [](const QColor &colour) {
            return hexColor(ThemeMath::until(colour.rgb() & 0xFFFFFF, 0x000000, 0xFFFFFF, 3.0));
        };
        // The symbol is tested before the status: an offloaded file that is to be copied again
        // keeps the accent shape, where a plain offloaded one turns secondary.
        if (badge->symbol == u"arrow.clockwise.circle.fill")
            mark = hexColor(theme.onAccent());
        else if (info.status.kind == MediaTileInfo::Status::verified)
            shape = underWhite(SystemColors::green(dark));
        else if (info.status.kind == MediaTileInfo::Status::offloaded)
            shape = SystemColors::secondary(dark);
        else if (info.status.kind == MediaTileInfo::Status::missing
                 || info.status.kind == MediaTileInfo::Status::failed)
            shape = underWhite(QColor(0xff, 0x95, 0x00));
        else if (info.status.kind == MediaTileInfo::Status::notCopied)
            shape = SystemColors::secondary(dark);
        if (info.status.kind == MediaTileInfo::Status::verified && state.check != 1) {
            // The check grows in from a fifth of its size while it fades in, as a list row's does.
            const double scale = RowCopyMotion::checkStartScale + (1 - RowCopyMotion::checkStartScale) * state.check;
            const QPointF centre = statusBadgeRect(picture).center();
            painter.save();
            // The spring can carry `check` past 1. The scale follows it, which makes the overshoot
            // visible, but the opacity has to stay within 0 to 1.
            painter.setOpacity(painter.opacity() * std::clamp(state.check, 0.0, 1.0));
            // Moving to the centre, scaling and moving back keeps the badge's centre in place;
            // scaling alone would shift it towards the origin.
            painter.translate(centre);
            painter.scale(scale, scale);
            painter.translate(-centre);
            paintStatusBadge(painter, picture, *badge, mark, shape);
            painter.restore();
        } else {
            paintStatusBadge(painter, picture, *badge, mark, shape);
        }
    }
    if (info.duration && pictureNeeded)
        paintDurationBadge(painter, picture, *info.duration);
    // Comes after the duration badge, so the ring or capsule lies on top where the two meet on a
    // small tile.
    if (pictureNeeded)
        paintCenter(painter, picture, info, state, theme, needed);

    // The two lines under the picture.
    const TextLayout layout = textLayout(info, tile);
    // The name spans the full text width and the detail has the second line's height, so their
    // union also covers the sidecar label and the timer.
    if (!touches(layout.name.united(layout.detail), needed)) {
        painter.restore();
        return;
    }
    const bool quiet = info.isPlaceholderName || info.status.kind == MediaTileInfo::Status::offloaded ||
                       info.status.kind == MediaTileInfo::Status::skipped;
    const QColor secondary = SystemColors::secondary(dark);
    painter.setFont(nameFont());
    painter.setPen(quiet ? secondary : SystemColors::label(dark));
    // Eliding in the middle keeps the start and the end of a long name, where the extension is.
    painter.drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter,
                     lineFonts().nameMetrics.elidedText(info.name, Qt::ElideMiddle, layout.name.width()));
    painter.setFont(detailFont());
    painter.setPen(secondary);
    painter.drawText(layout.detail, Qt::AlignLeft | Qt::AlignVCenter,
                     lineFonts().detailMetrics.elidedText(info.detail, Qt::ElideMiddle, layout.detail.width()));
    if (info.sidecars > 0) {
        const QString title = sidecarTitle(info.sidecars);
        // Must be measured as textLayout() measures it: the title starts at the label's left and
        // the paperclip ends at its right, which leaves the 2-point gap between them.
        const double titleWidth = lineFonts().detailMetrics.horizontalAdvance(title);
        painter.drawText(QRectF(layout.sidecars.left(), layout.sidecars.top(), titleWidth, layout.sidecars.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, title);
        const double side = layout.sidecars.height();
        Symbol::paint(painter, QRectF(layout.sidecars.right() - side, layout.sidecars.top(), side, side),
                      QStringLiteral("paperclip"), secondary, side);
    }
    if (info.isIncludedShort)
        Symbol::paint(painter, layout.timer, QStringLiteral("timer"), accent,
                      layout.timer.height());
    painter.restore();
}

} // namespace MediaTilePainter
