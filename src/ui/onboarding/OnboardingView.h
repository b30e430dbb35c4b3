#pragma once

#include "app/onboarding/OnboardingStep.h"
#include "ui/onboarding/OnboardingContext.h"
#include "ui/onboarding/OnboardingExit.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class OnboardingPage;
class OnboardingShell;

// The wizard window's root: the welcome page, the shell or the done page for the store's step, laid out on the
// 1280-wide canvas scaled to the window, and the one Return shortcut that asks the page for its default action.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    using Finish = std::function<void(const OnboardingExit &)>;

    OnboardingView(const OnboardingContext &context, QSize windowSize, Finish finish, QWidget *parent = nullptr);

    void setDrives(const QList<OnboardingDrive> &drives);
    OnboardingPage *page() const { return m_page; }
    // What Return does; true when the page had a default action.
    bool activateDefault();

    // The dark palette of the welcome and done pages.
    static QPalette darkPalette();

private:
    enum class Kind { splash, shell, done };
    static Kind kindOf(OnboardingStep step);
    void showStep();
    void skip();

    OnboardingContext m_context;
    Finish m_finish;
    QSize m_windowSize;
    std::optional<QList<OnboardingDrive>> m_drives;
    QPointer<OnboardingPage> m_page;
    std::optional<Kind> m_kind;
};
