/*
 * Lays out the frame around the numbered onboarding pages and keeps it in line with the store.
 * Clicks don't touch the page directly: "Back" and the primary button call the store, whose
 * stepChanged leads to showStep(), which rewrites the header and swaps in a new page. An edit to
 * the draft raises draftChanged instead, which only refreshes the buttons, so the page being
 * edited stays in place. On the review step the primary button calls the context's save action
 * rather than moving the store on. The drive list is kept here too, so that a destination page
 * made later starts from the latest one.
 */
#include "ui/onboarding/OnboardingShell.h"

#include "app/onboarding/OnboardingStore.h"
#include "app/onboarding/OnboardingTexts.h"
#include "ui/onboarding/OnboardingDestinationStep.h"
#include "ui/onboarding/OnboardingFoldersStep.h"
#include "ui/onboarding/OnboardingLabel.h"
#include "ui/onboarding/OnboardingNamingStep.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/OnboardingReviewStep.h"
#include "ui/onboarding/OnboardingSidebar.h"
#include "ui/onboarding/OnboardingTemplateStep.h"
#include "ui/onboarding/ProgressTrack.h"
#include "ui/onboarding/SkipSetupButton.h"
#include "ui/theme/FocusRing.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace {

using P = OnboardingPalette;

QColor mainBackground(bool dark)
{
    return dark ? QColor(26, 26, 28) : QColor(236, 236, 236);
}

// The accent-filled primary button, which shows the keyboard's place with a ring in its words' colour inside its fill
// (the style sheet's own focus mark hardly shows on the accent).
class PrimaryButton : public QPushButton
{
public:
    PrimaryButton(qreal cornerRadius, QWidget *parent) : QPushButton(parent), m_cornerRadius(cornerRadius) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPushButton::paintEvent(event);
        // Qt sets WA_KeyboardFocusChange on the window once focus has been moved by keyboard, so a
        // button focused by a mouse click alone shows no ring.
        if (!isEnabled() || !hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
            return;
        QPainter painter(this);
        FocusRing::paintOnFill(painter, QRectF(rect()), m_cornerRadius, Qt::white);
    }

private:
    // Has to match the border radius in the style sheet given to the button, or the ring would not
    // follow the fill's corners; both are built from ipx(7).
    qreal m_cornerRadius;
};

} // namespace

// The context's store is held by reference and must outlive the shell. Every widget is made before
// the closing showStep() call, because that call and refreshButtons() use the labels, scroll area
// and buttons without null checks.
OnboardingShell::OnboardingShell(const OnboardingContext &context, const std::optional<QList<OnboardingDrive>> &drives,
                                 std::function<void()> skip, const OnboardingMetrics &metrics, bool dark,
                                 QWidget *parent)
    : OnboardingPage(metrics, dark, parent), m_context(context), m_drives(drives), m_skipAction(std::move(skip))
{
    setObjectName(QStringLiteral("shell"));
    const OnboardingMetrics &m = metrics;
    const P palette{dark};
    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    m_sidebar = new OnboardingSidebar(context.store, m, dark, this);
    frame->addWidget(m_sidebar);

    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    auto *titleBar = new OnboardingLabel(QStringLiteral("Set up your first preset"), m.font(13, QFont::DemiBold),
                                         palette.secondaryText(), this);
    titleBar->setAlignment(Qt::AlignCenter);
    // paintEvent() draws the line under the title bar from the same 52, so the two values must
    // change together.
    titleBar->setFixedHeight(m.ipx(52));
    column->addWidget(titleBar);
    m_progress = new ProgressTrack(m, dark, this);
    column->addWidget(m_progress);
    auto *header = new QVBoxLayout;
    header->setContentsMargins(m.ipx(44), m.ipx(28), m.ipx(44), 0);
    header->setSpacing(m.ipx(6));
    m_stepLine = new OnboardingLabel(QString(), m.font(12, QFont::DemiBold), palette.secondaryText(), this);
    QFont titleFont = m.font(26, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, m.px(-0.3));
    m_title = new OnboardingLabel(QString(), titleFont, palette.primaryText(), this);
    m_title->setObjectName(QStringLiteral("stepTitle"));
    m_intro = new OnboardingLabel(QString(), m.font(14), palette.secondaryText(), this);
    m_intro->setWordWrap(true);
    m_intro->setMaximumWidth(m.ipx(760));
    header->addWidget(m_stepLine);
    header->addWidget(m_title);
    header->addWidget(m_intro);
    column->addLayout(header);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the page's controls, never to the scroll area around them, which shows no mark of it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The page's holder takes the viewport's width, so texts wrap to the window; fitPage() relies
    // on this when it asks for a height at that width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->addWidget(m_scroll, 1);

    auto *footerWidget = new QWidget(this);
    // The same 60 places the footer's line in paintEvent().
    footerWidget->setFixedHeight(m.ipx(60));
    auto *footer = new QHBoxLayout(footerWidget);
    footer->setSpacing(m.ipx(10));
    m_skip = new SkipSetupButton(m, dark, footerWidget);
    m_skip->setObjectName(QStringLiteral("skipSetup"));
    // Its words, not the room around them for the keyboard's ring, line up with the header.
    footer->setContentsMargins(m.ipx(44) - m_skip->textInset(), 0, m.ipx(24), 0);
    // The skip action may be an empty std::function, and calling one throws, so the click then
    // does nothing.
    connect(m_skip, &QPushButton::clicked, this, [this] {
        if (m_skipAction)
            m_skipAction();
    });
    footer->addWidget(m_skip);
    footer->addStretch(1);
    m_back = new QPushButton(QStringLiteral("←  Back"), footerWidget);
    m_back->setObjectName(QStringLiteral("back"));
    // In a QDialog an auto-default button can take Return for itself. Return is meant to reach the
    // primary button through activateDefault(), so this is off for both buttons.
    m_back->setAutoDefault(false);
    m_back->setFont(m.font(13));
    m_back->setMinimumHeight(m.ipx(32));
    // The button owns the effect. refreshButtons() casts it back with static_cast, so it must stay
    // a QGraphicsOpacityEffect.
    m_back->setGraphicsEffect(new QGraphicsOpacityEffect(m_back));
    connect(m_back, &QPushButton::clicked, this, [this] { m_context.store.goBack(); });
    footer->addWidget(m_back);
    m_primary = new PrimaryButton(m.ipx(7), footerWidget);
    m_primary->setObjectName(QStringLiteral("primary"));
    m_primary->setAutoDefault(false);
    m_primary->setFont(m.font(13, QFont::DemiBold));
    m_primary->setMinimumHeight(m.ipx(32));
    // The disabled colours are written as HexArgb because they are translucent; the plain name()
    // form would drop their alpha.
    m_primary->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: "
                                            "%2px; padding: 0 %3px; outline: none; } QPushButton:disabled { background: %4; color: "
                                            "%5; }")
                                 .arg(P::accent().name())
                                 .arg(m.ipx(7))
                                 .arg(m.ipx(14))
                                 .arg((dark ? P::white(0.10) : P::black(0.10)).name(QColor::HexArgb))
                                 .arg(palette.faint().name(QColor::HexArgb)));
    connect(m_primary, &QPushButton::clicked, this, &OnboardingShell::primary);
    footer->addWidget(m_primary);
    column->addWidget(footerWidget);
    frame->addLayout(column, 1);

    connect(&context.store, &OnboardingStore::stepChanged, this, &OnboardingShell::showStep);
    connect(&context.store, &OnboardingStore::draftChanged, this, &OnboardingShell::refreshButtons);
    // The store may have reached its step long before these connections existed, so the first page
    // is shown by a direct call and not by a signal.
    showStep();
}

QString OnboardingShell::headerText() const
{
    return m_stepLine->text() + u'\n' + m_title->text() + u'\n' + m_intro->text();
}

// The list is stored even when another page is open, since showStep() hands it to the next
// destination page. An open destination page gets it at once; with no page the cast gives null and
// nothing more happens.
void OnboardingShell::setDrives(const QList<OnboardingDrive> &drives)
{
    m_drives = drives;
    if (auto *destination = qobject_cast<OnboardingDestinationStep *>(m_page.data()))
        destination->setDrives(drives);
}

// The result tells the caller whether the key was used: false means the button was disabled and
// nothing was done.
bool OnboardingShell::activateDefault()
{
    if (!m_primary->isEnabled())
        return false;
    primary();
    return true;
}

void OnboardingShell::primary()
{
    OnboardingStore &store = m_context.store;
    // Asks the draft itself and not the button's enabled state, so a step that cannot be left
    // stays put whichever way this is reached.
    if (!store.draft().canLeave(store.step()))
        return;
    if (store.step() == OnboardingStep::review)
        m_context.save();
    else
        store.goForward();
}

// The header is rewritten on each call, but the page is replaced only when the step differs from
// m_pageStep. That starts empty and so is unequal to any step, which makes the first call build a
// page.
void OnboardingShell::showStep()
{
    OnboardingStore &store = m_context.store;
    const OnboardingStep step = store.step();
    const OnboardingMetrics &m = metrics();
    m_stepLine->setText(QStringLiteral("Step %1 of 5").arg(OnboardingSteps::number(step)));
    m_title->setText(OnboardingTexts::title(step));
    m_intro->setText(OnboardingTexts::intro(step));
    m_progress->setFraction(OnboardingTexts::progressFraction(step));

    // A page is made anew each time its step is entered (the folders page starts with no level selected); the old
    // one goes after the event that changed the step, which may have come from it.
    if (m_pageStep != step) {
        if (m_page) {
            m_page->hide();
            m_page->deleteLater();
        }
        OnboardingPage *page = nullptr;
        switch (step) {
        // This page receives the draft and not the store, so it cannot follow changes by itself;
        // the connection below passes them on.
        case OnboardingStep::template_: page = new OnboardingTemplateStep(store.draft(), m, isDark()); break;
        case OnboardingStep::destination:
            page = new OnboardingDestinationStep(store, m_drives, m_context.destinations, m_context.chooser, m,
                                                 isDark());
            break;
        case OnboardingStep::folders: page = new OnboardingFoldersStep(store, m, isDark()); break;
        case OnboardingStep::naming: page = new OnboardingNamingStep(store, m, isDark()); break;
        case OnboardingStep::review: page = new OnboardingReviewStep(store, m_context.home, m, isDark()); break;
        // These steps have no page in this frame: the holder stays empty and m_page becomes null.
        case OnboardingStep::splash:
        case OnboardingStep::done: break;
        }
        m_pageStep = step;
        auto *holder = new QWidget;
        holder->setAutoFillBackground(false);
        auto *inset = new QVBoxLayout(holder);
        // The side margins equal the header's 44, so the page lines up with its title.
        inset->setContentsMargins(m.ipx(44), m.ipx(22), m.ipx(44), m.ipx(22));
        if (page) {
            inset->addWidget(page);
            // With the page as the connection's context object, the connection ends when the page
            // is destroyed, and the lambda can't run on a dead page.
            if (auto *templatePage = qobject_cast<OnboardingTemplateStep *>(page))
                connect(&store, &OnboardingStore::draftChanged, templatePage,
                        [templatePage, &store] { templatePage->setDraft(store.draft()); });
        }
        m_page = page;
        // setWidget() deletes the widget it replaces at once. Taking the old holder out first
        // keeps it, and a button in it that may still be handling its click, alive until
        // deleteLater() takes effect.
        QWidget *old = m_scroll->takeWidget();
        if (old) {
            old->hide();
            old->deleteLater();
        }
        m_scroll->setWidget(holder);
        // Measuring waits until the current event is done, so that the new page's layout can
        // settle first. The timer is dropped if the shell is destroyed before it fires.
        QTimer::singleShot(0, this, &OnboardingShell::fitPage);
    }
    refreshButtons();
}

void OnboardingShell::fitPage()
{
    QWidget *holder = m_scroll->widget();
    if (!holder)
        return;
    // Wrapped text grows taller as the width shrinks, so the height is asked for at the viewport's
    // present width. If 700 is needed in an area 640 high, the bar is shown; at 640 or less it is
    // hidden.
    const int needed = holder->hasHeightForWidth() ? holder->heightForWidth(m_scroll->viewport()->width())
                                                   : holder->minimumSizeHint().height();
    m_scroll->setVerticalScrollBarPolicy(needed > m_scroll->height() ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
}

void OnboardingShell::resizeEvent(QResizeEvent *event)
{
    OnboardingPage::resizeEvent(event);
    // A new width can change how the texts wrap, and a new height changes the room for them, so
    // both call for a new measurement.
    fitPage();
}

// Runs on step and draft changes alike, since whether the step can be left depends on both.
void OnboardingShell::refreshButtons()
{
    const OnboardingStore &store = m_context.store;
    const OnboardingStep step = store.step();
    m_skip->setStep(step);
    const bool first = step == OnboardingStep::template_;
    m_back->setEnabled(!first);
    static_cast<QGraphicsOpacityEffect *>(m_back->graphicsEffect())->setOpacity(first ? 0.4 : 1.0);
    // A button reads "&" as the mark of its mnemonic: "Naming & safety" is written with it doubled.
    const QString label = step == OnboardingStep::review ? QStringLiteral("✓  Save preset")
                                                         : OnboardingTexts::primaryLabel(step) + QStringLiteral("  →");
    // replace() works in place, so it is given a copy of the const label.
    m_primary->setText(QString(label).replace(u'&', QStringLiteral("&&")));
    m_primary->setEnabled(store.draft().canLeave(step));
}

// The dividers are translucent and must come after the background fill. They start at the
// sidebar's right edge, as the sidebar paints its own strip. With ipx(52) at 52, the upper line
// fills row 51, the title bar's last; in a shell 900 high with ipx(60) at 60, the lower one fills
// row 840, the footer's first.
void OnboardingShell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const OnboardingMetrics &m = metrics();
    painter.fillRect(rect(), mainBackground(isDark()));
    const int left = m_sidebar->width();
    const int title = m.ipx(52);
    painter.fillRect(QRect(left, title - 1, width() - left, 1), isDark() ? P::black(0.45) : P::black(0.1));
    const int footerTop = height() - m.ipx(60);
    painter.fillRect(QRect(left, footerTop, width() - left, 1), isDark() ? P::white(0.08) : P::black(0.08));
}
