#include "ui/main/CardRowDelegate.h"

#include "ui/main/models/CardListModel.h"
#include "ui/main/FormatStatusLine.h"
#include "ui/theme/ResolvedTheme.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeColor.h"
#include "ui/theme/TextStyles.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int lineGap = 2;
constexpr int statusGap = 2;
constexpr int maxSubtitleLines = 3;

// A subtitle is made of parts joined by " · " ("7 new files · 293.6 MB"). A part that fits a line stays whole: its
// spaces do not break, so a size is never parted from its unit.
QString keptTogether(const QString &text, const QFontMetrics &metrics, int width)
{
    static const QString separator = QStringLiteral(" · ");
    QStringList parts = text.split(separator);
    for (QString &part : parts)
        if (metrics.horizontalAdvance(part + separator) <= width)
            part.replace(u' ', QChar::Nbsp);
    return parts.join(separator);
}

// At most `lines` lines of `text` wrapped to `width`, the last one elided when more would follow.
QStringList wrapped(const QString &text, const QFont &font, int width, int lines)
{
    QStringList result;
    QString flat = text;
    flat.replace(u'\n', u' ');
    const QFontMetrics metrics(font);
    flat = keptTogether(flat, metrics, width);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (result.size() == lines - 1) {
            const QString rest = flat.mid(line.textStart());
            result.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        result.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // Shown, a kept space is a space again.
    for (QString &line : result)
        line.replace(QChar::Nbsp, u' ');
    return result;
}

} // namespace

CardRowDelegate::CardRowDelegate(const CardListModel &model, std::function<const ResolvedTheme &()> theme,
                                 std::function<qreal()> spin, std::function<Look(const QString &)> look,
                                 QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_theme(std::move(theme)), m_spin(std::move(spin)),
      m_look(std::move(look))
{
}

QRect CardRowDelegate::shapeRect(const QRect &itemRect)
{
    return itemRect.adjusted(0, rowGap, 0, -rowGap);
}

QRect CardRowDelegate::actionsRect(const QRect &itemRect)
{
    const QRect row = shapeRect(itemRect);
    const int side = actionsSize + 4;
    return QRect(row.right() - actionsTrailing - side + 3, row.center().y() - side / 2, side, side);
}

QRect CardRowDelegate::textRect(const QRect &itemRect, bool withActions) const
{
    QRect r = shapeRect(itemRect).adjusted(paddingX + symbolColumn + paddingX, paddingY, -paddingX, -paddingY);
    if (withActions)
        r.setRight(actionsRect(itemRect).left() - 4);
    return r;
}

QStringList CardRowDelegate::subtitleLines(const QString &subtitle, int width)
{
    return wrapped(subtitle, TextStyles::caption(), std::max(width, 1), maxSubtitleLines);
}

QString CardRowDelegate::elidedName(const QString &name, int width)
{
    return QFontMetrics(TextStyles::body(QFont::DemiBold)).elidedText(name, Qt::ElideRight, width);
}

QString CardRowDelegate::shownName(const QRect &itemRect, int row) const
{
    const CardStage::Row &card = m_model.row(row);
    return elidedName(card.card.name, textRect(itemRect, card.carriesActions()).width());
}

QRect CardRowDelegate::statusColumn(const QRect &itemRect, const CardStage::FormatStatus &status) const
{
    const QRect text = textRect(itemRect, true);
    const QRect row = shapeRect(itemRect);
    // It ends where the actions button begins, as the name and the subtitle do: a line running on under the button
    // would lose its end to it ("1 short clip not offload…").
    QRect column(text.left(), 0, text.width(), 0);
    // The badge does not wrap: where the row is too narrow for it beside the card's symbol (a list that scrolls
    // gives its scroll bar room), it starts under the symbol instead.
    const int badge = FormatStatusLine::sizeFor(status).width();
    if (status.kind == CardStage::FormatStatus::ready && badge > column.width())
        column.setLeft(std::max(row.left() + paddingX, column.right() + 1 - badge));
    return column;
}

CardRowDelegate::Shown CardRowDelegate::shown(const QRect &itemRect, int row) const
{
    const CardStage::Row &card = m_model.row(row);
    return shown(itemRect, row, card.carriesActions() ? std::optional(m_model.formatStatus()) : std::nullopt);
}

CardRowDelegate::Shown CardRowDelegate::shown(const QRect &itemRect, int row,
                                              const std::optional<CardStage::FormatStatus> &status) const
{
    const CardStage::Row &card = m_model.row(row);
    const QRect text = textRect(itemRect, status.has_value());
    Shown result;
    result.subtitle = subtitleLines(card.subtitle, text.width());
    // A card the selection is not on still says why it was last not erased.
    const CardStage::FormatStatus line = status.value_or(CardStage::refusalStatus(card));
    if (line.kind == CardStage::FormatStatus::none)
        return result;
    const QRect column = statusColumn(itemRect, line);
    result.status = FormatStatusLine::lines(line, column.width());
    const QSize size = FormatStatusLine::sizeFor(line, column.width());
    const int top = text.top() + QFontMetrics(TextStyles::body(QFont::DemiBold)).height() + lineGap
                    + int(result.subtitle.size()) * QFontMetrics(TextStyles::caption()).lineSpacing() + statusGap;
    result.statusRect = QRect(column.left(), top, std::min(size.width(), column.width()), size.height());
    return result;
}

int CardRowDelegate::naturalHeight(int width, int row) const
{
    const QRect item(0, 0, std::max(width, 80), 1000);
    const Shown texts = shown(item, row);
    int height = QFontMetrics(TextStyles::body(QFont::DemiBold)).height() + lineGap
                 + int(texts.subtitle.size()) * QFontMetrics(TextStyles::caption()).lineSpacing();
    if (!texts.statusRect.isEmpty())
        height += statusGap + texts.statusRect.height();
    height = std::max(height, symbolSize);
    return height + 2 * paddingY + 2 * rowGap;
}

QSize CardRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int width = option.rect.width();
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        width = view->viewport()->width();
    int height = naturalHeight(width, index.row());
    if (m_look) {
        // A row whose selection changes grows or shrinks to its new height along with the selection's ease.
        const Look look = m_look(m_model.row(index.row()).card.url);
        if (look.heightFrom && look.resize < 1) {
            const qreal resize = std::max<qreal>(look.resize, 0);
            height = int(std::lround(*look.heightFrom + (height - *look.heightFrom) * resize));
        }
    }
    return {width, height};
}

void CardRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CardStage::Row &row = m_model.row(index.row());
    const ResolvedTheme &theme = m_theme();
    const bool dark = theme.isDark;
    const QRect item = option.rect;
    const QRect rect = shapeRect(item);
    const Look look = m_look ? m_look(row.card.url) : Look{};
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal appear = std::clamp<qreal>(look.appear, 0, 1);
    const qreal scale = (appear < 1 ? 0.94 + 0.06 * appear : 1.0) * look.lift;
    if (scale != 1.0) {
        const QPointF centre = QRectF(rect).center();
        painter->translate(centre);
        painter->scale(scale, scale);
        painter->translate(-centre);
    }
    if (appear < 1)
        painter->setOpacity(appear);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    // The pointer's tint lies behind the row, the selection's over it.
    if (look.hover > 0)
        painter->fillPath(shape, SystemColors::primary(dark, ResolvedTheme::hoverTint * std::clamp<qreal>(look.hover, 0, 1)));
    const qreal selection = std::clamp<qreal>(look.selection.value_or(row.isSelected ? 1.0 : 0.0), 0, 1);
    if (selection > 0)
        painter->fillPath(shape, hexColor(theme.accentHex(), ResolvedTheme::selectionTint * selection));
    if (look.glow > 0) {
        // A soft halo of the theme's glow colour, then the accent border inside the row's edge.
        const qreal glow = std::clamp<qreal>(look.glow, 0, 1);
        for (int ring = 4; ring >= 1; --ring) {
            QPainterPath halo;
            const qreal grow = ring * 2.0;
            halo.addRoundedRect(QRectF(rect).adjusted(-grow, -grow, grow, grow), cornerRadius + grow,
                                cornerRadius + grow);
            painter->setPen(QPen(hexColor(theme.glow(), 0.55 * glow / (ring + 1)), 2.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(halo);
        }
        QPainterPath border;
        border.addRoundedRect(QRectF(rect).adjusted(0.75, 0.75, -0.75, -0.75), cornerRadius, cornerRadius);
        painter->setPen(QPen(hexColor(theme.accentHex(), 0.7 * glow), 1.5));
        painter->drawPath(border);
    }

    if (option.state & QStyle::State_HasFocus) {
        // The keyboard's place: a ring in the accent colour just inside the row's edge.
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
        // On the selected card while its actions take no key, Return opens nothing yet: the ring is faint, as the
        // actions button is.
        QColor ringColor = theme.accent();
        if (row.carriesActions() && !look.actionsEnabled)
            ringColor.setAlphaF(ringColor.alphaF() * 0.35);
        painter->setPen(QPen(ringColor, 2.0));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(ring);
    }

    const QColor secondary = SystemColors::secondary(dark);
    const QRect symbolBox(rect.left() + paddingX, rect.top(), symbolColumn, rect.height());
    {
        painter->save();
        if (look.symbolScale != 1.0) {
            const QPointF centre = QRectF(symbolBox).center();
            painter->translate(centre);
            painter->scale(look.symbolScale, look.symbolScale);
            painter->translate(-centre);
        }
        // The selected card's symbol takes the accent in the shade that reads as a symbol on the window: the accent
        // itself stood out only just enough (3:1) from the selection's own tint of it behind.
        const QColor accent = theme.accentTextColor();
        const auto mix = [selection](int from, int to) { return int(std::lround(from + (to - from) * selection)); };
        const QColor tint(mix(secondary.red(), accent.red()), mix(secondary.green(), accent.green()),
                          mix(secondary.blue(), accent.blue()),
                          mix(secondary.alpha(), accent.alpha()));
        const QString symbol = row.isRemoved ? QStringLiteral("eject") : QStringLiteral("sdcard");
        const qreal replaced = std::clamp(look.symbolReplace, 0.0, 1.0);
        if (replaced >= 1) {
            Symbol::paint(*painter, symbolBox, symbol, tint, symbolSize);
        } else {
            // The symbol it replaces shrinks to half its size as it fades, while the new one grows in from there.
            const QString former = row.isRemoved ? QStringLiteral("sdcard") : QStringLiteral("eject");
            const auto paintAt = [&](const QString &name, qreal scale, qreal opacity) {
                painter->save();
                const QPointF centre = QRectF(symbolBox).center();
                painter->translate(centre);
                painter->scale(scale, scale);
                painter->translate(-centre);
                painter->setOpacity(painter->opacity() * opacity);
                Symbol::paint(*painter, symbolBox, name, tint, symbolSize);
                painter->restore();
            };
            paintAt(former, 1 - 0.5 * replaced, 1 - replaced);
            paintAt(symbol, 0.5 + 0.5 * replaced, replaced);
        }
        painter->restore();
    }
    if (row.isNew) {
        // A card that came while the user worked with another: an accent dot on its symbol, as an unread mark, until
        // the user selects it.
        constexpr qreal radius = 3.5;
        const QPointF centre(symbolBox.left() + (symbolColumn + symbolSize) / 2.0 - radius / 2,
                             QRectF(symbolBox).center().y() - symbolSize / 2.0 + radius / 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.accent());
        painter->drawEllipse(centre, radius, radius);
    }

    // The selected card's actions and status line, or those a row losing the selection still draws as they fade.
    const std::optional<CardStage::FormatStatus> extras =
        row.carriesActions() ? std::optional(m_model.formatStatus()) : look.formerStatus;
    const QRect text = textRect(item, extras.has_value());
    const QFont nameFont = TextStyles::body(QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    int y = text.top();
    painter->setFont(nameFont);
    painter->setPen(SystemColors::label(dark));
    painter->drawText(QRect(text.left(), y, text.width(), nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      elidedName(row.card.name, text.width()));
    y += nameMetrics.height() + lineGap;

    const QFont captionFont = TextStyles::caption();
    const QFontMetrics captionMetrics(captionFont);
    painter->setFont(captionFont);
    painter->setPen(secondary);
    const Shown texts = shown(item, index.row(), extras);
    for (const QString &line : texts.subtitle) {
        painter->drawText(QRect(text.left(), y, text.width(), captionMetrics.lineSpacing()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += captionMetrics.lineSpacing();
    }

    if (extras && selection > 0) {
        // The selected card's status line and actions fade in and out with the selection, within the row as it
        // grows or shrinks.
        painter->setOpacity(painter->opacity() * selection);
        painter->setClipRect(item, Qt::IntersectClip);
        const CardStage::FormatStatus status = *extras;
        if (!texts.statusRect.isEmpty())
            FormatStatusLine::paint(*painter,
                                    QRectF(texts.statusRect.left(), texts.statusRect.top(),
                                           statusColumn(item, status).width(), texts.statusRect.height()),
                                    status, theme, m_spin(), look.badgeGlow, look.sealScale);
        const QRectF button = actionsRect(item);
        const QRectF circle(button.center() - QPointF(actionsSize / 2.0, actionsSize / 2.0),
                            QSizeF(actionsSize, actionsSize));
        // A button that would refuse a press now is drawn as a disabled control is.
        if (!look.actionsEnabled)
            painter->setOpacity(painter->opacity() * 0.35);
        painter->setPen(QPen(secondary, 1.2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(circle.adjusted(0.6, 0.6, -0.6, -0.6));
        painter->setPen(Qt::NoPen);
        painter->setBrush(secondary);
        for (int dot = -1; dot <= 1; ++dot)
            painter->drawEllipse(circle.center() + QPointF(dot * 3.6, 0), 1.1, 1.1);
    } else if (!extras && !texts.statusRect.isEmpty()) {
        const CardStage::FormatStatus refused = CardStage::refusalStatus(row);
        FormatStatusLine::paint(*painter,
                                QRectF(texts.statusRect.left(), texts.statusRect.top(),
                                       statusColumn(item, refused).width(), texts.statusRect.height()),
                                refused, theme, 0, 0);
    }
    painter->restore();
}
