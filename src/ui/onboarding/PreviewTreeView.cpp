/*
 * Paints a list of rows as an indented tree, from the top down, without child widgets or
 * scrolling. setRows replaces the rows and asks for both a new layout and a repaint, since the
 * height grows with the row count. sizeHint and paintEvent use the same font and row height, so a
 * change to either measure must be made in both. Sizes are held in design points and turned into
 * pixels through the metrics object.
 */
#include "ui/onboarding/PreviewTreeView.h"

#include "ui/onboarding/OnboardingPalette.h"
#include "ui/theme/Symbol.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

PreviewTreeView::PreviewTreeView(const OnboardingMetrics &metrics, bool dark, qreal rowHeight,
                                 const QString &rootSymbol, QWidget *parent)
    : QWidget(parent), m_metrics(metrics), m_dark(dark), m_rowHeight(rowHeight), m_rootSymbol(rootSymbol)
{
    // The width may stretch, but the height is fixed to what sizeHint reports.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PreviewTreeView::setRows(const QList<PreviewTreeRow> &rows)
{
    // Setting equal rows again costs neither a layout pass nor a repaint.
    if (rows == m_rows)
        return;
    m_rows = rows;
    updateGeometry();
    update();
}

QSize PreviewTreeView::sizeHint() const
{
    const QFontMetricsF fm(m_metrics.font(12, QFont::Normal, true));
    qreal width = 0;
    for (const PreviewTreeRow &row : m_rows)
        width = std::max(width, m_metrics.px(16 * row.depth + 18) + fm.horizontalAdvance(row.name));
    // Rounded up so that a fractional row height does not cut the last row.
    return QSize(int(std::ceil(width)), int(std::ceil(m_metrics.px(m_rowHeight) * m_rows.size())));
}

void PreviewTreeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const OnboardingPalette palette{m_dark};
    const QColor dim = m_dark ? OnboardingPalette::white(0.42) : OnboardingPalette::black(0.45);
    const QFont font = m_metrics.font(12, QFont::Normal, true);
    const QFontMetricsF fm(font);
    const qreal rowHeight = m_metrics.px(m_rowHeight);
    const qreal icon = m_metrics.px(13);
    qreal y = 0;
    for (const PreviewTreeRow &row : m_rows) {
        // A row at depth 2 starts 32 points in.
        qreal x = m_metrics.px(16 * row.depth);
        QColor textColor = palette.secondaryText();
        QString symbol;
        QColor iconColor = dim;
        switch (row.kind) {
        case PreviewTreeRow::Kind::root: symbol = m_rootSymbol; break;
        case PreviewTreeRow::Kind::folder:
            symbol = QStringLiteral("folder.fill");
            iconColor = OnboardingPalette::accent();
            textColor = palette.primaryText();
            break;
        case PreviewTreeRow::Kind::file: symbol = QStringLiteral("doc"); break;
        // Leaves `symbol` empty, so no icon is drawn and the text starts right at the indent.
        case PreviewTreeRow::Kind::more: textColor = dim; break;
        }
        if (!symbol.isEmpty()) {
            Symbol::paint(painter, QRectF(x, y + (rowHeight - icon) / 2, icon, icon), symbol, iconColor,
                                    icon);
            x += icon + m_metrics.px(6);
        }
        painter.setFont(font);
        painter.setPen(textColor);
        // The lower bound of zero covers a widget narrower than the row's indent, where the
        // remaining width would be negative.
        const QString text = fm.elidedText(row.name, Qt::ElideRight, std::max<qreal>(0, width() - x));
        painter.drawText(QRectF(x, y, width() - x, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
        y += rowHeight;
    }
}
