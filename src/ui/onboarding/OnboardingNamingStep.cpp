/*
 * Lays out the naming page and keeps it in step with the draft in the store. An edit takes one
 * path: a handler copies the draft, changes one field and hands it back with setDraft, and the
 * store's draftChanged signal runs refresh, which writes the draft into the controls and rebuilds
 * the preview and the issue line. Refresh has to write without being taken for the user, so it
 * blocks the signals that setting a value would send. The helpers at the top paint or lay out what
 * they are given and don't know the store.
 */
#include "ui/onboarding/OnboardingNamingStep.h"

#include "app/onboarding/OnboardingSamples.h"
#include "app/onboarding/OnboardingStore.h"
#include "app/onboarding/OnboardingTexts.h"
#include "ui/onboarding/OnboardingCard.h"
#include "ui/onboarding/OnboardingChip.h"
#include "ui/onboarding/OnboardingLabel.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/OnboardingTemplateStep.h"
#include "ui/onboarding/TemplatePills.h"
#include "ui/onboarding/TokenPill.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>

#include <cmath>

namespace {

using P = OnboardingPalette;

// A quick-add button drawn as the token's pill, with the token in braces as its text. TokenPill
// both measures and paints it, and the 11.5 points must be the same in both places for the pill to
// fit the widget.
class PillButton : public QAbstractButton
{
public:
    PillButton(TemplateToken token, const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QAbstractButton(parent), m_token(token), m_metrics(metrics), m_dark(dark)
    {
        setText(u'{' + TemplateTokens::rawValue(token) + u'}');
        setObjectName(QStringLiteral("quickAdd-") + TemplateTokens::rawValue(token));
        setToolTip(OnboardingTexts::quickAddTooltip(token));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        const QSizeF size = TokenPill::size(text(), 11.5, metrics);
        // Rounded up, so a pill 41.2 pixels wide gets 42 and keeps its right edge.
        setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    }

protected:
    // QAbstractButton leaves painting to its subclass, so the whole look of the button comes from
    // here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        TokenPill::paint(painter, QPointF(0, 0), text(), m_token, 11.5, m_metrics, m_dark);
    }

private:
    TemplateToken m_token;
    OnboardingMetrics m_metrics;
    bool m_dark;
};

// A rounded box with a fill and a hairline border behind its children.
class Box : public QWidget
{
public:
    Box(QColor fill, QColor border, qreal radius, QWidget *parent)
        : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_border, 1));
        painter.setBrush(m_fill);
        // The inset puts the centre of the 1-pixel pen on the middle of the edge pixels; on the
        // bare rectangle half the stroke would fall outside and be clipped. A box 100 pixels wide
        // is drawn from 0.5 to 99.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QColor m_fill, m_border;
    qreal m_radius;
};

// A source name struck through, an arrow, and the planned name; one line each, cut when too long.
class PreviewLine : public QWidget
{
public:
    PreviewLine(const QString &from, const QString &to, const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QWidget(parent), m_from(from), m_to(to), m_metrics(metrics), m_dark(dark)
    {
        // Measured with the font paintEvent draws with; the two must change together or the text
        // is cut.
        setFixedHeight(int(std::ceil(QFontMetricsF(metrics.font(11, QFont::Normal, true)).height())));
        // The names are painted and not held by a child label, so this is where a screen reader
        // finds them, and it gets them uncut.
        setAccessibleName(from + QStringLiteral(" → ") + to);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QFont font = m_metrics.font(11, QFont::Normal, true);
        const QFontMetricsF fm(font);
        const P palette{m_dark};
        // A fixed source column lines the arrows up from row to row. At scale 1 the source takes 0
        // to 175, the arrow 185 to 199, and the planned name starts at 209 and has the rest of the
        // width.
        const qreal column = m_metrics.px(175);
        QFont struck = font;
        struck.setStrikeOut(true);
        painter.setFont(struck);
        painter.setPen(palette.faint());
        // The metrics of the plain font serve for the struck one too, since a strike-out line
        // doesn't change the width of the text.
        painter.drawText(QRectF(0, 0, column, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         fm.elidedText(m_from, Qt::ElideRight, column));
        painter.setFont(font);
        const qreal arrowX = column + m_metrics.px(10);
        painter.drawText(QRectF(arrowX, 0, m_metrics.px(14), height()), Qt::AlignCenter, QStringLiteral("→"));
        const qreal x = arrowX + m_metrics.px(24);
        painter.setPen(palette.primaryText());
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         fm.elidedText(m_to, Qt::ElideRight, width() - x));
    }

private:
    QString m_from, m_to;
    OnboardingMetrics m_metrics;
    bool m_dark;
};

// Adds one row to `into`: the symbol on the left, the title above its wrapping detail on the
// right. The labels belong to `parent`, the layouts to `into`.
void statement(const QString &symbol, const QString &title, const QString &text, const OnboardingMetrics &m, bool dark,
               QVBoxLayout *into, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(m.ipx(8));
    auto *icon = new OnboardingLabel(symbol, m.font(14), P{dark}.secondaryText(), parent);
    // Takes the place of the text font given to the label above; in that font the symbol's name
    // would show as a word.
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(m.ipx(15));
    icon->setFont(font);
    // One width for every symbol, so the texts of rows below each other start at the same place.
    icon->setFixedWidth(m.ipx(16));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The font draws the symbol from its name, which a screen reader would read.
    icon->setAccessibleName(QStringLiteral("Note"));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(m.ipx(2));
    texts->addWidget(new OnboardingLabel(title, m.font(13), P{dark}.primaryText(), parent));
    auto *detail = new OnboardingLabel(text, m.font(11.5), P{dark}.faint(), parent);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    // The stretch gives the texts all the width the symbol leaves, and the detail wraps within it.
    row->addLayout(texts, 1);
    into->addLayout(row);
}

} // namespace

// Builds the fixed widgets once; later changes are left to refresh, which replaces only the
// preview rows. The page keeps a reference to the store, so the store must outlive it.
OnboardingNamingStep::OnboardingNamingStep(OnboardingStore &store, const OnboardingMetrics &metrics, bool dark,
                                           QWidget *parent)
    : OnboardingPage(metrics, dark, parent), m_store(store)
{
    setObjectName(QStringLiteral("namingStep"));
    const OnboardingMetrics &m = metrics;
    const P palette{dark};
    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(m.ipx(16));

    auto *left = new OnboardingCard(m, dark, 14, 10, this);
    left->setFixedWidth(m.ipx(511));
    auto *titleRow = new QHBoxLayout;
    // Made without a parent: the label gets one when the title row joins the card's layout below.
    titleRow->addWidget(new OnboardingLabel(QStringLiteral("Rename files"), cardTitleFont(m), palette.primaryText()));
    titleRow->addStretch(1);
    m_rename = new QCheckBox(left);
    m_rename->setObjectName(QStringLiteral("renameFiles"));
    m_rename->setAccessibleName(QStringLiteral("Rename files"));
    titleRow->addWidget(m_rename);
    left->content()->addLayout(titleRow);

    // Holds what matters only while renaming, so refresh can show or hide it in one go.
    m_renameBlock = new QWidget(left);
    auto *block = new QVBoxLayout(m_renameBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(m.ipx(10));
    auto *patternBox = new Box(dark ? P::black(0.22) : P::black(0.035), dark ? P::white(0.10) : P::black(0.10),
                               m.px(7), m_renameBlock);
    patternBox->setMinimumHeight(m.ipx(40));
    auto *patternRow = new QHBoxLayout(patternBox);
    patternRow->setContentsMargins(m.ipx(10), 0, m.ipx(10), 0);
    patternRow->setSpacing(m.ipx(8));
    m_pattern = new QLineEdit(patternBox);
    m_pattern->setObjectName(QStringLiteral("pattern"));
    m_pattern->setPlaceholderText(QStringLiteral("Pattern"));
    m_pattern->setFrame(false);
    m_pattern->setFont(m.font(13, QFont::Normal, true));
    // With no frame and no background of its own, the field shows the box behind it. The ink is
    // translucent, so its colour is written with the alpha in front: the dark page's white at 0.92
    // becomes #ebffffff.
    m_pattern->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                                 .arg(palette.primaryText().name(QColor::HexArgb)));
    patternRow->addWidget(m_pattern, 1);
    // The extension stands beside the field, so it is seen as part of the name but can't be edited
    // with the pattern.
    patternRow->addWidget(new OnboardingLabel(QStringLiteral(".{ext}"), m.font(13, QFont::Normal, true),
                                              palette.faint(), patternBox));
    block->addWidget(patternBox);
    m_pills = new TemplatePills(QString(), 11.5, m, dark, m_renameBlock);
    block->addWidget(m_pills);
    // The pills flow onto as many rows as the card's width needs.
    const qreal rowWidth = m.px(511 - 28);
    auto *quick = new QHBoxLayout;
    quick->setSpacing(m.ipx(6));
    auto *quickLabel = new OnboardingLabel(QStringLiteral("Quick add:"), m.font(12), palette.faint(), m_renameBlock);
    quick->addWidget(quickLabel);
    // The width taken so far in the current row. It starts with the caption, so the first row has
    // less room for pills than the later ones.
    qreal used = quickLabel->sizeHint().width();
    for (TemplateToken token : OnboardingTexts::quickAddTokens()) {
        auto *button = new PillButton(token, m, dark, m_renameBlock);
        // Works on the draft as it is at the click, so edits made since the page was built are
        // kept. The new pattern reaches the text field through refresh.
        connect(button, &QAbstractButton::clicked, this, [this, token] {
            OnboardingDraft draft = m_store.draft();
            draft.fileTemplate = OnboardingTexts::quickAdd(draft.fileTemplate, token);
            m_store.setDraft(draft);
        });
        m_quickAdd.append(button);
        // A pill moves to a new row when it and the gap before it would pass the limit, 483 pixels
        // at scale 1. With 430 used, a pill of 50 needs 430 + 6 + 50 = 486 and wraps, while one of
        // 45 makes 481 and stays.
        if (used + m.px(6) + button->width() > rowWidth) {
            quick->addStretch(1);
            block->addLayout(quick);
            quick = new QHBoxLayout;
            quick->setSpacing(m.ipx(6));
            // Minus one gap, to cancel the gap added below, which the first pill of a row doesn't
            // have: a pill of 50 leaves -6 + 6 + 50 = 50 used.
            used = -m.px(6);
        }
        used += m.px(6) + button->width();
        quick->addWidget(button);
    }
    // Closes the last row, which the loop leaves open. The stretch holds its pills to the left.
    quick->addStretch(1);
    block->addLayout(quick);
    left->content()->addWidget(m_renameBlock);
    // The counterpart of the rename block: refresh shows one and hides the other.
    m_keepNames = new OnboardingLabel(QStringLiteral("Files keep the names the camera gave them ({original})."),
                                      m.font(12), palette.secondaryText(), left);
    left->content()->addWidget(m_keepNames);

    auto *preview = new Box(dark ? P::black(0.22) : P::black(0.035), dark ? P::white(0.08) : P::black(0.08), m.px(8),
                            left);
    m_preview = new QVBoxLayout(preview);
    const int pad = m.ipx(12);
    m_preview->setContentsMargins(pad, pad, pad, pad);
    m_preview->setSpacing(m.ipx(6));
    // This title stays at index 0 of the layout; refresh relies on that when it clears everything
    // after it.
    m_preview->addWidget(new OnboardingLabel(QStringLiteral("Live preview"), m.font(12, QFont::DemiBold),
                                             palette.secondaryText(), preview));
    left->content()->addWidget(preview);
    // Empty until refresh fills it, and hidden while the draft has no issues, so it leaves no gap
    // in the card.
    m_issues = new OnboardingLabel(QString(), m.font(12), P::systemOrange(), left);
    m_issues->setObjectName(QStringLiteral("namingIssues"));
    m_issues->setWordWrap(true);
    left->content()->addWidget(m_issues);
    auto *sidecars = new OnboardingLabel(
        QStringLiteral("Sidecars (.XML, .XMP, .THM…) are kept with their clip and follow its new name."), m.font(12),
        palette.secondaryText(), left);
    sidecars->setWordWrap(true);
    left->content()->addWidget(sidecars);
    page->addWidget(left, 0, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    right->setSpacing(m.ipx(12));
    auto *verify = new OnboardingCard(m, dark, 14, 6, this);
    auto *verifyTitle = new QHBoxLayout;
    verifyTitle->setSpacing(m.ipx(8));
    verifyTitle->addWidget(
        new OnboardingLabel(QStringLiteral("Every copy is verified"), cardTitleFont(m), palette.primaryText()));
    verifyTitle->addStretch(1);
    verifyTitle->addWidget(new OnboardingChip(QStringLiteral("Always on"), true, m, dark));
    verify->content()->addLayout(verifyTitle);
    auto *verifyText = new OnboardingLabel(QStringLiteral("Orvel reads each file back from the destination and compares "
                                                          "SHA-256 checksums before it calls the offload done."),
                                           m.font(12), palette.secondaryText());
    verifyText->setWordWrap(true);
    verify->content()->addWidget(verifyText);
    right->addWidget(verify);

    auto *existing = new OnboardingCard(m, dark, 14, 8, this);
    existing->content()->addWidget(
        new OnboardingLabel(QStringLiteral("Files Orvel already has"), cardTitleFont(m), palette.primaryText()));
    statement(QStringLiteral("redo"), QStringLiteral("Files already offloaded are skipped"),
              QStringLiteral("Orvel remembers every verified copy, so plugging a card in again only copies what’s new."),
              m, dark, existing->content(), existing);
    statement(QStringLiteral("lock"), QStringLiteral("Nothing is ever overwritten"),
              QStringLiteral("If a name is taken, Orvel uses the next number (or adds _2)."), m, dark,
              existing->content(), existing);
    auto *shortRow = new QHBoxLayout;
    m_skip = new QCheckBox(QStringLiteral("Skip videos shorter than"), existing);
    m_skip->setObjectName(QStringLiteral("skipShortClips"));
    m_skip->setFont(m.font(13));
    shortRow->addWidget(m_skip);
    m_seconds = new QSpinBox(existing);
    m_seconds->setObjectName(QStringLiteral("shortClipSeconds"));
    // The same limits refresh clamps the stored value to; change them together.
    m_seconds->setRange(1, 60);
    m_seconds->setSuffix(QStringLiteral(" s"));
    m_seconds->setFont(m.font(13, QFont::Normal, true));
    shortRow->addWidget(m_seconds);
    shortRow->addStretch(1);
    existing->content()->addLayout(shortRow);
    auto *taps = new OnboardingLabel(QStringLiteral("Accidental record-button taps stay on the card."), m.font(11.5),
                                     palette.faint(), existing);
    taps->setContentsMargins(m.ipx(20), 0, 0, 0);
    existing->content()->addWidget(taps);
    right->addWidget(existing);
    // Takes the spare height, so the two cards keep to the top of the column.
    right->addStretch(1);
    page->addLayout(right, 1);

    // toggled fires for setChecked as well as for a click, which is why refresh has to block it.
    connect(m_rename, &QCheckBox::toggled, this, [this](bool on) {
        OnboardingDraft draft = m_store.draft();
        draft.renameFiles = on;
        m_store.setDraft(draft);
    });
    // textEdited fires for the user's typing and not for setText, so refresh can write the pattern
    // without a blocker.
    connect(m_pattern, &QLineEdit::textEdited, this, [this](const QString &text) {
        OnboardingDraft draft = m_store.draft();
        draft.fileTemplate = text;
        m_store.setDraft(draft);
    });
    connect(m_skip, &QCheckBox::toggled, this, [this](bool on) {
        OnboardingDraft draft = m_store.draft();
        draft.skipShortClips = on;
        m_store.setDraft(draft);
    });
    connect(m_seconds, &QSpinBox::valueChanged, this, [this](int seconds) {
        OnboardingDraft draft = m_store.draft();
        draft.shortClipSeconds = seconds;
        m_store.setDraft(draft);
    });
    // The connection covers later changes only; the call after it fills the page for the first
    // time.
    connect(&m_store, &OnboardingStore::draftChanged, this, &OnboardingNamingStep::refresh);
    refresh();
}

QString OnboardingNamingStep::issuesText() const
{
    // isHidden asks for the label's own flag. isVisible would also be false while the page itself
    // isn't on screen, and the issues would then seem to be gone.
    return m_issues->isHidden() ? QString() : m_issues->text();
}

void OnboardingNamingStep::refresh()
{
    const OnboardingDraft &draft = m_store.draft();
    {
        // Unblocked, these three would call setDraft from the middle of the refresh. The block
        // also keeps the clamping below out of the draft: with 90 seconds stored the stepper shows
        // 60, and the draft holds 90 until the user changes the stepper.
        const QSignalBlocker a(m_rename), b(m_skip), c(m_seconds);
        m_rename->setChecked(draft.renameFiles);
        m_skip->setChecked(draft.skipShortClips);
        m_seconds->setValue(int(std::clamp<qint64>(draft.shortClipSeconds, 1, 60)));
    }
    // The field is the source while the user types: only an edit made elsewhere (quick add) is written into it.
    if (m_pattern->text() != draft.fileTemplate)
        m_pattern->setText(draft.fileTemplate);
    // Only greyed out: the number of seconds stays in the draft and is back when the rule is
    // switched on again.
    m_seconds->setEnabled(draft.skipShortClips);
    m_renameBlock->setVisible(draft.renameFiles);
    m_keepNames->setVisible(!draft.renameFiles);
    m_pills->setText(draft.fileTemplate);

    // Takes index 1 again and again, because the later items move up: with the title and four
    // rows, four passes leave the title alone. takeAt gives up the item without deleting it or its
    // widget, so both are deleted here, the widget first because it is reached through the item.
    while (m_preview->count() > 1) {
        QLayoutItem *item = m_preview->takeAt(1);
        delete item->widget();
        delete item;
    }
    m_previewRows.clear();
    for (const PlannedFile &file : OnboardingSamples::plan(draft)) {
        // Skipped before the rows are counted, so a sidecar doesn't use up one of the four lines.
        if (file.sidecarOf)
            continue;
        if (m_previewRows.size() == 4)
            break;
        const QString from = QFileInfo(file.clip.url).fileName();
        // Kept apart from the widgets, so previewRows can give the names in full where the painted
        // line cuts them.
        m_previewRows.append({from, file.fileName});
        // addWidget moves the line from the page to the preview box, which owns it from then on.
        m_preview->addWidget(new PreviewLine(from, file.fileName, metrics(), isDark(), this));
    }
    const QString issues = OnboardingTexts::fileIssues(draft);
    m_issues->setText(issues);
    m_issues->setVisible(!issues.isEmpty());
}
