/*
 * Explains a preset by setting a painted heap of sample names, a preset tile and a folder tree
 * side by side, with a row of benefit cards beneath. The constructor builds all of it once;
 * afterwards setDraft refills only the tree, whose root label comes from rootName. The helper
 * widgets keep their own copy of the metrics and paint from that and fixed content, so a changed
 * draft does not touch them.
 */
#include "ui/onboarding/OnboardingTemplateStep.h"

#include "app/onboarding/OnboardingDrive.h"
#include "app/onboarding/OnboardingSamples.h"
#include "app/destination/PreviewTree.h"
#include "ui/onboarding/OnboardingCard.h"
#include "ui/onboarding/OnboardingLabel.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/theme/Symbol.h"
#include "ui/onboarding/OrvelArt.h"
#include "ui/onboarding/PreviewTreeView.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

// Kept outside the unnamed namespace because the header declares it for other code too; a change
// here reaches every card title that uses it.
QFont cardTitleFont(const OnboardingMetrics &metrics)
{
    return metrics.font(13, QFont::DemiBold);
}

namespace {

// The loose file names of a camera card, tilted as if dropped on a table.
class SampleLabels : public QWidget
{
public:
    SampleLabels(const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QWidget(parent), m_metrics(metrics), m_dark(dark)
    {
        // The widget has no layout and gives no size hint, so it relies on this policy and its
        // stretch factor to fill the card below the heading.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        struct Label
        {
            const char *name;
            // The position is in unscaled design units; the angle is in degrees, with positive
            // values turning clockwise.
            qreal x, y, angle;
        };
        // The order is also the painting order, so where two labels overlap the later one lies on
        // top.
        static constexpr Label labels[] = {
            {"A001C003_230914_R2EK.MXF", 18, 40, -3}, {"DCIM/", 200, 22, 2},
            {"DSC_0042.ARW", 160, 58, 3},             {"ZOOM0001_TR1.WAV", 32, 82, -1},
            {"C0017.MP4", 170, 102, -2},              {"IMG_8812.HEIC", 14, 124, 1},
            {"A001C004_230914_R2EK.MXF", 128, 146, 2}, {"CLIP0003.XML", 24, 166, -1},
        };
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = m_metrics.font(11, QFont::Normal, true);
        const QFontMetricsF fm(font);
        const QColor fill = m_dark ? OnboardingPalette::white(0.08) : OnboardingPalette::black(0.06);
        const QColor border = m_dark ? OnboardingPalette::white(0.08) : OnboardingPalette::black(0.08);
        painter.setFont(font);
        for (const Label &label : labels) {
            const QString text = QString::fromLatin1(label.name);
            // The padding is 6 units at the left and right of the text and 3 above and below.
            const QSizeF size(fm.horizontalAdvance(text) + m_metrics.px(12), fm.height() + m_metrics.px(6));
            // The table's y values sit 20 units lower than where the labels are drawn: "DCIM/" at
            // 22 starts 2 units below the top.
            const QPointF topLeft(m_metrics.px(label.x), m_metrics.px(label.y - 20));
            // Saving and restoring around each label undoes its shift and turn; otherwise every
            // label would inherit the tilt of those before it.
            painter.save();
            // The origin moves to the label's centre so that it turns about its own middle. The
            // box below is therefore centred on (0, 0).
            painter.translate(topLeft + QPointF(size.width() / 2, size.height() / 2));
            painter.rotate(label.angle);
            const QRectF box(-size.width() / 2, -size.height() / 2, size.width(), size.height());
            const qreal radius = m_metrics.px(6);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(box, radius, radius);
            // The outline is a separate pass, inset by half a pixel, so the line stays within the
            // filled shape.
            painter.setPen(QPen(border, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            painter.setPen(OnboardingPalette{m_dark}.secondaryText());
            painter.drawText(box, Qt::AlignCenter, text);
            painter.restore();
        }
    }

private:
    OnboardingMetrics m_metrics;
    bool m_dark;
};

// The preset in the middle of the picture: a dark tile with the product glyph, the word "Preset" and an arrow.
class PresetColumn : public QWidget
{
public:
    PresetColumn(const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QWidget(parent), m_metrics(metrics), m_dark(dark)
    {
        // Only the width is fixed. The row gives this column no stretch, so the two cards beside
        // it share the rest equally.
        setFixedWidth(metrics.ipx(100));
        setAccessibleName(QStringLiteral("Preset"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal tile = m_metrics.px(58);
        const qreal label = m_metrics.px(16);
        const qreal arrow = m_metrics.px(22);
        const qreal gap = m_metrics.px(6);
        // The stack is 58 + 6 + 16 + 6 + 22 = 108 units high and is centred as one block. In a row
        // 252 high at scale 1 it starts at y = 72. A new part has to be added to this sum as well
        // as to the steps of y below.
        const qreal total = tile + gap + label + gap + arrow;
        qreal y = (height() - total) / 2;
        const QRectF tileRect((width() - tile) / 2, y, tile, tile);
        QLinearGradient gradient(tileRect.topLeft(), tileRect.bottomLeft());
        gradient.setColorAt(0, OnboardingPalette::hex(0x2E2150));
        gradient.setColorAt(1, OnboardingPalette::hex(0x1A1433));
        const qreal radius = m_metrics.px(14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(tileRect, radius, radius);
        painter.setPen(QPen(OnboardingPalette::white(0.12), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(tileRect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        // A 42-unit glyph in the 58-unit tile leaves 8 units free on each side.
        const qreal glyph = m_metrics.px(42);
        OrvelArt::paintGlyph(painter, QRectF(tileRect.center().x() - glyph / 2, tileRect.center().y() - glyph / 2,
                                             glyph, glyph),
                             OnboardingPalette::hex(0xF5A35C));
        // From here y walks down the stack: with a start at 72 the word begins at 136 and the
        // arrow at 158, ending at 180.
        y += tile + gap;
        painter.setFont(m_metrics.font(11, QFont::DemiBold));
        painter.setPen(OnboardingPalette{m_dark}.secondaryText());
        painter.drawText(QRectF(0, y, width(), label), Qt::AlignCenter, QStringLiteral("Preset"));
        y += label + gap;
        Symbol::paint(painter, QRectF((width() - arrow) / 2, y, arrow, arrow), QStringLiteral("arrow.right"),
                                m_dark ? OnboardingPalette::white(0.25) : OnboardingPalette::black(0.26),
                                m_metrics.px(18));
    }

private:
    OnboardingMetrics m_metrics;
    bool m_dark;
};

// A small square of the tint with the symbol on it.
class IconTile : public QWidget
{
public:
    IconTile(const QString &symbol, const QColor &tint, const OnboardingMetrics &metrics, QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_tint(tint), m_metrics(metrics)
    {
        setFixedSize(metrics.ipx(30), metrics.ipx(30));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The faint fill is made on a copy, so the symbol is still drawn in the tint as it was
        // given.
        QColor fill = m_tint;
        fill.setAlphaF(0.16f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), m_metrics.px(8), m_metrics.px(8));
        Symbol::paint(painter, QRectF(rect()), m_symbol, m_tint, m_metrics.px(16));
    }

private:
    QString m_symbol;
    QColor m_tint;
    OnboardingMetrics m_metrics;
};

} // namespace

// Gives the last part of the destination path, so "/home/me/Footage" becomes "Footage". A path
// ending in a slash, such as "D:/", has no last part and is shown whole, so a drive root still
// gets a label.
QString OnboardingTemplateStep::rootName(const OnboardingDraft &draft)
{
    // The argument of value_or is evaluated even when the draft has a path, so the videos folder
    // is looked up on every call.
    const QString path = draft.destinationPath.value_or(OnboardingDrive::videosFolder());
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

OnboardingTemplateStep::OnboardingTemplateStep(const OnboardingDraft &draft, const OnboardingMetrics &metrics,
                                               bool dark, QWidget *parent)
    : OnboardingPage(metrics, dark, parent)
{
    setObjectName(QStringLiteral("templateStep"));
    const OnboardingPalette palette{dark};
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(metrics.ipx(16));

    auto *picture = new QHBoxLayout;
    picture->setSpacing(0);
    auto *cardColumn = new OnboardingCard(metrics, dark, 14, 0, this);
    // Both cards get the same fixed height, which keeps the picture level and stops a longer tree
    // from pushing the benefit cards down.
    cardColumn->setFixedHeight(metrics.ipx(252));
    cardColumn->content()->addWidget(new OnboardingLabel(QStringLiteral("Your card today"),
                                                         metrics.font(12, QFont::DemiBold), palette.secondaryText()));
    cardColumn->content()->addWidget(new SampleLabels(metrics, dark, cardColumn), 1);
    auto *treeColumn = new OnboardingCard(metrics, dark, 14, 8, this);
    treeColumn->setFixedHeight(metrics.ipx(252));
    treeColumn->content()->addWidget(new OnboardingLabel(QStringLiteral("With Orvel"),
                                                         metrics.font(12, QFont::DemiBold), palette.secondaryText()));
    m_tree = new PreviewTreeView(metrics, dark, 20, QStringLiteral("folder"), treeColumn);
    treeColumn->content()->addWidget(m_tree);
    // The stretch takes the spare height, so a short tree stays directly under its heading.
    treeColumn->content()->addStretch(1);
    picture->addWidget(cardColumn, 1);
    picture->addWidget(new PresetColumn(metrics, dark, this));
    picture->addWidget(treeColumn, 1);
    page->addLayout(picture);

    struct Benefit
    {
        const char *symbol;
        QColor tint;
        const char *title;
        const char *text;
    };
    // The text is read as UTF-8 below because it holds a dash outside ASCII; reading it as Latin-1
    // would garble that.
    const Benefit benefits[] = {
        {"square.3.layers.3d", OnboardingPalette::accent(), "Set it once",
         "Destination, folders and naming saved as one preset you can switch to in a click."},
        {"checkmark.shield", OnboardingPalette::systemGreen(), "Copies you can trust",
         "Every file is read back and checked with SHA-256 before Orvel calls it done."},
        {"arrow.triangle.2.circlepath", OnboardingPalette::hex(0x8E8CFF), "Same every time",
         "Every shooter, every card, every project — one consistent structure."},
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(metrics.ipx(12));
    for (const Benefit &benefit : benefits) {
        auto *card = new OnboardingCard(metrics, dark, 16, 8, this);
        card->content()->addWidget(new IconTile(QString::fromUtf8(benefit.symbol), benefit.tint, metrics, card));
        card->content()->addWidget(
            new OnboardingLabel(QString::fromUtf8(benefit.title), cardTitleFont(metrics), palette.primaryText()));
        auto *text = new OnboardingLabel(QString::fromUtf8(benefit.text), metrics.font(12), palette.secondaryText());
        // The wrap width is (936 - 24) / 3 - 32 = 272 units. The 24 matches the two 12-unit gaps
        // between three cards, so another gap or number of cards has to be carried over here.
        text->wrapWithin(metrics.ipx((936.0 - 24.0) / 3.0 - 32.0));
        card->content()->addWidget(text);
        row->addWidget(card, 1);
    }
    page->addLayout(row);
    page->addStretch(1);
    // This comes last because setDraft writes to m_tree without a null check.
    setDraft(draft);
}

// Works out the rows afresh and hands the tree the whole list. The draft is only read and no
// reference to it is kept, so the caller must call again after each change.
void OnboardingTemplateStep::setDraft(const OnboardingDraft &draft)
{
    m_tree->setRows(PreviewTree::rows(rootName(draft), OnboardingSamples::plan(draft), 1));
}
