#pragma once

#include "app/onboarding/OnboardingDraft.h"
#include "engine/TemplateToken.h"

#include <optional>

// The folders page's edits: each takes the draft and the selected level and gives both back, so the page and its
// tests share one set of rules.
struct OnboardingFolderEdits
{
    OnboardingDraft draft;
    std::optional<int> selected;

    int levelCount() const;

    // A starter puts both templates of its naming preset back (and its name, unless the user typed one).
    OnboardingFolderEdits chooseStarter(OnboardingStarter starter) const;
    // The "Folder" menu always appends.
    OnboardingFolderEdits menuAdd(TemplateToken token) const;
    // The token panel inserts after the selected level, else appends.
    OnboardingFolderEdits panelAdd(TemplateToken token) const;
    // A click on a level row toggles its selection.
    OnboardingFolderEdits click(int index) const;
    OnboardingFolderEdits move(int index, int delta) const;
    OnboardingFolderEdits remove(int index) const;

    friend bool operator==(const OnboardingFolderEdits &, const OnboardingFolderEdits &) = default;
};
