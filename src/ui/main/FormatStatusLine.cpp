/*
 * Measures and draws the format status, both for this widget and for callers of the static
 * functions. refresh() takes the status from the model, sets the spinner and glow going, and asks
 * for a new layout and a repaint; paintEvent() then hands the stored status and the current
 * animation values to paint(). lines() decides the wrapping, and sizeFor() and paint() both build
 * on it, so the three must agree on font, insets and line heights, or text is cut or misplaced.
 */
#include "ui/main/FormatStatusLine.h"

#include "app/MainWindowModel.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr qreal symbolSize = 12;
constexpr qreal spinnerSize = 10;
constexpr qreal gap = 4;
constexpr qreal badgeInsetX = 7;
constexpr qreal badgeInsetY = 2;
// Room left of the badge for its glow.
constexpr qreal glowSpread = 6;

QFont fontFor(const CardStage::FormatStatus &status)
{
    return status.kind == CardStage::FormatStatus::ready ? TextStyles::caption(QFont::DemiBold) : TextStyles::caption();
}

bool hasSymbol(CardStage::FormatStatus::Kind kind)
{
    return kind == CardStage::FormatStatus::formatted || kind == CardStage::FormatStatus::ready
           || kind == CardStage::FormatStatus::formatting || kind == CardStage::FormatStatus::refused;
}

void paintSpinner(QPainter &painter, const QRectF &box, const QColor &color, qreal spin)
{
    painter.save();
    QPen pen(color, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The pen is 1.6 wide and centred on the ring, so an inset of 1 keeps the stroke inside the
    // box.
    const QRectF ring = box.adjusted(1, 1, -1, -1);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the minus sign turns the
    // spinner clockwise: a spin of 0.25 starts the arc at -1440, a quarter turn on.
    const int start = int(-spin * 360 * 16);
    painter.drawArc(ring, start, 270 * 16);
    painter.restore();
}

} // namespace

FormatStatusLine::FormatStatusLine(MainWindowModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_theme(this), m_spinner(m_theme, [this] { update(); }),
      m_glow(m_theme, [this] { update(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    for (auto signal : {&MainWindowModel::formatChanged, &MainWindowModel::canFormatChanged})
        connect(&m_model, signal, this, &FormatStatusLine::refresh);
    refresh();
}

void FormatStatusLine::refresh()
{
    const CardStage::FormatStatus status = CardStage::offered(
        CardStage::formatStatus(m_model.formatState(), m_model.formatReadiness()), m_model.canFormatSelectedCard());
    // Compared with the old status before that is overwritten, so the glow starts when the badge
    // appears and not again on each refresh while it stays.
    const bool badgeAppears =
        status.kind == CardStage::FormatStatus::ready && m_status.kind != CardStage::FormatStatus::ready;
    m_status = status;
    if (badgeAppears)
        m_glow.appear();
    setToolTip(help(status));
    setAccessibleName(status.text);
    setVisible(status.kind != CardStage::FormatStatus::none);
    m_spinner.setTurning(status.kind == CardStage::FormatStatus::formatting);
    updateGeometry();
    update();
}

QString FormatStatusLine::badgeHelp()
{
    return QStringLiteral("Every file on this card has a verified copy at the destination.");
}

QString FormatStatusLine::help(const CardStage::FormatStatus &status)
{
    return status.kind == CardStage::FormatStatus::ready ? badgeHelp() : QString();
}

namespace {

// What the symbol and the badge's capsule take of a line's width.
qreal chrome(CardStage::FormatStatus::Kind kind)
{
    // A badge takes 12 + 4 for the seal, 2 × 7 for the capsule and 1 spare, 31 in all. A status
    // without a symbol takes only the spare unit, which paint() gives back to the text as slack.
    return (hasSymbol(kind) ? symbolSize + gap : 0) + (kind == CardStage::FormatStatus::ready ? 2 * badgeInsetX : 0)
           + 1;
}

} // namespace

QStringList FormatStatusLine::lines(const CardStage::FormatStatus &status, qreal width)
{
    if (status.kind == CardStage::FormatStatus::none)
        return {};
    const QFont font = fontFor(status);
    const qreal room = width - chrome(status.kind);
    if (width <= 0 || status.kind == CardStage::FormatStatus::ready
        || QFontMetricsF(font).horizontalAdvance(status.text) <= room)
        return {status.text};
    QStringList result;
    QTextLayout layout(status.text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The room is zero or negative in a row narrower than the chrome. A line still gets a
        // positive width and takes at least one character, so the loop ends.
        line.setLineWidth(std::max<qreal>(room, 1));
        // A wrapped line keeps the space it broke at, which would otherwise count in its measured
        // width.
        result.append(status.text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

QSize FormatStatusLine::sizeFor(const CardStage::FormatStatus &status, qreal width)
{
    if (status.kind == CardStage::FormatStatus::none)
        return {0, 0};
    const QFontMetricsF metrics(fontFor(status));
    const QStringList shown = lines(status, width);
    qreal widest = 0;
    for (const QString &line : shown)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The first line is at least as tall as the symbol and later ones add only the line spacing;
    // paint() steps down by the same amounts.
    qreal height = std::max(metrics.height(), symbolSize) + (shown.size() - 1) * metrics.lineSpacing();
    if (status.kind == CardStage::FormatStatus::ready)
        height += 2 * badgeInsetY;
    // toSize() rounds to the nearest whole number and can lose almost half a unit, so one is added
    // to the width: 80.4 gives 81.
    return QSizeF(widest + chrome(status.kind), height).toSize() + QSize(1, 0);
}

void FormatStatusLine::paint(QPainter &painter, const QRectF &rect, const CardStage::FormatStatus &status,
                             const ResolvedTheme &theme, qreal spin, qreal glow, qreal seal)
{
    using Kind = CardStage::FormatStatus::Kind;
    if (status.kind == Kind::none)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = sizeFor(status, rect.width());
    QRectF box(rect.left(), rect.center().y() - size.height() / 2, std::min<qreal>(size.width(), rect.width()),
               size.height());
    const QColor green = SystemColors::green(theme.isDark);
    QColor ink = SystemColors::secondary(theme.isDark);
    if (status.kind == Kind::formatted || status.kind == Kind::ready)
        ink = hexColor(theme.successText());
    else if (status.kind == Kind::refused)
        ink = hexColor(theme.warningText());

    if (status.kind == Kind::ready) {
        // The glow: the capsule again, spread by a few soft rings that fade outwards.
        for (int ring = 3; ring >= 0 && glow > 0; --ring) {
            // Drawn from the outermost ring inwards, spreading 6, 4, 2 and 0. At full glow their
            // opacities are about 0.09, 0.12, 0.18 and 0.35, and because they overlap, the glow
            // grows denser towards the badge.
            const qreal spread = ring * 2.0;
            const QRectF halo = box.adjusted(-spread, -spread, spread, spread);
            QPainterPath soft;
            soft.addRoundedRect(halo, halo.height() / 2, halo.height() / 2);
            QColor shine = green;
            shine.setAlphaF(std::clamp(glow, 0.0, 1.0) * 0.35 / (ring + 1));
            painter.fillPath(soft, shine);
        }
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        QColor fill = green;
        fill.setAlphaF(ResolvedTheme::badgeTint);
        painter.fillPath(capsule, fill);
        box.adjust(badgeInsetX, badgeInsetY, -badgeInsetX, -badgeInsetY);
    }
    const QFontMetricsF metrics(fontFor(status));
    // The first line's height: the symbol stands beside it.
    const qreal first = std::max(metrics.height(), symbolSize);
    QRectF textBox = box;
    if (hasSymbol(status.kind)) {
        const QRectF mark(box.left(), box.top() + (first - symbolSize) / 2, symbolSize, symbolSize);
        if (status.kind == Kind::formatting)
            paintSpinner(painter,
                         QRectF(mark.center() - QPointF(spinnerSize / 2, spinnerSize / 2),
                                QSizeF(spinnerSize, spinnerSize)),
                         ink, spin);
        else {
            painter.save();
            if (status.kind == Kind::ready && seal != 1.0) {
                // Scales about the seal's centre; scaling from the painter's origin would shift
                // the seal across the line as it bounces.
                painter.translate(mark.center());
                painter.scale(seal, seal);
                painter.translate(-mark.center());
            }
            const QString symbol = status.kind == Kind::ready     ? QStringLiteral("verified")
                                   : status.kind == Kind::refused ? QStringLiteral("exclamationmark.triangle.fill")
                                                                  : QStringLiteral("checkmark.circle.fill");
            Symbol::paint(painter, mark, symbol, ink, symbolSize);
            painter.restore();
        }
        textBox.setLeft(mark.right() + gap);
    }
    painter.setFont(fontFor(status));
    painter.setPen(ink);
    qreal top = textBox.top();
    qreal lineHeight = first;
    for (const QString &line : lines(status, rect.width())) {
        // Only the badge can be narrower than its words (a very narrow row): it is cut with an ellipsis.
        const QString shown = metrics.elidedText(line, Qt::ElideRight, textBox.width() + 1);
        painter.drawText(QRectF(textBox.left(), top, textBox.width() + 1, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        top += lineHeight;
        lineHeight = metrics.lineSpacing();
    }
    painter.restore();
}

QSize FormatStatusLine::sizeHint() const
{
    if (m_status.kind == CardStage::FormatStatus::none)
        return {0, 0};
    return sizeFor(m_status) + QSize(int(2 * glowSpread), int(glowSpread));
}

void FormatStatusLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Moves the line in by the spread of the outer ring, which the widget's left edge would
    // otherwise cut off; sizeHint() adds twice this width to leave the same room on the right.
    paint(painter, QRectF(rect()).adjusted(glowSpread, 0, 0, 0), m_status, m_theme.theme(), m_spinner.turn(),
          m_glow.value(), m_glow.sealScale());
}
