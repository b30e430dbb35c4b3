#pragma once

#include "app/onboarding/OnboardingStep.h"
#include "ui/onboarding/OnboardingMetrics.h"

#include <QWidget>

class OnboardingLabel;
class OnboardingStore;
class QAbstractButton;

// The shell's left column: the brand, one row per numbered page (done, current or to come) and a note for the page
// showing. A row of a page already reached jumps back to it.
class OnboardingSidebar : public QWidget
{
    Q_OBJECT

public:
    OnboardingSidebar(OnboardingStore &store, const OnboardingMetrics &metrics, bool dark, QWidget *parent = nullptr);
    QList<QAbstractButton *> rows() const { return m_rows; }
    QString noteText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    OnboardingStore &m_store;
    OnboardingMetrics m_metrics;
    bool m_dark = false;
    QList<QAbstractButton *> m_rows;
    OnboardingLabel *m_note = nullptr;
};
