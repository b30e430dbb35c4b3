/*
 * Turns the preview plan, the folder template and the folders found under the root into a flat
 * list of tree rows, and carries out edits of the template. Changes to the settings, plan, root or
 * listing are announced by the changed signal, and rows() works out the list anew from the current
 * state at each call. What is open is kept by row id in m_expansion, apart from the rows, so it
 * outlives them. Template edits go through edit(), which writes to the settings, and the new
 * template comes back through their signal.
 */
#include "ui/destination/FolderLayoutModel.h"

#include "engine/FolderTemplateEditor.h"
#include "engine/NamingTemplates.h"
#include "stores/AppSettings.h"
#include "ui/destination/EditFeedback.h"
#include "ui/destination/TemplateDrop.h"

#include <QFileInfo>

namespace {

// A null node gives an empty list, so the result of a node lookup can be passed straight in.
QStringList childNames(const FolderNode *node)
{
    QStringList names;
    if (node) {
        for (const FolderNode &child : node->children)
            names.append(child.name);
    }
    return names;
}

} // namespace

// m_plan starts as an empty plan, not as null, because setPlan reads its files even before a first
// plan has arrived.
FolderLayoutModel::FolderLayoutModel(AppSettings &settings, EditFeedback &feedback, QObject *parent)
    : QObject(parent), m_settings(settings), m_feedback(feedback), m_plan(std::make_shared<const PreviewPlan>())
{
    m_tree = FolderTree::build(QString(), {});
    // rows() reads the settings afresh, so passing the change on is enough; nothing here has to be
    // updated first.
    for (auto signal : {&AppSettings::folderTemplateChanged, &AppSettings::fileTemplateChanged,
                        &AppSettings::quickDumpChanged})
        connect(&m_settings, signal, this, &FolderLayoutModel::changed);
    connect(&m_listing, &FolderListing::answered, this, &FolderLayoutModel::changed);
}

QString FolderLayoutModel::folderTemplate() const
{
    return m_settings.folderTemplate();
}

void FolderLayoutModel::setRoot(const QString &rootPath)
{
    if (rootPath == m_root)
        return;
    m_root = rootPath;
    // The planned folders do not depend on the root's path, so the tree is kept and only its top
    // gets a new name.
    FolderTree::name(m_tree, rootName());
    Q_EMIT changed();
}

QString FolderLayoutModel::rootName() const
{
    const QString name = QFileInfo(m_root).fileName();
    // A path without a last part, such as "/", is shown whole.
    return name.isEmpty() ? m_root : name;
}

void FolderLayoutModel::setPlan(const QList<PlannedFile> &plan)
{
    // Compared by content, so an equal list builds no new plan.
    if (plan == m_plan->files)
        return;
    setPlan(std::make_shared<const PreviewPlan>(PreviewPlan::of(plan)));
}

// `plan` must not be null, as its tree is read at once. Here the pointers are compared: another
// object with equal files still counts as a change.
void FolderLayoutModel::setPlan(const std::shared_ptr<const PreviewPlan> &plan)
{
    if (plan == m_plan)
        return;
    m_plan = plan;
    m_tree = m_plan->tree;
    // The plan is shared and const, so the root's name is set on the model's own copy of the tree,
    // again after each replacement.
    FolderTree::name(m_tree, rootName());
    Q_EMIT changed();
}

void FolderLayoutModel::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    Q_EMIT changed();
}

void FolderLayoutModel::setLister(FolderListing::Lister lister)
{
    m_lister = std::move(lister);
    // Answers that came from the earlier lister must not be shown as the new one's.
    m_listing.reset();
    Q_EMIT changed();
}

void FolderLayoutModel::setSessionContext(const std::optional<NamingContext> &context)
{
    if (context == m_sessionContext)
        return;
    m_sessionContext = context;
    Q_EMIT changed();
}

void FolderLayoutModel::setRefreshKey(const QString &key)
{
    if (m_refreshKey == key)
        return;
    // The first key only records where things stand. A later, different key drops the listing, so
    // that the folders are asked for again.
    const bool first = !m_refreshKey.has_value();
    m_refreshKey = key;
    if (!first) {
        m_listing.reset();
        Q_EMIT changed();
    }
}

void FolderLayoutModel::setDropTarget(const std::optional<TreeDropTarget> &target)
{
    if (target == m_dropTarget)
        return;
    m_dropTarget = target;
    // A signal of its own, so that a drag moving over the rows does not make them be worked out
    // again.
    Q_EMIT dropTargetChanged();
}

std::optional<QStringList> FolderLayoutModel::listed(const QString &path)
{
    // appendRows takes an absent result as a folder that does not exist, and an empty list as one
    // that exists without subfolders.
    return m_lister ? m_listing.subfolders(m_root, path, m_lister) : m_listing.subfoldersOnDisk(m_root, path);
}

TreeRowFacts FolderLayoutModel::rowFacts() const
{
    TreeRowFacts facts;
    facts.tree = m_tree;
    facts.rootPath = m_root;
    facts.rootName = rootName();
    facts.folderTemplate = m_settings.folderTemplate();
    facts.editable = m_editable;
    facts.quickDump = m_settings.quickDump();
    // The names are filled in either way: from the session when there is one, otherwise from fixed
    // words.
    facts.names = m_sessionContext ? m_sessionContext->fillingBlanks()
                                   : NamingContext{QStringLiteral("Project"), QStringLiteral("Camera"),
                                                   QStringLiteral("Card")};
    return facts;
}

// Rows

QStringList FolderLayoutModel::chainNames() const
{
    const auto file = example();
    return file ? file->folder.split(u'/', Qt::SkipEmptyParts) : QStringList();
}

QSet<QString> FolderLayoutModel::chainPaths() const
{
    // Starts with the root's empty path and adds each step down: an example in A/B gives "", "A"
    // and "A/B".
    QSet<QString> paths{QString()};
    QString path;
    for (const QString &piece : chainNames()) {
        path = path.isEmpty() ? piece : path + u'/' + piece;
        paths.insert(path);
    }
    return paths;
}

// Two keys for each planned path: "f:" for the folder's own row and "o:" for its group of other
// folders. The "n:" keys of file groups are left out, so expandAll does not open those.
QStringList FolderLayoutModel::keys(const FolderNode &below)
{
    QStringList keys;
    for (const QString &path : below.allPaths())
        keys << QStringLiteral("f:") + path << QStringLiteral("o:") + path;
    return keys;
}

QList<TreeRow> FolderLayoutModel::rows()
{
    const QString folderTemplate = m_settings.folderTemplate();
    const QStringList levels = FolderTemplateEditor::levels(folderTemplate);
    const QList<int> kept = FolderTree::levelIndices(folderTemplate, m_settings.quickDump());
    QHash<int, QList<int>> leftOut;
    for (int index = 0; index < levels.size(); ++index) {
        if (kept.contains(index))
            continue;
        // A left-out level belongs below as many folders as there are kept levels before it. With
        // levels 0, 1 and 2 of which 0 and 2 are kept, level 1 gets depth 1 and shows under the
        // first kept folder.
        const int depth = int(std::count_if(kept.begin(), kept.end(), [&](int k) { return k < index; }));
        leftOut[depth].append(index);
    }
    qsizetype exampleLevels = 0;
    if (const auto file = example()) {
        exampleLevels = file->folder.split(u'/', Qt::SkipEmptyParts).size();
        // A sort folder does not come from a template level, so it is not counted: two template
        // folders and a sort folder count as 2.
        if (file->sortFolder && exampleLevels > 0)
            --exampleLevels;
    }
    // Depth tells a folder's template level only while the example has one folder for each kept
    // level. When the counts differ, no row gets a number, as an edit could then hit the wrong
    // level.
    const bool numbered = m_settings.effectiveNaming().has_value() && exampleLevels == kept.size();
    QList<TreeRow> rows;
    appendRows(rows, m_tree, kept, numbered, leftOut, levels, chainPaths());
    return rows;
}

// Appends the node's own row and, if that is open, what lies below in a fixed order: left-out
// levels, files, planned folders, then other folders. A closed node ends after its one row, and
// its children are not visited.
void FolderLayoutModel::appendRows(QList<TreeRow> &rows, const FolderNode &node, const QList<int> &kept,
                                   bool numbered, const QHash<int, QList<int>> &leftOut, const QStringList &levels,
                                   const QSet<QString> &chain)
{
    const int d = node.depth;
    const QString &p = node.path;
    std::optional<int> level;
    // Depth 1 is the first kept level, hence d - 1: with levels 0 and 2 kept, a folder at depth 2
    // gets level 2. Role and format folders get none.
    if (d > 0 && numbered && d <= kept.size() && !node.isRoleFolder && !node.isFormatFolder)
        level = kept.at(d - 1);
    const std::optional<QStringList> listing = listed(p);
    const bool exists = d == 0 || listing.has_value();
    const QStringList others = FolderTree::otherFolders(listing.value_or(QStringList()), childNames(&node));
    // A ghost's id holds its level but no path, so it may appear only once. The example's chain
    // has a single folder at each depth, which sees to that.
    const QList<int> ghosts = chain.contains(p) ? leftOut.value(d) : QList<int>();

    TreeRow row;
    row.id = QStringLiteral("f:") + p;
    row.depth = d;
    row.kind = TreeRow::Kind::folder;
    row.path = p;
    row.name = node.name;
    row.level = level;
    row.exists = exists;
    const bool hasBelow = !node.children.isEmpty() || !node.files.isEmpty() || !others.isEmpty() || !ghosts.isEmpty();
    // `expanded` stays unset when there is nothing to open, which tells a leaf from a closed
    // folder. Unless the user chose otherwise, the root and the example's chain start open.
    if (hasBelow)
        row.expanded = isExpanded(row.id, d == 0 || chain.contains(p));
    rows.append(row);
    if (!row.expanded.value_or(false))
        return;

    for (int g : ghosts) {
        TreeRow ghost;
        ghost.id = QStringLiteral("g:") + QString::number(g);
        ghost.depth = d + 1;
        ghost.kind = TreeRow::Kind::ghost;
        ghost.level = g;
        ghost.levelTemplate = levels.value(g);
        rows.append(ghost);
    }
    auto fileRow = [](const PlannedFile &file, int depth) {
        TreeRow r;
        r.id = QStringLiteral("file:") + file.clip.relativePath;
        r.depth = depth;
        r.kind = TreeRow::Kind::file;
        r.files = {file};
        return r;
    };
    // A single file gets its own row. Two or more share a group that starts closed and holds them
    // one step further in.
    if (node.files.size() == 1) {
        rows.append(fileRow(node.files.first(), d + 1));
    } else if (node.files.size() > 1) {
        TreeRow group;
        group.id = QStringLiteral("n:") + p;
        group.depth = d + 1;
        group.kind = TreeRow::Kind::files;
        group.path = p;
        group.files = node.files;
        group.expanded = isExpanded(group.id, false);
        rows.append(group);
        if (*group.expanded) {
            for (const PlannedFile &file : node.files)
                rows.append(fileRow(file, d + 2));
        }
    }
    for (const FolderNode &child : node.children)
        appendRows(rows, child, kept, numbered, leftOut, levels, chain);

    const int e = d + 1;
    auto pathOf = [&](const QString &name) { return p.isEmpty() ? name : p + u'/' + name; };
    // Up to four other folders are listed directly; five or more go into one group that starts
    // closed, with its folders one step deeper.
    if (others.size() < 5) {
        for (const QString &name : others)
            appendOther(rows, name, pathOf(name), e);
    } else {
        TreeRow group;
        group.id = QStringLiteral("o:") + p;
        group.depth = e;
        group.kind = TreeRow::Kind::otherGroup;
        group.path = p;
        group.count = others.size();
        group.expanded = isExpanded(group.id, false);
        rows.append(group);
        if (*group.expanded) {
            for (const QString &name : others)
                appendOther(rows, name, pathOf(name), e + 1);
        }
    }
}

// Appends a folder that is not planned and, while it is open, its subfolders in turn. Its id has
// the same form as a planned folder's, so it keeps its open or closed state if a later plan
// includes it.
void FolderLayoutModel::appendOther(QList<TreeRow> &rows, const QString &name, const QString &path, int depth)
{
    // Asked for even while the row is closed, to know whether there is anything to open. The
    // listing thus runs one level ahead of what is shown.
    const QStringList listing = listed(path).value_or(QStringList());
    TreeRow row;
    row.id = QStringLiteral("f:") + path;
    row.depth = depth;
    row.kind = TreeRow::Kind::other;
    row.path = path;
    row.name = name;
    if (!listing.isEmpty())
        row.expanded = isExpanded(row.id, false);
    rows.append(row);
    if (!row.expanded.value_or(false))
        return;
    for (const QString &sub : FolderTree::otherFolders(listing, {}))
        appendOther(rows, sub, path + u'/' + sub, depth + 1);
}

bool FolderLayoutModel::showsExistingFolders(const QList<TreeRow> &rows) const
{
    return std::any_of(rows.begin(), rows.end(), [](const TreeRow &row) {
        // The root is left out by its depth, since appendRows always marks it as existing.
        return (row.kind == TreeRow::Kind::folder && row.exists && row.depth > 0)
               || row.kind == TreeRow::Kind::other || row.kind == TreeRow::Kind::otherGroup;
    });
}

QString FolderLayoutModel::accessibilityLabel() const
{
    QStringList names{rootName()};
    names += chainNames();
    const auto file = example();
    names.append(file ? file->fileName : QString());
    return QStringLiteral("Files are saved like ") + names.join(QStringLiteral(", then "));
}

// Opening and closing

void FolderLayoutModel::toggle(const TreeRow &row, bool recursive)
{
    // A row with nothing to open has no state and counts as closed.
    const bool open = !row.expanded.value_or(false);
    using K = TreeRow::Kind;
    if (!recursive || row.kind == K::ghost || row.kind == K::files || row.kind == K::file || row.kind == K::otherGroup) {
        m_expansion.insert(row.id, open);
    } else if (row.kind == K::other) {
        m_expansion.insert(row.id, open);
        // The depth limits how many folders are asked for: opening X lists X, X/a and X/a/b, and
        // marks folders open down to X/a/b/c. Closing marks X alone, so what was open beneath it
        // comes back when X is opened again.
        if (open)
            expandOthers(m_expansion, row.path, 3);
    } else if (const FolderNode *node = m_tree.node(row.path)) {
        // Closing stores false instead of dropping the keys, because the example's chain would
        // otherwise go back to its open default.
        for (const QString &key : keys(*node))
            m_expansion.insert(key, open);
        if (open) {
            for (const QString &p : node->allPaths()) {
                const QStringList listing = listed(p).value_or(QStringList());
                for (const QString &o : FolderTree::otherFolders(listing, childNames(m_tree.node(p)))) {
                    const QString c = p.isEmpty() ? o : p + u'/' + o;
                    m_expansion.insert(QStringLiteral("f:") + c, true);
                    // Two levels, as the line above has already marked the first; together they
                    // reach three below the planned folder, as in openOthersBelow.
                    expandOthers(m_expansion, c, 2);
                }
            }
        }
    } else {
        // The row's path has no node in the current tree, so only its own key can be switched.
        m_expansion.insert(row.id, open);
    }
    Q_EMIT changed();
}

// Marks the folders up to `depth` levels below `path` as open, but not `path` itself, whose key
// the caller sets. `path` must not be empty, since a slash is put after it.
void FolderLayoutModel::expandOthers(QHash<QString, bool> &expansion, const QString &path, int depth)
{
    if (depth <= 0)
        return;
    for (const QString &name : listed(path).value_or(QStringList())) {
        const QString c = path + u'/' + name;
        expansion.insert(QStringLiteral("f:") + c, true);
        expandOthers(expansion, c, depth - 1);
    }
}

void FolderLayoutModel::openOthersBelow(QHash<QString, bool> &expansion, const FolderNode &root)
{
    // Held in a std::function so that it can call itself. Planned subfolders are passed in to be
    // skipped, as the loop below visits them by their own paths; below another folder nothing is
    // planned, so the list is empty there.
    std::function<void(const QString &, const QStringList &, int)> open = [&](const QString &p,
                                                                              const QStringList &planned, int depth) {
        if (depth <= 0)
            return;
        const QStringList listing = listed(p).value_or(QStringList());
        for (const QString &o : FolderTree::otherFolders(listing, planned)) {
            const QString c = p.isEmpty() ? o : p + u'/' + o;
            expansion.insert(QStringLiteral("f:") + c, true);
            open(c, {}, depth - 1);
        }
    };
    for (const QString &p : root.allPaths())
        open(p, childNames(root.node(p)), 3);
}

void FolderLayoutModel::expandAll()
{
    // Starts from the present state, so file groups stay as the user left them.
    QHash<QString, bool> copy = m_expansion;
    for (const QString &key : keys(m_tree))
        copy.insert(key, true);
    openOthersBelow(copy, m_tree);
    m_expansion = copy;
    Q_EMIT changed();
}

void FolderLayoutModel::collapseAll()
{
    // Starts empty, so other folders and groups fall back to closed, their default. Planned
    // folders need a stored false, because some of them are open by default.
    QHash<QString, bool> fresh;
    for (const QString &key : keys(m_tree))
        fresh.insert(key, false);
    // Set after the loop so that the root stays open whatever the loop wrote; with it closed, a
    // single row would be left.
    fresh.insert(QStringLiteral("f:"), true);
    m_expansion = fresh;
    Q_EMIT changed();
}

// Template edits

void FolderLayoutModel::edit(const std::function<QString(const QString &)> &transform)
{
    // Does nothing at all while editing is off, not even the refusal feedback.
    if (!m_editable)
        return;
    const QString current = m_settings.folderTemplate();
    const QString next = transform(current);
    // A template that comes out unchanged, or that gives no valid naming together with the file
    // template, is refused and the settings stay as they are.
    if (next == current || !NamingTemplates::make(next, m_settings.fileTemplate())) {
        m_feedback.refused();
        return;
    }
    m_settings.setFolderTemplate(next);
}

bool FolderLayoutModel::acceptsTemplateDrops(const TreeRow &row) const
{
    return m_editable && TemplateDrop::rule(row, m_settings.folderTemplate()).has_value();
}

void FolderLayoutModel::perform(const TreeRow &row, const FolderTemplateEditor::Payload &payload,
                                const TreeDropPlace &place)
{
    // The rule is looked up against the template as it is now, not as it was when the drag began.
    // A row without a rule changes nothing.
    if (const auto rule = TemplateDrop::rule(row, m_settings.folderTemplate())) {
        const TemplateDrop drop = (*rule)(place);
        // Capturing by reference works because edit calls the function before it returns and does
        // not keep it.
        edit([&](const QString &t) { return drop.applied(payload, t); });
    }
}

void FolderLayoutModel::addToken(TemplateToken token)
{
    edit([token](const QString &t) { return FolderTemplateEditor::insert(token, t); });
}

void FolderLayoutModel::removeLevel(int level)
{
    edit([level](const QString &t) { return FolderTemplateEditor::remove(t, level); });
}

void FolderLayoutModel::removeItem(int level, int item)
{
    edit([=](const QString &t) { return FolderTemplateEditor::removeItem(t, level, item); });
}

void FolderLayoutModel::extractItem(int level, int item)
{
    // The item moves to the place right after its own level: taken from level 1, it goes to level
    // 2.
    edit([=](const QString &t) { return FolderTemplateEditor::extractItem(t, level, item, level + 1); });
}

void FolderLayoutModel::setSeparator(int level, const QString &separator)
{
    // If the separator is already the one asked for and the template comes back the same, edit
    // answers with a refusal.
    edit([&](const QString &t) { return FolderTemplateEditor::setSeparator(separator, t, level); });
}
