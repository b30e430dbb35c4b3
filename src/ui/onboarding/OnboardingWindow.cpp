#include "ui/onboarding/OnboardingWindow.h"

#include "app/onboarding/OnboardingStore.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/theme/CloseKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

OnboardingWindow::OnboardingWindow(std::unique_ptr<OnboardingStore> store, OnboardingContext context, QSize size,
                                   Routes routes, QWidget *parent)
    : QWidget(parent, Qt::Window), m_store(std::move(store)), m_routes(std::move(routes))
{
    setObjectName(QLatin1String(objectNameText));
    setWindowTitle(title());
    setAttribute(Qt::WA_DeleteOnClose, false); // released by deleteLater after the close has run
    // Closing the wizard always brings up the main window; it must never count as the last window closing, which
    // would quit Orvel before the main window is shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(size);
    // Closing early keeps the step and the answers for the next launch, so the close command may leave the wizard;
    // Escape does not, as one stray press would end the setup.
    CloseKeys::install(this, CloseKeys::Escape::passes);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<OnboardingWindow> self(this);
    m_view = new OnboardingView(context, size, [self](const OnboardingExit &exit) {
        if (self)
            self->finish(exit);
    });
    layout->addWidget(m_view);
    connect(m_store.get(), &OnboardingStore::stepChanged, this, &OnboardingWindow::followStep);
    followStep();
}

OnboardingWindow::~OnboardingWindow() = default;

void OnboardingWindow::followStep()
{
    setPalette(OnboardingSteps::forcesDarkAppearance(m_store->step()) ? OnboardingView::darkPalette()
                                                                        : QApplication::palette());
}

void OnboardingWindow::open()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    // A main window that comes up within the first second after the wizard opens is hidden again.
    for (int delay : {0, 300, 1000}) {
        QTimer::singleShot(delay, this, [this] {
            if (!m_finished && m_routes.hideMain)
                m_routes.hideMain();
        });
    }
}

void OnboardingWindow::finish(const OnboardingExit &exit)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_store->step() == OnboardingStep::done || exit.kind == OnboardingExit::Kind::skipped)
        m_store->markFinished();
    close();
    switch (exit.kind) {
    case OnboardingExit::Kind::offload:
        if (m_routes.select && exit.card)
            m_routes.select(*exit.card);
        if (m_routes.showMain)
            m_routes.showMain(true);
        break;
    case OnboardingExit::Kind::skipped:
    case OnboardingExit::Kind::openOrvel:
        if (m_routes.showMain)
            m_routes.showMain(true);
        break;
    case OnboardingExit::Kind::openSettings:
        if (m_routes.showMain)
            m_routes.showMain(true);
        if (m_routes.showSettings)
            m_routes.showSettings();
        break;
    }
    deleteLater();
}

void OnboardingWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_finished)
        return;
    m_finished = true;
    // Closed early: the page and the answers stay stored, and the next launch resumes there. On the done page the
    // preset is saved, so the wizard is over.
    if (m_store->step() == OnboardingStep::done)
        m_store->markFinished();
    if (m_routes.showMain)
        m_routes.showMain(true);
    deleteLater();
}
