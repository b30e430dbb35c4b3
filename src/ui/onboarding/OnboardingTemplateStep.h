#pragma once

#include "app/onboarding/OnboardingDraft.h"
#include "ui/onboarding/OnboardingPage.h"

class PreviewTreeView;

// The page that explains a preset with one picture: a heap of loose file names, the preset, and the folders the
// current answers would make of the sample card. Shows the draft; changes nothing.
class OnboardingTemplateStep : public OnboardingPage
{
    Q_OBJECT

public:
    OnboardingTemplateStep(const OnboardingDraft &draft, const OnboardingMetrics &metrics, bool dark,
                           QWidget *parent = nullptr);
    void setDraft(const OnboardingDraft &draft);
    const PreviewTreeView *tree() const { return m_tree; }

    // The tree's root: the destination folder's own name, else the name of the user's videos folder.
    static QString rootName(const OnboardingDraft &draft);

private:
    PreviewTreeView *m_tree = nullptr;
};

// The title line of a step card.
QFont cardTitleFont(const OnboardingMetrics &metrics);
