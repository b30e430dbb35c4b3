/*
 * Applies the folders page's edits by copying the current state, changing the copy and returning
 * it, so the original stays as it was. Template changes go through FolderTemplateEditor, and each
 * method then sets the selection to fit the new list of levels.
 */
#include "app/onboarding/OnboardingFolderEdits.h"

#include "engine/FolderTemplateEditor.h"

#include <algorithm>

int OnboardingFolderEdits::levelCount() const
{
    return int(FolderTemplateEditor::levels(draft.folderTemplate).size());
}

OnboardingFolderEdits OnboardingFolderEdits::chooseStarter(OnboardingStarter starter) const
{
    OnboardingFolderEdits next = *this;
    const NamingPreset preset = OnboardingStarters::namingPreset(starter);
    next.draft.starter = starter;
    next.draft.folderTemplate = preset.folder;
    next.draft.fileTemplate = preset.file;
    if (!next.draft.nameEdited)
        next.draft.presetName = OnboardingStarters::presetName(starter);
    // The selected index belonged to the replaced template and may not exist in the new one.
    next.selected.reset();
    return next;
}

OnboardingFolderEdits OnboardingFolderEdits::menuAdd(TemplateToken token) const
{
    OnboardingFolderEdits next = *this;
    next.draft.folderTemplate = FolderTemplateEditor::insert(token, draft.folderTemplate);
    // Counted on the edited copy, so the index is that of the last level after the insertion.
    next.selected = next.levelCount() - 1;
    return next;
}

OnboardingFolderEdits OnboardingFolderEdits::panelAdd(TemplateToken token) const
{
    OnboardingFolderEdits next = *this;
    if (selected) {
        // With level 0 selected the token goes in at index 1 and becomes selected, so repeated
        // adds follow one another in order.
        next.draft.folderTemplate = FolderTemplateEditor::insert(token, draft.folderTemplate, *selected + 1);
        next.selected = *selected + 1;
    } else {
        next.draft.folderTemplate = FolderTemplateEditor::insert(token, draft.folderTemplate);
        next.selected = next.levelCount() - 1;
    }
    return next;
}

OnboardingFolderEdits OnboardingFolderEdits::click(int index) const
{
    OnboardingFolderEdits next = *this;
    if (selected == index)
        next.selected.reset();
    else
        next.selected = index;
    return next;
}

OnboardingFolderEdits OnboardingFolderEdits::move(int index, int delta) const
{
    OnboardingFolderEdits next = *this;
    next.draft.folderTemplate = FolderTemplateEditor::move(draft.folderTemplate, index, index + delta);
    const int count = next.levelCount();
    // The selection follows the moved level: with three levels, moving index 2 by 1 stays at 2. An
    // empty list must avoid std::clamp, whose upper bound would lie below the lower one.
    next.selected = count > 0 ? std::clamp(index + delta, 0, count - 1) : 0;
    if (count == 0)
        next.selected.reset();
    return next;
}

OnboardingFolderEdits OnboardingFolderEdits::remove(int index) const
{
    OnboardingFolderEdits next = *this;
    next.draft.folderTemplate = FolderTemplateEditor::remove(draft.folderTemplate, index);
    next.selected.reset();
    return next;
}
