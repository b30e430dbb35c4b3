#pragma once

#include "app/onboarding/OnboardingStep.h"
#include "ui/onboarding/OnboardingContext.h"
#include "ui/onboarding/OnboardingPage.h"
#include "ui/onboarding/SkipSetupButton.h"

#include <QPointer>

#include <functional>
#include <optional>

class OnboardingLabel;
class OnboardingSidebar;
class ProgressTrack;
class QPushButton;
class QScrollArea;

// The frame of the five numbered pages: sidebar, title bar, progress, the step's header, its page and the footer
// with "Skip setup", "Back" and the primary button. Follows the store; keeps no state of its own.
class OnboardingShell : public OnboardingPage
{
    Q_OBJECT

public:
    OnboardingShell(const OnboardingContext &context, const std::optional<QList<OnboardingDrive>> &drives,
                    std::function<void()> skip, const OnboardingMetrics &metrics, bool dark,
                    QWidget *parent = nullptr);

    // Return: the primary button, when it is enabled.
    bool activateDefault() override;
    void setDrives(const QList<OnboardingDrive> &drives);

    OnboardingPage *page() const { return m_page; }
    QPushButton *primaryButton() const { return m_primary; }
    QPushButton *backButton() const { return m_back; }
    SkipSetupButton *skipButton() const { return m_skip; }
    ProgressTrack *progress() const { return m_progress; }
    OnboardingSidebar *sidebar() const { return m_sidebar; }
    QString headerText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showStep();
    void refreshButtons();
    void primary();
    // A page that fits shows as it is; a taller one scrolls with its scroll bar shown.
    void fitPage();

    OnboardingContext m_context;
    std::optional<QList<OnboardingDrive>> m_drives;
    std::function<void()> m_skipAction;
    OnboardingSidebar *m_sidebar = nullptr;
    ProgressTrack *m_progress = nullptr;
    OnboardingLabel *m_stepLine = nullptr;
    OnboardingLabel *m_title = nullptr;
    OnboardingLabel *m_intro = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<OnboardingPage> m_page;
    std::optional<OnboardingStep> m_pageStep;
    SkipSetupButton *m_skip = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_primary = nullptr;
};
