/*
 * Shows the draft as a whole: a name field, a summary with a way back to the step behind each row,
 * and a sample folder tree. The name and the checkbox write a changed copy of the draft to the
 * store, whose draftChanged signal runs refresh, and refresh rewrites the field, the checkbox, the
 * summary and the tree. The summary is tied together by position alone: `rows` in the constructor
 * and `values` in refresh must keep the same order. An Edit button sets the store's step and
 * leaves the draft as it is.
 */
#include "ui/onboarding/OnboardingReviewStep.h"

#include "app/onboarding/OnboardingSamples.h"
#include "app/onboarding/OnboardingStore.h"
#include "app/onboarding/OnboardingTexts.h"
#include "app/destination/PreviewTree.h"
#include "ui/onboarding/OnboardingCard.h"
#include "ui/onboarding/OnboardingLabel.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/theme/Symbol.h"
#include "ui/onboarding/PreviewTreeView.h"
#include "ui/onboarding/TokenPill.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {

using P = OnboardingPalette;

// The font draws the symbol from its name, which a screen reader would read: it hears `meaning` instead.
QLabel *symbolLabel(const QString &symbol, const QString &meaning, const QColor &color, qreal size,
                    const OnboardingMetrics &m, QWidget *parent)
{
    auto *label = new OnboardingLabel(Symbol::materialName(symbol), m.font(size), color, parent);
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(m.ipx(size));
    // Replaces the text font given to the constructor, in which the symbol's name would show as a
    // word.
    label->setFont(font);
    label->setAccessibleName(meaning);
    return label;
}

// The sample names as pills beside "Sample:".
class SamplePills : public QWidget
{
public:
    SamplePills(const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QWidget(parent), m_metrics(metrics), m_dark(dark)
    {
        // Adds up what paintEvent will draw, with a gap after every pill, the last one included.
        // Pills of 60, 30 and 40 pixels at scale 1 make 130 + 3 * 4 = 142.
        qreal width = 0, height = 0;
        for (const auto &[label, token] : pills()) {
            const QSizeF size = TokenPill::size(label, 11, metrics);
            width += size.width() + metrics.px(4);
            height = std::max(height, size.height());
        }
        setFixedSize(int(std::ceil(width)), int(std::ceil(height)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        qreal x = 0;
        for (const auto &[label, token] : pills()) {
            // The 11 points and the gap of 4 must match the constructor's, or the last pill is cut
            // by the widget's fixed size.
            TokenPill::paint(painter, QPointF(x, 0), label, token, 11, m_metrics, m_dark);
            x += TokenPill::size(label, 11, m_metrics).width() + m_metrics.px(4);
        }
    }

private:
    // The one list behind both the measuring and the painting, so a sample added here is counted
    // and drawn.
    static QList<std::pair<QString, TemplateToken>> pills()
    {
        return {{QStringLiteral("Northwind"), TemplateToken::project},
                {QStringLiteral("FX6"), TemplateToken::camera},
                {QStringLiteral("A001"), TemplateToken::card}};
    }
    OnboardingMetrics m_metrics;
    bool m_dark;
};

// The name field's box.
class NameBox : public QWidget
{
public:
    NameBox(const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QWidget(parent), m_metrics(metrics), m_dark(dark)
    {
        // Only the height is fixed; the layout decides the width.
        setFixedHeight(metrics.ipx(30));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_dark ? P::white(0.10) : P::black(0.10), 1));
        painter.setBrush(m_dark ? P::black(0.22) : P::black(0.035));
        // Inset by half a pixel, so the 1-pixel border falls within the widget and isn't clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_metrics.px(7), m_metrics.px(7));
    }

private:
    OnboardingMetrics m_metrics;
    bool m_dark;
};

} // namespace

// The store is kept by reference and must outlive the page. `home` is kept for refresh, which
// passes it on with the destination path.
OnboardingReviewStep::OnboardingReviewStep(OnboardingStore &store, const QString &home,
                                           const OnboardingMetrics &metrics, bool dark, QWidget *parent)
    : OnboardingPage(metrics, dark, parent), m_store(store), m_home(home)
{
    setObjectName(QStringLiteral("reviewStep"));
    const OnboardingMetrics &m = metrics;
    const P palette{dark};
    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(m.ipx(16));

    auto *leftWidget = new QWidget(this);
    leftWidget->setFixedWidth(m.ipx(330));
    auto *left = new QVBoxLayout(leftWidget);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(m.ipx(10));
    left->addWidget(new OnboardingLabel(QStringLiteral("Preset name"), m.font(12, QFont::DemiBold),
                                        palette.secondaryText(), leftWidget));
    auto *nameBox = new NameBox(m, dark, leftWidget);
    auto *nameRow = new QHBoxLayout(nameBox);
    nameRow->setContentsMargins(m.ipx(10), 0, m.ipx(10), 0);
    nameRow->setSpacing(m.ipx(8));
    // The symbol is picked here from the draft's starter; refresh doesn't touch it.
    nameRow->addWidget(symbolLabel(OnboardingStarters::symbol(store.draft().starter), QStringLiteral("Preset"),
                                   palette.secondaryText(), 15, m, nameBox));
    m_name = new QLineEdit(nameBox);
    m_name->setObjectName(QStringLiteral("presetName"));
    m_name->setPlaceholderText(QStringLiteral("Preset name"));
    m_name->setFrame(false);
    m_name->setFont(m.font(13, QFont::DemiBold));
    // The box behind shows through the field. HexArgb keeps the alpha of the translucent ink,
    // which a plain colour name would drop.
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                              .arg(palette.primaryText().name(QColor::HexArgb)));
    nameRow->addWidget(m_name, 1);
    left->addWidget(nameBox);

    auto *summary = new OnboardingCard(m, dark, 0, 0, leftWidget);
    // What sets one summary row apart: its symbol and label, the step its Edit button leads to, a
    // monospaced value and a green symbol.
    struct Row
    {
        const char *symbol;
        const char *label;
        OnboardingStep edit;
        bool mono;
        bool green;
    };
    // The order is shared with refresh, which fills the values by index. The destination and
    // naming steps appear twice, since each of them holds two of the choices summed up here.
    const Row rows[] = {
        {"externaldrive", "Destination", OnboardingStep::destination, false, false},
        {"square.3.layers.3d", "Folders", OnboardingStep::folders, true, false},
        {"doc", "File names", OnboardingStep::naming, true, false},
        {"checkmark.shield", "Safety", OnboardingStep::naming, false, true},
        {"eject", "After copying", OnboardingStep::destination, false, false},
    };
    bool first = true;
    for (const Row &row : rows) {
        // A divider goes before each row but the first, so five rows get four.
        if (!first) {
            auto *divider = new QFrame(summary);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(
                QStringLiteral("color: %1").arg((dark ? P::white(0.08) : P::black(0.08)).name(QColor::HexArgb)));
            summary->content()->addWidget(divider);
        }
        first = false;
        auto *line = new QHBoxLayout;
        const int pad = m.ipx(10);
        line->setContentsMargins(pad, pad, pad, pad);
        line->setSpacing(m.ipx(10));
        QLabel *icon = symbolLabel(QString::fromUtf8(row.symbol), QString::fromUtf8(row.label),
                                   row.green ? P::readable(P::systemGreen(), palette.background())
                                             : palette.secondaryText(),
                                   16, m, summary);
        icon->setFixedWidth(m.ipx(18));
        line->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(m.ipx(2));
        texts->addWidget(
            new OnboardingLabel(QString::fromUtf8(row.label), m.font(11), palette.faint(), summary));
        auto *value = new OnboardingLabel(QString(),
                                          row.mono ? m.font(12, QFont::Normal, true) : m.font(13, QFont::Medium),
                                          palette.primaryText(), summary);
        value->setWordWrap(true);
        // Room for two lines, and one pixel more: a line spacing of 17 gives 34 + 1 = 35. A longer
        // value is cut there and doesn't stretch the card. The spacing comes from the label's own
        // font, so monospaced rows get their own limit.
        value->setMaximumHeight(int(std::ceil(value->fontMetrics().lineSpacing() * 2.0)) + 1);
        // Appended in the order of the rows, so an index here is the index of the row.
        m_values.append(value);
        texts->addWidget(value);
        line->addLayout(texts, 1);
        auto *edit = new QPushButton(QStringLiteral("Edit"), summary);
        edit->setFlat(true);
        // Keeps the button from becoming the default of a dialog, which Return would press.
        edit->setAutoDefault(false);
        edit->setCursor(Qt::PointingHandCursor);
        edit->setFont(m.font(12, QFont::Medium));
        // The accent is whatever the desktop uses, so it is shifted until it reads: to 7.5:1 on
        // the dark page and 5.5:1 on the light one.
        edit->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }")
                                .arg(P::readable(P::accentText(), palette.background(), P::smallTextOn(dark)).name()));
        // Copied out, because `row` refers to an array that is gone when the button is clicked.
        const OnboardingStep target = row.edit;
        connect(edit, &QPushButton::clicked, this, [this, target] { m_store.setStep(target); });
        m_edits.append(edit);
        line->addWidget(edit, 0, Qt::AlignTop);
        summary->content()->addLayout(line);
    }
    left->addWidget(summary);
    m_useNow = new QCheckBox(QStringLiteral("Switch to this preset now"), leftWidget);
    m_useNow->setObjectName(QStringLiteral("useNow"));
    m_useNow->setFont(m.font(13));
    left->addWidget(m_useNow);
    left->addStretch(1);
    page->addWidget(leftWidget, 0, Qt::AlignTop);

    auto *right = new OnboardingCard(m, dark, 14, 8, this);
    auto *header = new QHBoxLayout;
    header->addWidget(new OnboardingLabel(QStringLiteral("Live preview"), m.font(12, QFont::DemiBold),
                                          palette.secondaryText()));
    header->addStretch(1);
    header->addWidget(new OnboardingLabel(QStringLiteral("Sample:"), m.font(11.5), palette.faint()));
    header->addWidget(new SamplePills(m, dark, right));
    right->content()->addLayout(header);
    m_tree = new PreviewTreeView(m, dark, 23, QStringLiteral("externaldrive"), right);
    right->content()->addWidget(m_tree);
    auto *footer = new OnboardingLabel(QStringLiteral("✓ Every file SHA-256 verified after copying"),
                                       m.font(12, QFont::Normal, true),
                                       P::readable(palette.greenText(), palette.background()), right);
    footer->setContentsMargins(0, m.ipx(2), 0, 0);
    right->content()->addWidget(footer);
    page->addWidget(right, 1, Qt::AlignTop);

    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        OnboardingDraft draft = m_store.draft();
        draft.presetName = text;
        m_store.setDraft(draft);
        draft.nameEdited = true;
        m_store.setDraft(draft);
    });
    // toggled also fires when the code sets the box, so refresh blocks it while it does.
    connect(m_useNow, &QCheckBox::toggled, this, [this](bool on) {
        OnboardingDraft draft = m_store.draft();
        draft.useNow = on;
        m_store.setDraft(draft);
    });
    // Catches later changes only, hence the direct call after it for the first fill. By then the
    // value labels and the tree that refresh writes to must exist.
    connect(&m_store, &OnboardingStore::draftChanged, this, &OnboardingReviewStep::refresh);
    refresh();
}

// The values from top to bottom of the summary, in full even where a label has no room to show
// them.
QStringList OnboardingReviewStep::summaryValues() const
{
    QStringList values;
    for (const OnboardingLabel *value : m_values)
        values.append(value->text());
    return values;
}

void OnboardingReviewStep::refresh()
{
    const OnboardingDraft &draft = m_store.draft();
    // Written only when it differs, because setText sends the cursor to the end: a letter typed in
    // the middle of the name would otherwise throw the cursor out of place.
    if (m_name->text() != draft.presetName)
        m_name->setText(draft.presetName);
    {
        // Without it setChecked would emit toggled, and the handler would set the draft again from
        // inside the refresh.
        const QSignalBlocker blocker(m_useNow);
        m_useNow->setChecked(draft.useNow);
    }
    // One value for each row of the constructor, in the same order. A sixth value without a sixth
    // row would reach past the end of m_values.
    const QStringList values{OnboardingTexts::destinationText(draft.destinationPath, m_home),
                             OnboardingTexts::folderText(draft), OnboardingTexts::fileNamesText(draft),
                             OnboardingTexts::safetyText(draft), OnboardingTexts::afterText(draft)};
    for (int i = 0; i < values.size(); ++i)
        m_values.at(i)->setText(values.at(i));
    // The sample files are planned anew from the current draft, so a change of folders or names
    // shows in the tree at once.
    m_tree->setRows(PreviewTree::rows(OnboardingTexts::reviewRootText(draft.destinationPath, m_home),
                                      OnboardingSamples::plan(draft), 2));
}
