/*
 * Shows a running offload as a stage, the current file and rolling figures, with a way to cancel.
 * Model signals, a one second timer and theme changes all lead to refresh, which derives new
 * ProgressFigures and updates what differs. Percent, file count and bytes go through showFigures,
 * which rolls them and then holds further changes back for a rest, while the stage, file name and
 * time left change at once. m_figures holds the newest figures and m_shownFigures those last given
 * to the rolling labels, so the two can differ during a rest. reserveRoom keeps the boxes wide
 * enough that the row stays steady.
 */
#include "ui/main/ProgressRow.h"

#include "app/offload/OffloadBarModel.h"
#include "ui/main/ElidedLabel.h"
#include "ui/main/SymbolIcon.h"
#include "ui/theme/RollingLabel.h"
#include "ui/theme/TextRoll.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace {

// Plain text keeps any markup characters in a text literal. The fixed horizontal policy holds the
// label at its size hint, leaving spare width to the file name.
QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

// Sets `changed` but never clears it, so one flag can gather the result of several calls.
void setTextIfChanged(QLabel *label, const QString &text, bool &changed)
{
    if (label->text() == text)
        return;
    label->setText(text);
    changed = true;
}

void setColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

ProgressRow::ProgressRow(OffloadBarModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_theme(this, [this] { restyle(); }), m_clock(&QDateTime::currentDateTime),
      m_beat(m_theme, {}, 1.0)
{
    setObjectName(QStringLiteral("progressRow"));
    setFixedHeight(rowHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(14);

    auto *stage = new QWidget(this);
    auto *stageRow = new QHBoxLayout(stage);
    stageRow->setContentsMargins(0, 0, 0, 0);
    stageRow->setSpacing(5);
    m_stageIcon = new SymbolIcon(QStringLiteral("arrow.down.circle.fill"), Qt::black, 15, stage);
    m_stage = plainLabel(stage);
    m_stage->setObjectName(QStringLiteral("stage"));
    m_stage->setFont(TextStyles::sized(13, QFont::DemiBold));
    stageRow->addWidget(m_stageIcon);
    stageRow->addWidget(m_stage);
    stage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    m_file = new ElidedLabel(this);
    m_file->setObjectName(QStringLiteral("currentFile"));
    QFont mono = TextStyles::sized(12.5, QFont::Normal);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    m_file->setFont(mono);

    m_figuresGroup = new QWidget(this);
    m_figuresGroup->setObjectName(QStringLiteral("figures"));
    m_figuresGroup->setAccessibleName(QStringLiteral("Offload progress"));
    m_figuresGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *figures = new QHBoxLayout(m_figuresGroup);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(0);
    const QFont figureFont = TextStyles::sized(12, QFont::Normal);
    m_percent = new RollingLabel(m_figuresGroup);
    m_percent->setFont(TextStyles::sized(12, QFont::DemiBold));
    m_fileCount = new RollingLabel(m_figuresGroup);
    m_bytes = new RollingLabel(m_figuresGroup);
    // These boxes can be wider than their text, so right alignment keeps each figure against the
    // separator that follows; the time left is aligned left against the one before it.
    for (QLabel *figure : {m_percent, m_fileCount, m_bytes}) {
        figure->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_timeLeft = plainLabel(m_figuresGroup);
    m_timeLeft->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QList<QLabel *> parts{m_percent, m_fileCount, m_bytes, m_timeLeft};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            QLabel *separator = plainLabel(m_figuresGroup);
            separator->setText(QStringLiteral("·"));
            separator->setFont(figureFont);
            separator->setContentsMargins(5, 0, 5, 0);
            separator->setAccessibleName(QString());
            m_separators.append(separator);
            figures->addWidget(separator);
        }
        // The percent keeps the heavier font it was given above.
        if (parts[i] != m_percent)
            parts[i]->setFont(figureFont);
        figures->addWidget(parts[i]);
    }

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);

    row->addWidget(stage);
    // The stretch factor gives the file name all the width the other parts leave.
    row->addWidget(m_file, 1);
    row->addWidget(m_figuresGroup);
    row->addWidget(m_cancel);

    connect(m_cancel, &QPushButton::clicked, &m_model, &OffloadBarModel::cancel);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Window context lets Escape cancel even when the focus is outside this row.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, &m_model, &OffloadBarModel::cancel);

    connect(&m_model, &OffloadBarModel::progressChanged, this, &ProgressRow::refresh);
    connect(&m_model, &OffloadBarModel::stateChanged, this, &ProgressRow::refresh);
    // The time left depends on the clock as well as on progress, so it is worked out again each
    // second even when the model sends nothing.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &ProgressRow::refresh);
    m_tick.start();
    // Comes last because restyle colours every label and then calls refresh, so all the widgets
    // must exist by now.
    restyle();
}

// The clock must hold a callable, since refresh calls it whenever there are figures to show.
// Refreshing at once replaces a time left worked out with the previous clock.
void ProgressRow::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    refresh();
}

QString ProgressRow::stageText() const
{
    return m_stage->text();
}

QString ProgressRow::figuresText() const
{
    // isHidden tells whether the group itself was hidden, so the text can be read even while the
    // window is not on screen.
    if (m_figuresGroup->isHidden())
        return {};
    return m_percent->text() + QStringLiteral(" · ") + m_fileCount->text() + QStringLiteral(" · ") + m_bytes->text()
           + QStringLiteral(" · ") + m_timeLeft->text();
}

void ProgressRow::restyle()
{
    const bool dark = m_theme.theme().isDark;
    const QColor accent = m_theme.theme().accent();
    m_stageIcon->setColor(accent);
    setColor(m_stage, accent);
    setColor(m_percent, SystemColors::label(dark));
    for (QLabel *label : std::initializer_list<QLabel *>{m_fileCount, m_bytes, m_timeLeft})
        setColor(label, SystemColors::secondary(dark));
    for (QLabel *separator : std::as_const(m_separators))
        setColor(separator, SystemColors::tertiary(dark));
    m_file->setTextColor(SystemColors::label(dark));
    // Makes refresh pass its check for equal figures and treat the next ones as first figures: set
    // without rolling, in boxes measured afresh.
    m_shown = false;
    refresh();
}

void ProgressRow::refresh()
{
    // The row comes as the run starts, a moment before the run's first figures: until they are there it shows none,
    // rather than the empty progress's "1 of 0" and "Zero KB of Zero KB".
    if (m_model.progress().filesTotal <= 0) {
        // Gives the row a stage before any figures arrive; a stage that is already there stays.
        if (m_stage->text().isEmpty())
            m_stage->setText(ProgressFigures().stage());
        // Runs once on the way to the empty state, so later ticks neither touch the widgets nor
        // count another redraw. Clearing m_shown makes the next run begin without a roll.
        if (!m_figuresGroup->isHidden() || m_shown) {
            m_figuresGroup->hide();
            m_file->setText(QString());
            m_shown = false;
            ++m_redraws;
        }
        return;
    }
    const ProgressFigures figures = ProgressFigures::of(m_model.progress(), m_model.state().startedAt, m_clock());
    // Many ticks and signals bring equal figures and end here, without any layout work.
    if (m_shown && figures == m_figures)
        return;
    const bool verifyingChanged = !m_shown || figures.verifying != m_figures.verifying;
    // The figures' digits roll once the row shows figures; the first ones are simply there.
    const bool rolls = m_shown;
    if (!m_shown) {
        // A new run: its figures find their places afresh.
        for (QLabel *label : std::initializer_list<QLabel *>{m_percent, m_fileCount, m_bytes, m_timeLeft})
            label->setMinimumWidth(0);
        m_beat.set(1.0);
    }
    // Stored before showFigures and reserveRoom, which both read m_figures; the comparison of
    // stages above needed the previous value.
    m_figures = figures;
    m_shown = true;
    m_figuresGroup->show();
    bool changed = false;
    if (verifyingChanged) {
        // Touched just when the stage switches or on first showing, so an ordinary progress update
        // leaves the icon and its pulse alone.
        m_stageIcon->setSymbol(figures.verifying ? QStringLiteral("checkmark.shield.fill")
                                                 : QStringLiteral("arrow.down.circle.fill"));
        m_stageIcon->setPulsing(figures.verifying);
    }
    setTextIfChanged(m_stage, figures.stage(), changed);
    if (m_file->text() != figures.currentFile) {
        m_file->setText(figures.currentFile);
        changed = true;
    }
    // During a rest the newest figures wait for its end.
    if (!m_beat.isAnimating() && showFigures(rolls))
        changed = true;
    // Not held back by a rest: the time left is a plain label and has no roll to disturb.
    setTextIfChanged(m_timeLeft, figures.timeLeft, changed);
    // Needed even when the digits are resting, because the totals come from m_figures and may be
    // newer than the labels. It comes before the layout pass so that new minimum widths count in
    // it.
    reserveRoom();
    if (changed) {
        ++m_redraws;
        // Describes the newest figures, which may be ahead of the digits while those rest.
        m_figuresGroup->setAccessibleDescription(figures.accessibleValue());
        // A figure that widens reaches the row through two layouts, a frame apart when left to the event loop, and
        // would be drawn cut in between: both are laid out now.
        m_figuresGroup->layout()->invalidate();
        m_figuresGroup->updateGeometry();
        layout()->activate();
        m_figuresGroup->layout()->activate();
    }
}

// Brings the three rolling labels up to m_figures and returns whether any text changed. With
// `rolls` a change also starts the beat, during which refresh leaves these labels alone; without
// it the texts are set directly and no rest follows.
bool ProgressRow::showFigures(bool rolls)
{
    const ProgressFigures &figures = m_figures;
    // The direction is judged against what the labels last got, not against the previous update.
    // If 40% is drawn and 42% then 41% arrive during a rest, the label goes straight from 40% to
    // 41% and rolls upward.
    const ProgressFigures before = m_shownFigures;
    bool changed = false;
    // The percent and the file count roll the way their values go, the bytes always upward.
    const auto figure = [&changed, rolls](RollingLabel *label, const QString &text, bool upward) {
        if (label->text() == text)
            return;
        if (rolls)
            label->roll(text, upward);
        else
            label->setText(text);
        changed = true;
    };
    // Equal values count as upward, so a text that changes while its number stays the same rolls
    // up.
    figure(m_percent, figures.percentText(), figures.percent >= before.percent);
    figure(m_fileCount, figures.fileCount(), figures.fileNumber >= before.fileNumber);
    figure(m_bytes, figures.bytes, true);
    m_shownFigures = figures;
    if (changed && rolls) {
        m_beat.set(0.0);
        // The beat lasts for the roll plus figureRest, then shows whatever m_figures holds by
        // then. If that changes a label, the nested showFigures starts another beat, so the chain
        // goes on until a rest ends with nothing new.
        m_beat.animate(1.0, MotionCurve::linear(TextRoll::curve().totalTime() + figureRest), [this] {
            // The run's figures may have gone during the rest; the labels are then left as they
            // are.
            if (!m_shown || m_model.progress().filesTotal <= 0)
                return;
            if (showFigures(true)) {
                // This runs outside refresh, so it has to count the redraw, reserve the room and
                // settle both layouts itself.
                ++m_redraws;
                reserveRoom();
                m_figuresGroup->layout()->invalidate();
                m_figuresGroup->updateGeometry();
                layout()->activate();
                m_figuresGroup->layout()->activate();
            }
        });
    }
    return changed;
}

void ProgressRow::reserveRoom()
{
    // Each box widens to the widest text it is known to take in this run, and never narrows while the run lasts.
    const auto reserve = [](QLabel *label, const QStringList &texts) {
        const QFontMetrics metrics(label->font());
        // Starting from the present minimum means a width can grow but not shrink; refresh puts it
        // back to 0 when figures first appear.
        int width = label->minimumWidth();
        for (const QString &text : texts)
            width = std::max(width, metrics.horizontalAdvance(text) + label->contentsMargins().left()
                                        + label->contentsMargins().right());
        // Setting a minimum width triggers layout work, so an unchanged one is skipped.
        if (width != label->minimumWidth())
            label->setMinimumWidth(width);
    };
    const qint64 total = m_figures.filesTotal;
    reserve(m_percent, {QStringLiteral("100%"), m_percent->text()});
    // The count is at its widest about when it reaches the total: with 120 files, room for "120 of
    // 120" is there while "9 of 120" is shown.
    reserve(m_fileCount, {QString::number(total) + QStringLiteral(" of ") + QString::number(total),
                          m_fileCount->text()});
    // The bytes done may reach the widest figure of any unit up to the total's before they reach the total.
    const QString totalText = m_figures.bytes.section(QStringLiteral(" of "), 1);
    // For a total of "64 GB" the candidates are "888 bytes of 64 GB", then KB, MB and "888.88 GB
    // of 64 GB", where the loop stops because the units match. The units must therefore stay in
    // rising order. A total with none of these units takes all five.
    QStringList bytes{m_bytes->text()};
    for (const QString &done : {QStringLiteral("888 bytes"), QStringLiteral("888 KB"), QStringLiteral("888.8 MB"),
                                QStringLiteral("888.88 GB"), QStringLiteral("888.88 TB")}) {
        bytes.append(done + QStringLiteral(" of ") + totalText);
        if (totalText.endsWith(done.section(u' ', 1)))
            break;
    }
    reserve(m_bytes, bytes);
    // The label's own text is measured too, so a longer estimate than these samples still fits.
    reserve(m_timeLeft, {QStringLiteral("Estimating time…"), QStringLiteral("Less than a minute left"),
                         QStringLiteral("About 88 min left"), m_timeLeft->text()});
}
