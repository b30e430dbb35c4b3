#pragma once

#include "engine/FolderTemplateEditor.h"
#include "engine/PlannedFile.h"

#include <QList>
#include <QString>

#include <optional>

// One row of the layout tree, flattened. Its id is also its key in the panel's expansion state:
// "f:" + path (a planned or existing folder; "f:" alone is the destination), "g:" + level (a level quick dump leaves
// out), "n:" + path (the files of one folder, grouped), "file:" + the clip's path on the card, "o:" + path (existing
// folders that are not used, folded together).
struct TreeRow
{
    enum class Kind { folder, ghost, files, file, other, otherGroup };

    QString id;
    int depth = 0;
    Kind kind = Kind::folder;
    std::optional<bool> expanded; // none: nothing below it, no disclosure

    QString path;                // folder, files, other, otherGroup: the folder's path below the destination
    QString name;                // other: the folder's name
    std::optional<int> level;    // folder: the template level naming it, when known; ghost: the left-out level
    bool exists = false;         // folder: already on disk
    QString levelTemplate;       // ghost: the level's text
    QList<PlannedFile> files;    // files: the group; file: the one file
    qsizetype count = 0;         // otherGroup: how many folders are folded

    friend bool operator==(const TreeRow &, const TreeRow &) = default;
};

// Where a drag over a row would land: between the row's name pieces, or on its upper or lower half.
struct TreeDropPlace
{
    enum class Kind { inlineAt, above, below };
    Kind kind = Kind::above;
    int slot = 0; // inlineAt: 0 before the first piece

    static TreeDropPlace inlineAtSlot(int slot) { return {Kind::inlineAt, slot}; }
    static TreeDropPlace onAbove() { return {Kind::above, 0}; }
    static TreeDropPlace onBelow() { return {Kind::below, 0}; }

    friend bool operator==(const TreeDropPlace &, const TreeDropPlace &) = default;
};

struct TreeDropTarget
{
    QString row;
    TreeDropPlace place;

    friend bool operator==(const TreeDropTarget &, const TreeDropTarget &) = default;
};

// One item of a level as the tree shows it.
struct TreeSegment
{
    int index = 0;
    QString text;  // the item rendered for an example file, else its label
    QString label; // the item's template, readable
    bool isPlaceholder = false;
    bool isLeftOut = false;
    FolderTemplateEditor::Payload payload;
    std::optional<QString> separatorAfter;

    friend bool operator==(const TreeSegment &, const TreeSegment &) = default;
};

// What one row shows.
struct TreeRowContent
{
    enum class Style { root, newFolder, existing, other, ghost, file, sidecar };

    QString title;
    QString symbol;
    Style style = Style::newFolder;
    std::optional<QString> detail;
    std::optional<QString> trailingNote;
    QString help;
    std::optional<int> level;
    std::optional<QString> description;
    QList<TreeSegment> segments;
    std::optional<QString> separator;
    std::optional<int> editingLevel; // the level the row's edit actions (remove, items, separator) work on

    friend bool operator==(const TreeRowContent &, const TreeRowContent &) = default;
};
