/*
 * Turns a flat plan of files into the folder tree that is shown, and holds the naming and sorting
 * helpers around it. build walks every file's folder path through temporary Box nodes, which find
 * their children by lower-cased name; toNode then copies the boxes from the bottom up into
 * FolderNodes, sorting and classifying them on the way. The functions keep no changing state
 * between calls.
 */
#include "app/destination/FolderTree.h"

#include "engine/FolderTemplateEditor.h"
#include "engine/NamingTemplate.h"
#include "engine/QuickDump.h"
#include "engine/TemplateRenderer.h"
#include "scanning/MediaCategory.h"
#include "scanning/NameRules.h"

#include <QHash>

#include <algorithm>
#include <vector>
#include <memory>

namespace {

const QStringList &roleFolderNames()
{
    static const QStringList names{QStringLiteral("Proxies"), QStringLiteral("Sidecars")};
    return names;
}

// A folder while the tree is being put together.
struct Box
{
    QString name;
    QString path;
    int depth = 0;
    std::vector<std::unique_ptr<Box>> children; // in the order they were met
    // Points into children. The boxes are allocated one by one, so these pointers stay valid when
    // the vector grows.
    QHash<QString, Box *> byLowerName;
    QList<PlannedFile> files;
};

// Whether a folder is a role folder or a format folder, from its name and what it holds.
void classify(FolderNode &node)
{
    const bool leaf = node.children.isEmpty();
    const bool hasFiles = !node.files.isEmpty();
    const bool anyMain = std::any_of(node.files.begin(), node.files.end(),
                                     [](const PlannedFile &f) { return f.role == FileRole::main; });
    // One main file or one subfolder makes this an ordinary folder. The name is compared with its
    // case, so "proxies" does not qualify.
    node.isRoleFolder = roleFolderNames().contains(node.name) && hasFiles && !anyMain && leaf;
    node.isFormatFolder = false;
    if (!node.isRoleFolder) {
        node.isFormatFolder = leaf && hasFiles
                              && std::all_of(node.files.begin(), node.files.end(), [&](const PlannedFile &f) {
                                     // These comparisons mind letter case although build merges
                                     // spellings: with files planned for both "JPG" and "jpg" in
                                     // one node, the later spelling fails here and the folder is
                                     // not a format folder.
                                     return f.role == FileRole::main && f.sortFolder && *f.sortFolder == node.name
                                            && f.folder == node.path;
                                 });
    }
}

FolderNode toNode(const Box &box)
{
    FolderNode node;
    node.name = box.name;
    node.path = box.path;
    node.depth = box.depth;
    node.files = box.files;
    for (const auto &child : box.children)
        node.children.append(toNode(*child));
    // The children are already classified, which this order relies on. The sort is stable, so
    // names that compare as equal, such as "Day 2" and "Day 02", keep the order in which the plan
    // met them.
    std::stable_sort(node.children.begin(), node.children.end(), [](const FolderNode &a, const FolderNode &b) {
        if (a.isRoleFolder != b.isRoleFolder)
            return b.isRoleFolder;
        return FolderTree::lessByName(a.name, b.name);
    });
    classify(node);
    return node;
}

// A dot before the last slash belongs to a folder, so "a.b/clip" has no extension. With neither a
// slash nor a dot both positions are -1, which gives an empty result too.
QString extensionOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot <= slash ? QString() : path.mid(dot + 1);
}

} // namespace

qsizetype FolderNode::fileCount() const
{
    qsizetype count = files.size();
    for (const FolderNode &child : children)
        count += child.fileCount();
    return count;
}

QStringList FolderNode::allPaths() const
{
    QStringList paths{path};
    for (const FolderNode &child : children)
        paths += child.allPaths();
    return paths;
}

const FolderNode *FolderNode::node(const QString &wanted) const
{
    if (wanted == path)
        return this;
    for (const FolderNode &child : children) {
        // The added slash keeps "Day 1" from claiming "Day 10/A". Sibling paths in a built tree
        // differ, so at most one child fits and the search need not come back to try another.
        if (wanted == child.path || wanted.startsWith(child.path + u'/'))
            return child.node(wanted);
    }
    return nullptr;
}

namespace FolderTree {

// Walks both names in step, a run of digits or of other characters at a time, and decides at the
// first pair that differs. For "Day 2" and "Day 10" the run "Day " ties, then "2" has fewer digits
// than "10" and comes first. Comparing digit counts before digits avoids converting to a number,
// so a long run cannot overflow.
bool lessByName(const QString &a, const QString &b)
{
    // Runs of digits compare by value, everything else without regard to case, whatever the locale.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a.at(i).isDigit();
        const bool digitB = b.at(j).isDigit();
        qsizetype endA = i;
        while (endA < a.size() && a.at(endA).isDigit() == digitA)
            ++endA;
        qsizetype endB = j;
        while (endB < b.size() && b.at(endB).isDigit() == digitB)
            ++endB;
        const QStringView runA = QStringView(a).mid(i, endA - i);
        const QStringView runB = QStringView(b).mid(j, endB - j);
        if (digitA && digitB) {
            qsizetype za = 0;
            // Leading zeros are skipped, but the last digit always stays, so "000" counts as "0"
            // and not as an empty run.
            while (za + 1 < runA.size() && runA.at(za) == u'0')
                ++za;
            qsizetype zb = 0;
            while (zb + 1 < runB.size() && runB.at(zb) == u'0')
                ++zb;
            const QStringView valueA = runA.mid(za);
            const QStringView valueB = runB.mid(zb);
            if (valueA.size() != valueB.size())
                return valueA.size() < valueB.size();
            if (const int c = valueA.compare(valueB); c != 0)
                return c < 0;
        } else {
            // A run of digits against a run of other characters is compared here as text as well.
            if (const int c = runA.compare(runB, Qt::CaseInsensitive); c != 0)
                return c < 0;
        }
        i = endA;
        j = endB;
    }
    // At least one name has run out and everything before was equal, so the one with nothing left
    // comes first: "Day" before "Day2". Equal names give false, as a sort needs.
    return (a.size() - i) < (b.size() - j);
}

FolderNode build(const QString &rootName, const QList<PlannedFile> &plan)
{
    Box root;
    root.name = rootName;
    for (const PlannedFile &file : plan) {
        Box *box = &root;
        // Skipping empty parts makes "A//B" and "A/B/" both mean "A/B", and leaves a file with an
        // empty folder in the root.
        for (const QString &piece : file.folder.split(u'/', Qt::SkipEmptyParts)) {
            const QString key = piece.toLower();
            Box *next = box->byLowerName.value(key);
            if (!next) {
                auto child = std::make_unique<Box>();
                child->name = piece;
                // Built from the spellings already kept, not from the file's own: after "Day/A", a
                // file for "day/B" lands in "Day/B".
                child->path = box->path.isEmpty() ? piece : box->path + u'/' + piece;
                child->depth = box->depth + 1;
                next = child.get();
                box->byLowerName.insert(key, next);
                box->children.push_back(std::move(child));
            }
            box = next;
        }
        box->files.append(file);
    }
    return toNode(root);
}

void name(FolderNode &root, const QString &rootName)
{
    if (root.name == rootName)
        return;
    root.name = rootName;
    // The flags depend on the name, so they are worked out again. The root has no siblings, so no
    // sorting has to follow.
    classify(root);
}

std::optional<PlannedFile> example(const QList<PlannedFile> &plan)
{
    for (const PlannedFile &file : plan) {
        if (file.role == FileRole::main && MediaCategory::classify(extensionOf(file.clip.url)) == MediaCategory::video)
            return file;
    }
    for (const PlannedFile &file : plan) {
        if (file.role == FileRole::main)
            return file;
    }
    if (!plan.isEmpty())
        return plan.first();
    return std::nullopt;
}

QStringList otherFolders(const QStringList &onDisk, const QStringList &planned)
{
    QSet<QString> used;
    for (const QString &name : planned)
        used.insert(name.toLower());
    QStringList kept;
    for (const QString &name : onDisk) {
        if (!used.contains(name.toLower()) && !name.startsWith(u'.'))
            kept.append(name);
    }
    std::stable_sort(kept.begin(), kept.end(), lessByName);
    return kept;
}

QList<int> levelIndices(const QString &folderTemplate, bool quickDump)
{
    QList<int> indices;
    const QStringList levels = FolderTemplateEditor::levels(folderTemplate);
    for (int i = 0; i < levels.size(); ++i) {
        // A skipped level still counts as a position: when the first of three levels strips to
        // nothing, the result is 1 and 2, which index the full template.
        if (quickDump && QuickDump::strip(levels.at(i)).isEmpty())
            continue;
        indices.append(i);
    }
    return indices;
}

std::optional<QString> render(const QString &piece, const Clip &file, const NamingContext &context)
{
    const auto result = NamingTemplate::parse(piece, NamingTemplate::Kind::folder);
    // Only the first component is rendered below, so the piece should be a single level; anything
    // after it would be ignored.
    if (!result.parsed || result.parsed->components.isEmpty())
        return std::nullopt;
    return NameRules::safeComponent(TemplateRenderer::renderLevel(result.parsed->components.first(), file, context));
}

} // namespace FolderTree
