#pragma once

#include "ui/onboarding/OnboardingContext.h"
#include "ui/onboarding/OnboardingExit.h"

#include <QWidget>

#include <functional>
#include <memory>

class OnboardingView;

// The wizard's own window, "onboarding": sized to the screen, not resizable, dark on the welcome and done pages. It
// keeps the main window hidden while it opens, and turns every way out into one action of the application, once.
// It deletes itself (later) when it closes.
class OnboardingWindow : public QWidget
{
    Q_OBJECT

public:
    // What leaving the wizard does to the rest of the application.
    struct Routes
    {
        std::function<void(bool activate)> showMain;
        std::function<void()> showSettings;
        std::function<void(const CardVolume &)> select;
        // Orders a visible main window out (hides it without closing it); nothing when none is visible.
        std::function<void()> hideMain;
    };

    // `context` names `store`.
    OnboardingWindow(std::unique_ptr<OnboardingStore> store, OnboardingContext context, QSize size, Routes routes,
                     QWidget *parent = nullptr);
    ~OnboardingWindow() override;

    // Shows the window centred and hides the main window now, and again after 0.3 and 1 second.
    void open();
    void finish(const OnboardingExit &exit);
    bool isFinished() const { return m_finished; }

    OnboardingStore &store() const { return *m_store; }
    OnboardingView *view() const { return m_view; }

    static constexpr char objectNameText[] = "onboarding";
    static QString title() { return QStringLiteral("Welcome to Orvel"); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void followStep();

    std::unique_ptr<OnboardingStore> m_store;
    Routes m_routes;
    OnboardingView *m_view = nullptr;
    bool m_finished = false;
};
