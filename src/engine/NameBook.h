#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace OffloadPlanner {

// The names of the entries of a folder given relative to the destination ("" for the destination itself).
using Lister = std::function<QStringList(const QString &folder)>;

// What one lister has listed, by folder exactly as asked (case kept), failed listings included as empty.
struct ListingCache
{
    QHash<QString, QStringList> entries;
};

// A lister over the real destination that reads each folder at most once; without a root it lists nothing.
Lister diskLister(const std::optional<QString> &root);

// The path to copy to: `target` itself when nothing is at it and no copy of it is in progress there, else the
// first "<stem>_<n>.<ext>" (n = 2, 3, …) in the same folder that is free in the same sense. Anything counts as
// being there, a folder or a dangling link too.
QString freeURL(const QString &target);

} // namespace OffloadPlanner

// The names given out in one plan, per destination folder, next to the names already on disk there. Folders and names
// are compared case-blind and under canonical equivalence; a copy in progress (a partial file) occupies its final
// name. Lives for one planning call.
class NameBook
{
public:
    explicit NameBook(OffloadPlanner::Lister existingNames);

    // The names on disk in the folder, each without a partial suffix; the folder is listed on the first call only.
    QStringList names(const QString &folder);
    // Takes the name in the folder for the rest of the plan.
    void reserve(const QString &name, const QString &folder);
    // The first of "<stem>.<ext>", "<stem>_2.<ext>", "<stem>_3.<ext>", … not taken in the folder ("." and the
    // extension only when the extension is not empty). Reserves nothing.
    QString unique(const QString &stem, const QString &ext, const QString &folder);
    // Whether the name is taken in the folder, on disk or by this plan.
    bool isTaken(const QString &name, const QString &folder);

    // The key by which names and folders are compared.
    static QString key(const QString &text);

private:
    QSet<QString> &takenIn(const QString &folder);

    OffloadPlanner::Lister m_existingNames;
    QHash<QString, QSet<QString>> m_taken;
    QHash<QString, QStringList> m_listed;
};

// The text without its leading run of "." and " "; nothing else is removed.
QString trimmingLeadingDotsAndSpaces(const QString &text);
