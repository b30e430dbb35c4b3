#pragma once

#include "ui/main/models/CardStage.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class CardListModel;
struct ResolvedTheme;

// Paints one card of the card stage: the card symbol, the name on one line, the subtitle on up to three, and for the
// selected, mounted card its format status line and its actions button at the trailing end. Everything is drawn as
// plain text: a label is never markup. Works from the list model alone; it reads nothing from the file system.
class CardRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // How far a row's entrance has come: it grows from 94 % and fades in as `appear` goes from 0 to 1, and the glow
    // around it shows at `glow` (1 when it arrives, fading to 0). The row under the pointer is lifted: its tint shows
    // at `hover` (0 to 1) and it is drawn at `lift` times its size. The selection's look (its background, the
    // symbol's colour, the status line and the actions button) shows at `selection`; the symbol is drawn at
    // `symbolScale` times its size as it bounces, and replaces the one it took over from (the card's, or the eject
    // symbol of a card that was pulled) as `symbolReplace` goes from 0 to 1. While the selection moves, the row's
    // height eases from `heightFrom` to its own as `resize` goes from 0 to 1, and a row losing the selection keeps
    // drawing the status line it had (`formerStatus`) and its actions button, fading with `selection`.
    struct Look
    {
        qreal appear = 1;
        qreal glow = 0;
        qreal badgeGlow = 0; // the "Ready to format" badge's glow, on the row that carries it
        qreal sealScale = 1; // the badge's seal as it bounces
        qreal hover = 0;
        qreal lift = 1;
        std::optional<qreal> selection; // none: as the row is selected or not
        qreal symbolScale = 1;
        qreal symbolReplace = 1;
        std::optional<int> heightFrom;
        qreal resize = 1;
        std::optional<CardStage::FormatStatus> formerStatus;
        bool actionsEnabled = true; // false: the actions button takes no press now, and looks it
    };

    // `theme`, `spin` and `look` are read at each paint: the current theme, the spinner's turn (0 to 1) and the
    // entrance of the row of a card path.
    CardRowDelegate(const CardListModel &model, std::function<const ResolvedTheme &()> theme,
                    std::function<qreal()> spin, std::function<Look(const QString &)> look,
                    QObject *parent = nullptr);

    // The rounded shape of a row within the item's rectangle, and the actions button's place in it.
    static QRect shapeRect(const QRect &itemRect);
    static QRect actionsRect(const QRect &itemRect);
    // What the row at `row` shows within its item's rectangle, as it is painted: the subtitle's lines (up to three,
    // the parts between its " · " kept whole where they fit), and the format status line's lines and place (none when
    // it has none). The reason a card is not ready wraps onto as many lines as it needs.
    struct Shown
    {
        QStringList subtitle;
        QStringList status;
        QRect statusRect;
    };
    Shown shown(const QRect &itemRect, int row) const;
    // The card's name as the row at `row` draws it within its item's rectangle: ended with "…" where it does not fit.
    QString shownName(const QRect &itemRect, int row) const;
    // Where the format status line of the row at `row` is drawn within its item's rectangle; empty when it has none.
    QRect statusRect(const QRect &itemRect, int row) const { return shown(itemRect, row).statusRect; }

    static constexpr int cornerRadius = 9;
    static constexpr int paddingX = 10;
    static constexpr int paddingY = 8;
    static constexpr int symbolColumn = 28;
    static constexpr int symbolSize = 22;
    static constexpr int actionsSize = 15;
    static constexpr int actionsTrailing = 8;
    // Half the 6 points between rows, above and below each row's rounded shape.
    static constexpr int rowGap = 3;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // `shown` for a row drawn with the actions and the status line `status` (none: with neither).
    Shown shown(const QRect &itemRect, int row, const std::optional<CardStage::FormatStatus> &status) const;
    // The row's height as its content asks, whatever its motion.
    int naturalHeight(int width, int row) const;
    // The texts' column in an item's rectangle.
    QRect textRect(const QRect &itemRect, bool withActions) const;
    static QStringList subtitleLines(const QString &subtitle, int width);
    static QString elidedName(const QString &name, int width);
    // The status line's column in an item's rectangle (its left and width).
    QRect statusColumn(const QRect &itemRect, const CardStage::FormatStatus &status) const;

    const CardListModel &m_model;
    std::function<const ResolvedTheme &()> m_theme;
    std::function<qreal()> m_spin;
    std::function<Look(const QString &)> m_look;
};
