#pragma once

#include "ui/onboarding/OnboardingPage.h"

class OnboardingLabel;
class OnboardingStore;
class PreviewTreeView;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The review page: the preset's name, one summary row per answer with its "Edit" link, "Switch to this preset
// now", and the folder tree the preset builds from the sample card.
class OnboardingReviewStep : public OnboardingPage
{
    Q_OBJECT

public:
    // `home` abbreviates the destination to "~".
    OnboardingReviewStep(OnboardingStore &store, const QString &home, const OnboardingMetrics &metrics, bool dark,
                         QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QCheckBox *useNowCheckbox() const { return m_useNow; }
    QStringList summaryValues() const;
    QList<QPushButton *> editButtons() const { return m_edits; }
    const PreviewTreeView *tree() const { return m_tree; }

private:
    void refresh();

    OnboardingStore &m_store;
    QString m_home;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_useNow = nullptr;
    QList<OnboardingLabel *> m_values;
    QList<QPushButton *> m_edits;
    PreviewTreeView *m_tree = nullptr;
};
