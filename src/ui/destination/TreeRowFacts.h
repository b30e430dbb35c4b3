#pragma once

#include "app/destination/FolderTree.h"
#include "engine/NamingContext.h"
#include "ui/destination/TreeRow.h"

#include <QString>

// What the layout tree's rows are told with: the planned tree, the destination, the folder template and the names its
// tokens are filled with. A value, taken from the layout as it stands; a view reads all its rows from one.
struct TreeRowFacts
{
    FolderNode tree;        // the plan's, its root named after the destination
    QString rootPath;       // the destination
    QString rootName;
    QString folderTemplate;
    bool editable = false;  // level rows show their pieces to edit
    bool quickDump = false; // the project's pieces are left out
    NamingContext names;    // what the tokens are filled with

    // What `row` shows: title, symbol, style, help, and for a level its description, pieces and separator.
    TreeRowContent content(const TreeRow &row) const;
};
