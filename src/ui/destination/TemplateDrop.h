#pragma once

#include "engine/FolderTemplateEditor.h"
#include "ui/destination/TreeRow.h"

#include <QString>

#include <functional>
#include <optional>

// Where a level, token or item dragged onto the layout tree goes in the folder template: in as a level at a boundary
// between levels, or into a level.
struct TemplateDrop
{
    enum class Kind { slot, inlineAt };
    Kind kind = Kind::slot;
    int slot = 0;  // slot: 0 before the first level
    int level = 0; // inlineAt
    int at = 0;    // inlineAt: the item position

    static TemplateDrop toSlot(int slot) { return {Kind::slot, slot, 0, 0}; }
    static TemplateDrop into(int level, int at) { return {Kind::inlineAt, 0, level, at}; }

    // Where a drop on a row goes, by the place on the row it lands.
    using Rule = std::function<TemplateDrop(const TreeDropPlace &)>;
    // The rule of `row` in `folderTemplate`; none for a row that takes no drops (folders already there).
    static std::optional<Rule> rule(const TreeRow &row, const QString &folderTemplate);

    // `folderTemplate` with `payload` dropped here (unchanged for a level dropped where it is).
    QString applied(const FolderTemplateEditor::Payload &payload, const QString &folderTemplate) const;

    friend bool operator==(const TemplateDrop &, const TemplateDrop &) = default;
};
