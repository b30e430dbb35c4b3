#pragma once

#include "engine/PlannedFile.h"

#include <QList>
#include <QString>

// One row of the wizard's preview of destination folders.
struct PreviewTreeRow
{
    enum class Kind { root, folder, file, more };
    int id = 0;    // position in the list
    int depth = 0; // 0 for the root
    QString name;
    Kind kind = Kind::root;

    friend bool operator==(const PreviewTreeRow &, const PreviewTreeRow &) = default;
};

// The folders a plan would create, as indented rows: subfolders first, then at most `filesPerFolder` files of each
// folder and a "… N more" row for the rest. Names in file-manager order: case-blind, digit runs by value.
namespace PreviewTree {

QList<PreviewTreeRow> rows(const QString &root, const QList<PlannedFile> &plan, int filesPerFolder);
// The order used for names: negative, zero or positive. Independent of the process's locale, so LANG=C sorts
// "Clip9" before "Clip10" too.
int compareNames(const QString &a, const QString &b);

} // namespace PreviewTree
