/*
 * Builds and runs the row that tells how an offload ended: a result icon, a title, a count line,
 * the result of formatting the card, and the buttons that follow. The constructor reads the
 * model's summary once to choose the icon, the title and whether there are problems to show. After
 * that refresh() carries changes of the model's state into the colours, texts and buttons. The
 * first showing plays the entrance, in which one glow value drives the repainting of the icon and
 * the check mark.
 */
#include "ui/main/CompletionRow.h"

#include "app/offload/OffloadBarModel.h"
#include "app/offload/OffloadOutcome.h"
#include "ui/main/FailureList.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/main/Popover.h"
#include "ui/main/SymbolIcon.h"
#include "ui/main/SymbolLabel.h"
#include "ui/theme/CompletionBurst.h"
#include "ui/theme/CountUpText.h"
#include "ui/theme/DrawnCheckmark.h"
#include "ui/theme/PopupAccess.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeProminentButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The result icon's place, with the glow of a clean run painted behind the check mark.
class ResultIcon : public QWidget
{
public:
    // Keeps references to the row's theme watcher and glow rather than copies, so each paint reads
    // their current values. Both must live for as long as the icon can still be painted.
    ResultIcon(const ThemeWatcher &theme, const MotionValue &glow, bool clean, QWidget *parent)
        : QWidget(parent), m_theme(theme), m_glow(glow), m_clean(clean)
    {
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    static constexpr int side = 60;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_clean || m_glow.value() <= 0)
            return;
        // A 54-point disc blurred by 14 points, as a radial fade that reaches nothing at the widget's edge.
        const ResolvedTheme &theme = m_theme.theme();
        // A theme without progress colours falls back to its accent, because value() returns the
        // default for an empty list.
        const QColor base = theme.isPlain ? theme.accent() : theme.progressColors().value(0, theme.accent());
        // The glow scales the strength. With a theme that is not plain and a glow of 0.5, the
        // centre gets 0.45 × 0.5 = 0.225.
        const double opacity = (theme.isPlain ? 0.25 : 0.45) * m_glow.value();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        const double radius = side / 2.0;
        QRadialGradient gradient(centre, radius);
        const auto at = [&base](double alpha) {
            QColor c = base;
            c.setAlphaF(std::clamp(alpha, 0.0, 1.0));
            return c;
        };
        // The radius is 30, so the inner stops lie 13.5 and 22.5 points from the centre. At full
        // glow in a theme that is not plain, the alphas run 0.45, 0.36, 0.135 and 0, which leaves
        // no visible edge.
        gradient.setColorAt(0, at(opacity));
        gradient.setColorAt(0.45, at(opacity * 0.8));
        gradient.setColorAt(0.75, at(opacity * 0.3));
        gradient.setColorAt(1, at(0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(centre, radius, radius);
    }

private:
    const ThemeWatcher &m_theme;
    const MotionValue &m_glow;
    bool m_clean;
};

// Auto-default is off because in a dialog such a button would take Return while focused, and in
// this row Return belongs to Done.
QPushButton *rowButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setMinimumHeight(28);
    return button;
}

} // namespace

// The glow is constructed from the theme watcher, so the watcher has to stay declared before it in
// the class. An empty `done` is allowed; pressing Done then does nothing.
CompletionRow::CompletionRow(OffloadBarModel &model, std::function<void()> done, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_onDone(std::move(done))
    , m_theme(this, [this] { refresh(); })
    , m_glow(m_theme, [this] {
        // The icon and check mark are made later, in the constructor's body, and a run that was
        // not clean has no check mark, so both are tested.
        if (m_icon)
            m_icon->update();
        if (m_checkmark)
            m_checkmark->update();
    })
{
    setObjectName(QStringLiteral("completionRow"));
    // This reading settles the icon, the title and the problems button for good, as refresh() does
    // not choose them again. A row therefore stands for one finished run.
    const OffloadSummary finished = summary();
    m_clean = OffloadOutcome::isClean(finished);
    const OffloadOutcome::Ending ending = OffloadOutcome::ending(finished);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    m_icon = new ResultIcon(m_theme, m_glow, m_clean, this);
    m_icon->setObjectName(QStringLiteral("resultIcon"));
    auto *iconLayout = new QVBoxLayout(m_icon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    const ResolvedTheme &theme = m_theme.theme();
    if (m_clean) {
        const QBrush fill = theme.isPlain ? QBrush(theme.accent()) : DrawnCheckmark::gradientFill(theme.progressColors());
        m_checkmark = new DrawnCheckmark(fill, hexColor(theme.onAccent()), 30, m_icon);
        iconLayout->addWidget(m_checkmark, 0, Qt::AlignCenter);
        if (!m_theme.reduceMotion()) {
            // The burst is a child of the row, not of the icon, so it is not clipped to the icon's
            // 60 points. It lets the mouse through because it lies above the other widgets. With
            // reduced motion there is none, and placeBurst() allows for that.
            m_burst = new CompletionBurst(hexColor(theme.burst()), this);
            m_burst->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    } else {
        // The grey lasts only until the refresh() at the end of the constructor sets the colour
        // for the ending.
        m_symbol = new SymbolIcon(OffloadOutcome::symbol(ending), Qt::gray, 30, m_icon);
        iconLayout->addWidget(m_symbol, 0, Qt::AlignCenter);
    }
    m_icon->setAccessibleName(QString());

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    m_title = new QLabel(OffloadOutcome::title(ending), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TextStyles::headline());
    // Hidden until setFormatViews() fills it, so that an empty slot takes no space beside the
    // title.
    m_statusSlot = new QWidget(this);
    m_statusSlot->setLayout(new QHBoxLayout);
    m_statusSlot->layout()->setContentsMargins(0, 0, 0, 0);
    m_statusSlot->hide();
    titleLine->addWidget(m_title);
    titleLine->addWidget(m_statusSlot);
    titleLine->addStretch(1);
    m_count = new CountUpText(
        [this](double x) {
            // Works on its own copy of the summary and replaces only the copied count with the
            // number being shown, so 41.6 reads as 42. The eject error and card removal are read
            // from the model at each call.
            OffloadSummary shown = summary();
            shown.copied = qint64(std::llround(x));
            return OffloadOutcome::subtitle(shown, m_model.state().ejectError, m_model.state().cardRemoved);
        },
        this);
    m_count->setObjectName(QStringLiteral("countLine"));
    m_count->setFont(TextStyles::callout());
    m_count->setValue(double(finished.copied));
    m_formatResult = new SymbolLabel(this);
    m_formatResult->setObjectName(QStringLiteral("formatResult"));
    m_formatResult->setTextFont(TextStyles::callout());
    // Why a format was refused or failed is said whole, over as many lines as it takes.
    m_formatResult->setWrapping(true);
    column->addLayout(titleLine);
    column->addWidget(m_count);
    column->addWidget(m_formatResult);

    // Marked before it has a text: a text given tells a listening screen reader, which makes the button's accessible
    // object there and then, and only a marked one lists the problems while they are open.
    m_problems = rowButton(QString(), QStringLiteral("showProblems"), this);
    PopupAccess::anchor(m_problems, QAccessible::Button);
    m_problems->setText(QStringLiteral("Show Problems"));
    m_problems->setVisible(!finished.failures.isEmpty());
    m_showInFiles = rowButton(QStringLiteral("Show in Files"), QStringLiteral("showInFiles"), this);
    m_formatSlot = new QWidget(this);
    m_formatSlot->setLayout(new QHBoxLayout);
    m_formatSlot->layout()->setContentsMargins(0, 0, 0, 0);
    m_formatSlot->hide();
    // It has no text here because refresh() picks text and icon from the card's state.
    m_eject = rowButton(QString(), QStringLiteral("ejectButton"), this);
    m_done = new ThemeProminentButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_done->setControlSize(ThemeProminentButton::ControlSize::large);

    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addLayout(column, 1);
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (QWidget *w : {static_cast<QWidget *>(m_problems), static_cast<QWidget *>(m_showInFiles), m_formatSlot,
                       static_cast<QWidget *>(m_eject), static_cast<QWidget *>(m_done)})
        row->addWidget(w, 0, Qt::AlignVCenter);

    connect(m_problems, &QPushButton::clicked, this, &CompletionRow::showProblems);
    connect(m_showInFiles, &QPushButton::clicked, &m_model, &OffloadBarModel::showCopies);
    connect(m_eject, &QPushButton::clicked, this, [this] {
        if (m_model.state().hasSelectedCard)
            m_model.eject();
    });
    // Shared by the button and the keys. A shortcut does not go through the button, so the enabled
    // state has to be tested here.
    const auto pressDone = [this] {
        if (m_done->isEnabled() && m_onDone)
            m_onDone();
    };
    connect(m_done, &QPushButton::clicked, this, pressDone);
    // Qt reports the main Return key and the keypad's Enter as different keys, so each needs a
    // shortcut. The window context makes them work wherever the focus is in the window.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, pressDone);
        m_shortcuts.append(shortcut);
    }
    connect(&m_model, &OffloadBarModel::stateChanged, this, &CompletionRow::refresh);
    // Has to come last, since refresh() uses the labels and buttons without testing that they
    // exist.
    refresh();
}

CompletionRow::~CompletionRow()
{
    // The popover is anchored to the problems button, so it is closed before the row's children
    // are destroyed.
    if (m_popover)
        m_popover->close();
}

OffloadSummary CompletionRow::summary() const
{
    // Without a summary the callers get a default one, so none of them has to handle its absence.
    return m_model.state().summary.value_or(OffloadSummary{});
}

QString CompletionRow::title() const
{
    return m_title->text();
}

// Uses the model's own count, not the number m_count is showing, so the tooltip and accessible
// name give the final figure.
QString CompletionRow::countLine() const
{
    const OffloadBarState &state = m_model.state();
    return OffloadOutcome::subtitle(summary(), state.ejectError, state.cardRemoved);
}

// Either view may be null. Adding one to a slot's layout makes it a child of the row. The button
// has to be stored before refresh(), which decides whether its slot is visible.
void CompletionRow::setFormatViews(QWidget *statusLine, QWidget *button)
{
    if (statusLine) {
        m_statusSlot->layout()->addWidget(statusLine);
        m_statusSlot->show();
    }
    if (button) {
        m_formatButton = button;
        m_formatSlot->layout()->addWidget(button);
    }
    refresh();
}

void CompletionRow::refresh()
{
    const OffloadBarState &state = m_model.state();
    const ResolvedTheme &theme = m_theme.theme();
    const bool dark = theme.isDark;
    if (m_symbol) {
        switch (OffloadOutcome::ending(summary())) {
        case OffloadOutcome::Ending::cancelled:
            m_symbol->setColor(SystemColors::secondary(dark));
            break;
        case OffloadOutcome::Ending::problems:
            m_symbol->setColor(hexColor(theme.warningText()));
            break;
        case OffloadOutcome::Ending::complete:
            m_symbol->setColor(hexColor(theme.successText()));
            break;
        }
    }
    m_count->setTextColor(SystemColors::secondary(dark));
    // The line's text can change while its number stays the same, as when an eject fails, so the
    // repaint and the new size are requested here.
    m_count->update();
    m_count->updateGeometry();
    m_count->setAccessibleName(countLine());
    // The line may be cut short beside the buttons; its whole text stays one hover away.
    setPlainToolTip(*m_count, countLine());

    // The state's text is used in two ways: as the card's name inside a sentence after a format,
    // and as the whole message after a failure.
    switch (state.formatState.kind) {
    case FormatState::formatted:
        m_formatResult->set(QStringLiteral("checkmark.circle.fill"),
                            QStringLiteral("“") + state.formatState.text
                                + QStringLiteral("” was formatted and is ready for your camera."),
                            hexColor(theme.successText()));
        m_formatResult->show();
        break;
    case FormatState::failed:
        m_formatResult->set(QStringLiteral("exclamationmark.triangle.fill"), state.formatState.text,
                            hexColor(theme.warningText()));
        m_formatResult->show();
        break;
    case FormatState::idle:
    case FormatState::formatting:
        m_formatResult->hide();
        break;
    }

    const QColor buttonText = palette().color(QPalette::ButtonText);
    m_showInFiles->setIcon(Symbol::icon(QStringLiteral("folder"), buttonText));
    m_showInFiles->setEnabled(state.destinationPath.has_value());
    // The format button leaves the row once the card is removed, and the slot stays hidden if no
    // button was given.
    m_formatSlot->setVisible(m_formatButton && !state.cardRemoved);
    m_eject->setIcon(Symbol::icon(QStringLiteral("eject.fill"), buttonText));
    // Removal is tested first, so a card that is both removed and marked as ejecting reads
    // "Ejected". The wording follows ejectingCard but the enabling follows isEjecting, so the
    // button can be disabled while it still reads "Eject Card".
    m_eject->setText(state.cardRemoved   ? QStringLiteral("Ejected")
                     : state.ejectingCard ? QStringLiteral("Ejecting…")
                                          : QStringLiteral("Eject Card"));
    m_eject->setEnabled(!state.cardRemoved && !state.isEjecting);
}

Popover *CompletionRow::problemsPopover() const
{
    return m_popover;
}

void CompletionRow::showProblems()
{
    // While a popover is open, another click does not create a second one.
    if (m_popover)
        return;
    m_popover = new Popover(new FailureList(summary().failures), m_problems, QStringLiteral("Problems"));
    m_popover->present();
}

void CompletionRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done at every showing, ahead of the test below, which lets the entrance run only once.
    placeBurst();
    if (m_appeared)
        return;
    m_appeared = true;
    if (m_theme.reduceMotion()) {
        // With reduced motion the glow goes straight to its end value and the symbol does not
        // bounce.
        m_glow.set(1);
        return;
    }
    m_glow.animate(1, MotionCurve::easeOut(0.6));
    // The symbol bounces once the row has settled in, on the same clock as the glow.
    if (m_symbol)
        m_symbol->bounce(bounceDelay);
}

void CompletionRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBurst();
}

void CompletionRow::placeBurst()
{
    if (!m_burst)
        return;
    // The icon's geometry is in the row's coordinates, as is the burst's position. An icon at (0,
    // 10) has its centre at (29, 39), and half the extent is taken off each to get the burst's
    // corner. The layout can move the icon, so this is repeated on every resize.
    const QPoint centre = m_icon->geometry().center();
    m_burst->resize(CompletionBurst::extent, CompletionBurst::extent);
    m_burst->move(centre - QPoint(CompletionBurst::extent / 2, CompletionBurst::extent / 2));
    m_burst->raise();
}
