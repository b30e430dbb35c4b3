/*
 * Hosts one page at a time and swaps it when the store's step calls for another kind. Control runs
 * in a loop: a page's callback changes the step, the store signals it, and showStep builds the
 * next page from the kept context, drives and window size. The Return shortcuts belong to the view
 * and outlast the pages.
 */
#include "ui/onboarding/OnboardingView.h"

#include "app/onboarding/OnboardingStore.h"
#include "ui/onboarding/OnboardingDone.h"
#include "ui/onboarding/OnboardingShell.h"
#include "ui/onboarding/OnboardingSplash.h"

#include <QApplication>
#include <QShortcut>
#include <QVBoxLayout>

OnboardingView::OnboardingView(const OnboardingContext &context, QSize windowSize, Finish finish, QWidget *parent)
    : QWidget(parent), m_context(context), m_finish(std::move(finish)), m_windowSize(windowSize)
{
    setObjectName(QStringLiteral("onboardingView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // One mechanism for Return everywhere in the wizard; a held key starts or saves once.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setAutoRepeat(false);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &OnboardingView::activateDefault);
    }
    connect(&m_context.store, &OnboardingStore::stepChanged, this, &OnboardingView::showStep);
    showStep();
}

void OnboardingView::setDrives(const QList<OnboardingDrive> &drives)
{
    // Kept even when no shell is showing, so one built later starts with the latest list. Until
    // the first call the optional is empty, which differs from an empty list.
    m_drives = drives;
    if (auto *shell = qobject_cast<OnboardingShell *>(m_page.data()))
        shell->setDrives(drives);
}

bool OnboardingView::activateDefault()
{
    return m_page && m_page->activateDefault();
}

QPalette OnboardingView::darkPalette()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x20));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2E));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
    palette.setColor(QPalette::ButtonText, Qt::white);
    return palette;
}

// All steps between the welcome and done pages share one kind, so moving among them keeps the same
// shell.
OnboardingView::Kind OnboardingView::kindOf(OnboardingStep step)
{
    if (step == OnboardingStep::splash)
        return Kind::splash;
    if (step == OnboardingStep::done)
        return Kind::done;
    return Kind::shell;
}

void OnboardingView::skip()
{
    m_context.store.markFinished();
    if (m_finish)
        m_finish(OnboardingExit::skipped());
}

void OnboardingView::showStep()
{
    const Kind kind = kindOf(m_context.store.step());
    // On the first call m_kind is empty and equals no kind, so a page is always built then.
    if (m_kind == kind)
        return;
    m_kind = kind;
    if (m_page) {
        // Hiding takes the old page out of the layout at once. Deletion waits for the event loop,
        // because the step change may come from a button on that very page.
        m_page->hide();
        m_page->deleteLater();
    }
    const OnboardingMetrics metrics = OnboardingMetrics::forWindow(QSizeF(m_windowSize));
    // The shell follows the desktop's appearance; the welcome and done pages are always dark.
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    OnboardingPage *page = nullptr;
    switch (kind) {
    case Kind::splash:
        page = new OnboardingSplash([this] { m_context.store.setStep(OnboardingStep::template_); },
                                    [this] { skip(); }, m_context.version, metrics, this);
        page->setPalette(darkPalette());
        break;
    case Kind::shell: page = new OnboardingShell(m_context, m_drives, [this] { skip(); }, metrics, dark, this); break;
    case Kind::done:
        page = new OnboardingDone(m_context.store, m_context.settings, m_context.watcher, m_finish, metrics, this);
        page->setPalette(darkPalette());
        break;
    }
    m_page = page;
    layout()->addWidget(page);
}
