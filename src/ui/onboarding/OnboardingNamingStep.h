#pragma once

#include "ui/onboarding/OnboardingPage.h"

class OnboardingLabel;
class OnboardingStore;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;
class TemplatePills;

// The naming page: keep the camera's names or rename with a pattern built from tokens, what the offload guarantees,
// and the short-clip rule. Every control writes the draft at once.
class OnboardingNamingStep : public OnboardingPage
{
    Q_OBJECT

public:
    OnboardingNamingStep(OnboardingStore &store, const OnboardingMetrics &metrics, bool dark,
                         QWidget *parent = nullptr);

    QCheckBox *renameSwitch() const { return m_rename; }
    QLineEdit *patternField() const { return m_pattern; }
    QList<QAbstractButton *> quickAddButtons() const { return m_quickAdd; }
    QCheckBox *skipCheckbox() const { return m_skip; }
    QSpinBox *secondsStepper() const { return m_seconds; }
    QString issuesText() const;
    // The preview rows: the card's name and the planned name.
    QList<std::pair<QString, QString>> previewRows() const { return m_previewRows; }

private:
    void refresh();

    OnboardingStore &m_store;
    QCheckBox *m_rename = nullptr;
    QWidget *m_renameBlock = nullptr;
    OnboardingLabel *m_keepNames = nullptr;
    QLineEdit *m_pattern = nullptr;
    TemplatePills *m_pills = nullptr;
    QList<QAbstractButton *> m_quickAdd;
    QVBoxLayout *m_preview = nullptr;
    QList<std::pair<QString, QString>> m_previewRows;
    OnboardingLabel *m_issues = nullptr;
    QCheckBox *m_skip = nullptr;
    QSpinBox *m_seconds = nullptr;
};
