#include "ui/destination/FolderLayoutModel.h"

#include "app/media/MediaStageTexts.h"
#include "engine/FolderTemplateEditor.h"
#include "engine/InlineLevel.h"
#include "engine/NamingTemplates.h"
#include "scanning/MediaCategory.h"
#include "stores/AppSettings.h"
#include "stores/OffloadPreset.h"
#include "ui/destination/EditFeedback.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString counted(qsizetype n, const QString &one, const QString &many)
{
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

QString fileNameOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

MediaCategory categoryOf(const PlannedFile &file)
{
    return MediaCategory::classify(extensionOf(fileNameOf(file.clip.url)));
}

// The project token as quick dump finds it: {project} or its old name {shoot}, any case, spaces or a ":" suffix.
bool holdsProjectToken(const QString &item)
{
    static const QRegularExpression token(QStringLiteral(R"(\{\s*(project|shoot)\s*(:[^}]*)?\})"),
                                          QRegularExpression::CaseInsensitiveOption);
    return token.match(item).hasMatch();
}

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

FolderLayoutModel::FolderLayoutModel(AppSettings &settings, EditFeedback &feedback, QObject *parent)
    : QObject(parent), m_settings(settings), m_feedback(feedback), m_plan(std::make_shared<const PreviewPlan>())
{
    m_tree = FolderTree::build(QString(), {});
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
    FolderTree::name(m_tree, rootName());
    Q_EMIT changed();
}

QString FolderLayoutModel::rootName() const
{
    const QString name = QFileInfo(m_root).fileName();
    return name.isEmpty() ? m_root : name;
}

void FolderLayoutModel::setPlan(const QList<PlannedFile> &plan)
{
    if (plan == m_plan->files)
        return;
    setPlan(std::make_shared<const PreviewPlan>(PreviewPlan::of(plan)));
}

void FolderLayoutModel::setPlan(const std::shared_ptr<const PreviewPlan> &plan)
{
    if (plan == m_plan)
        return;
    m_plan = plan;
    m_tree = m_plan->tree;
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
    Q_EMIT dropTargetChanged();
}

std::optional<QStringList> FolderLayoutModel::listed(const QString &path)
{
    return m_lister ? m_listing.subfolders(m_root, path, m_lister) : m_listing.subfoldersOnDisk(m_root, path);
}

NamingContext FolderLayoutModel::context() const
{
    if (m_sessionContext)
        return m_sessionContext->fillingBlanks();
    return {QStringLiteral("Project"), QStringLiteral("Camera"), QStringLiteral("Card")};
}

// Rows

QStringList FolderLayoutModel::chainNames() const
{
    const auto file = example();
    return file ? file->folder.split(u'/', Qt::SkipEmptyParts) : QStringList();
}

QSet<QString> FolderLayoutModel::chainPaths() const
{
    QSet<QString> paths{QString()};
    QString path;
    for (const QString &piece : chainNames()) {
        path = path.isEmpty() ? piece : path + u'/' + piece;
        paths.insert(path);
    }
    return paths;
}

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
        const int depth = int(std::count_if(kept.begin(), kept.end(), [&](int k) { return k < index; }));
        leftOut[depth].append(index);
    }
    qsizetype exampleLevels = 0;
    if (const auto file = example()) {
        exampleLevels = file->folder.split(u'/', Qt::SkipEmptyParts).size();
        if (file->sortFolder && exampleLevels > 0)
            --exampleLevels;
    }
    const bool numbered = m_settings.effectiveNaming().has_value() && exampleLevels == kept.size();
    QList<TreeRow> rows;
    appendRows(rows, m_tree, kept, numbered, leftOut, levels, chainPaths());
    return rows;
}

void FolderLayoutModel::appendRows(QList<TreeRow> &rows, const FolderNode &node, const QList<int> &kept,
                                   bool numbered, const QHash<int, QList<int>> &leftOut, const QStringList &levels,
                                   const QSet<QString> &chain)
{
    const int d = node.depth;
    const QString &p = node.path;
    std::optional<int> level;
    if (d > 0 && numbered && d <= kept.size() && !node.isRoleFolder && !node.isFormatFolder)
        level = kept.at(d - 1);
    const std::optional<QStringList> listing = listed(p);
    const bool exists = d == 0 || listing.has_value();
    const QStringList others = FolderTree::otherFolders(listing.value_or(QStringList()), childNames(&node));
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

void FolderLayoutModel::appendOther(QList<TreeRow> &rows, const QString &name, const QString &path, int depth)
{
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

// Row content

TreeRowContent FolderLayoutModel::content(const TreeRow &row)
{
    TreeRowContent c;
    const QString root = rootName();
    switch (row.kind) {
    case TreeRow::Kind::folder: {
        const FolderNode *node = m_tree.node(row.path);
        const QString name = node ? node->name : row.name;
        const qsizetype n = node ? node->fileCount() : 0;
        c.title = name;
        c.symbol = row.exists ? QStringLiteral("folder.fill") : QStringLiteral("folder");
        c.style = row.exists ? TreeRowContent::Style::existing : TreeRowContent::Style::newFolder;
        if (row.depth == 0) {
            c.symbol = QStringLiteral("folder.fill");
            c.style = TreeRowContent::Style::root;
            c.help = m_root;
            break;
        }
        if (node && node->isRoleFolder) {
            const bool proxies = !node->files.isEmpty() && node->files.first().role == FileRole::proxy;
            c.detail = proxies ? counted(n, QStringLiteral("proxy"), QStringLiteral("proxies"))
                               : counted(n, QStringLiteral("file"), QStringLiteral("files"));
            c.help = row.exists ? QString(QStringLiteral("Already in ") + root) : QStringLiteral("Orvel creates this folder");
            break;
        }
        if (node && node->isFormatFolder) {
            c.detail = counted(n, QStringLiteral("file"), QStringLiteral("files"));
            c.help = QStringLiteral("Every .") + name + QStringLiteral(" file goes in here");
            if (row.exists)
                c.help += QStringLiteral(" (already in ") + root + u')';
            break;
        }
        c.help = row.exists ? QString(name + QStringLiteral(" is already in ") + root)
                            : QString(QStringLiteral("Orvel creates ") + name);
        if (row.level) {
            const int level = *row.level;
            const QString t = FolderTemplateEditor::levels(m_settings.folderTemplate()).value(level);
            const InlineLevel inlineLevel(t);
            c.level = level;
            c.description = TemplateDescription::level(t);
            if (m_editable && node)
                c.segments = segments(t, level, *node);
            if (inlineLevel.items.size() >= 2)
                c.separator = inlineLevel.separator;
            c.editingLevel = level;
        }
        break;
    }
    case TreeRow::Kind::ghost:
        c.title = TemplateDescription::level(row.levelTemplate);
        c.symbol = QStringLiteral("folder");
        c.style = TreeRowContent::Style::ghost;
        c.help = QStringLiteral("Quick dump leaves this folder out");
        c.level = row.level;
        c.description = c.title;
        c.editingLevel = row.level;
        break;
    case TreeRow::Kind::files: {
        const qsizetype n = row.files.size();
        const QString count = counted(n, QStringLiteral("file"), QStringLiteral("files"));
        c.style = TreeRowContent::Style::file;
        c.help = count + QStringLiteral(" go in this folder");
        if (row.expanded.value_or(false)) {
            c.title = count;
            c.symbol = QStringLiteral("doc.on.doc");
        } else {
            c.title = row.files.first().fileName;
            c.symbol = MediaStageTexts::categorySymbol(categoryOf(row.files.first()));
            c.trailingNote = QStringLiteral("+ ") + QString::number(n - 1) + QStringLiteral(" more");
        }
        break;
    }
    case TreeRow::Kind::file: {
        const PlannedFile &file = row.files.first();
        c.title = file.fileName;
        c.symbol = MediaStageTexts::categorySymbol(categoryOf(file));
        c.style = file.role == FileRole::main ? TreeRowContent::Style::file : TreeRowContent::Style::sidecar;
        c.help = QStringLiteral("From ") + fileNameOf(file.clip.url);
        break;
    }
    case TreeRow::Kind::other:
        c.title = row.name;
        c.symbol = QStringLiteral("folder.fill");
        c.style = TreeRowContent::Style::other;
        c.help = QStringLiteral("Already in ") + root + QStringLiteral("; not used by this offload");
        break;
    case TreeRow::Kind::otherGroup:
        c.title = QString::number(row.count) + QStringLiteral(" other folders");
        c.symbol = QStringLiteral("folder.fill");
        c.style = TreeRowContent::Style::other;
        c.help = QStringLiteral("Folders already there that this offload doesn\u2019t use");
        break;
    }
    return c;
}

QList<TreeSegment> FolderLayoutModel::segments(const QString &levelTemplate, int level, const FolderNode &node) const
{
    const InlineLevel inlineLevel(levelTemplate);
    const std::optional<PlannedFile> sample = firstFile(node);
    const NamingContext names = context();
    const bool several = inlineLevel.items.size() >= 2;
    QList<TreeSegment> result;
    for (int i = 0; i < inlineLevel.items.size(); ++i) {
        const QString &item = inlineLevel.items.at(i);
        TreeSegment s;
        s.index = i;
        s.label = TemplateDescription::level(item);
        if (m_settings.quickDump() && holdsProjectToken(item)) {
            s.text = s.label;
            s.isPlaceholder = true;
            s.isLeftOut = true;
        } else if (!sample) {
            s.text = s.label;
            s.isPlaceholder = true;
        } else {
            const std::optional<QString> rendered = FolderTree::render(item, sample->clip, names);
            s.isPlaceholder = !rendered || rendered->isEmpty();
            s.text = s.isPlaceholder ? s.label : *rendered;
        }
        s.payload = several ? FolderTemplateEditor::Payload::ofItem(level, i) : FolderTemplateEditor::Payload::ofLevel(level);
        if (i + 1 < inlineLevel.items.size())
            s.separatorAfter = inlineLevel.separator;
        result.append(s);
    }
    return result;
}

std::optional<PlannedFile> FolderLayoutModel::firstFile(const FolderNode &node)
{
    for (const PlannedFile &file : node.files) {
        if (file.role == FileRole::main)
            return file;
    }
    for (const FolderNode &child : node.children) {
        if (auto file = firstFile(child))
            return file;
    }
    if (!node.files.isEmpty())
        return node.files.first();
    return std::nullopt;
}

// Opening and closing

void FolderLayoutModel::toggle(const TreeRow &row, bool recursive)
{
    const bool open = !row.expanded.value_or(false);
    using K = TreeRow::Kind;
    if (!recursive || row.kind == K::ghost || row.kind == K::files || row.kind == K::file || row.kind == K::otherGroup) {
        m_expansion.insert(row.id, open);
    } else if (row.kind == K::other) {
        m_expansion.insert(row.id, open);
        if (open)
            expandOthers(m_expansion, row.path, 3);
    } else if (const FolderNode *node = m_tree.node(row.path)) {
        for (const QString &key : keys(*node))
            m_expansion.insert(key, open);
        if (open) {
            for (const QString &p : node->allPaths()) {
                const QStringList listing = listed(p).value_or(QStringList());
                for (const QString &o : FolderTree::otherFolders(listing, childNames(m_tree.node(p)))) {
                    const QString c = p.isEmpty() ? o : p + u'/' + o;
                    m_expansion.insert(QStringLiteral("f:") + c, true);
                    expandOthers(m_expansion, c, 2);
                }
            }
        }
    } else {
        m_expansion.insert(row.id, open);
    }
    Q_EMIT changed();
}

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
    QHash<QString, bool> copy = m_expansion;
    for (const QString &key : keys(m_tree))
        copy.insert(key, true);
    openOthersBelow(copy, m_tree);
    m_expansion = copy;
    Q_EMIT changed();
}

void FolderLayoutModel::collapseAll()
{
    QHash<QString, bool> fresh;
    for (const QString &key : keys(m_tree))
        fresh.insert(key, false);
    fresh.insert(QStringLiteral("f:"), true);
    m_expansion = fresh;
    Q_EMIT changed();
}

// Template edits

void FolderLayoutModel::edit(const std::function<QString(const QString &)> &transform)
{
    if (!m_editable)
        return;
    const QString current = m_settings.folderTemplate();
    const QString next = transform(current);
    if (next == current || !NamingTemplates::make(next, m_settings.fileTemplate())) {
        m_feedback.refused();
        return;
    }
    m_settings.setFolderTemplate(next);
}

std::optional<FolderLayoutModel::DropRule> FolderLayoutModel::dropAction(const TreeRow &row) const
{
    const int n = int(FolderTemplateEditor::levels(m_settings.folderTemplate()).size());
    switch (row.kind) {
    case TreeRow::Kind::folder:
        if (row.depth == 0)
            return [](const TreeDropPlace &) { return DropAction::toSlot(0); };
        if (row.level) {
            const int level = *row.level;
            return [level](const TreeDropPlace &place) {
                switch (place.kind) {
                case TreeDropPlace::Kind::inlineAt:
                    return DropAction::into(level, place.slot);
                case TreeDropPlace::Kind::above:
                    return DropAction::toSlot(level);
                case TreeDropPlace::Kind::below:
                    break;
                }
                return DropAction::toSlot(level + 1);
            };
        }
        return [n](const TreeDropPlace &) { return DropAction::toSlot(n); };
    case TreeRow::Kind::files:
    case TreeRow::Kind::file:
        return [n](const TreeDropPlace &) { return DropAction::toSlot(n); };
    case TreeRow::Kind::ghost: {
        const int g = row.level.value_or(0);
        return [g](const TreeDropPlace &place) {
            return place.kind == TreeDropPlace::Kind::above ? DropAction::toSlot(g) : DropAction::toSlot(g + 1);
        };
    }
    case TreeRow::Kind::other:
    case TreeRow::Kind::otherGroup:
        break;
    }
    return std::nullopt;
}

void FolderLayoutModel::apply(const FolderTemplateEditor::Payload &payload, const DropAction &action)
{
    using PK = FolderTemplateEditor::Payload::Kind;
    edit([&](const QString &t) {
        if (action.kind == DropAction::Kind::inlineAt)
            return FolderTemplateEditor::dropInline(payload, action.level, action.at, t);
        const int s = action.slot;
        switch (payload.kind) {
        case PK::level: {
            const qint64 l = payload.level;
            const qint64 target = l < s ? s - 1 : s;
            return target == l ? t : FolderTemplateEditor::move(t, l, target);
        }
        case PK::token:
            return FolderTemplateEditor::insert(payload.token, t, s);
        case PK::item:
            break;
        }
        return FolderTemplateEditor::extractItem(t, payload.level, payload.item, s);
    });
}

void FolderLayoutModel::perform(const TreeRow &row, const FolderTemplateEditor::Payload &payload,
                                const TreeDropPlace &place)
{
    if (const auto rule = dropAction(row))
        apply(payload, (*rule)(place));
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
    edit([=](const QString &t) { return FolderTemplateEditor::extractItem(t, level, item, level + 1); });
}

void FolderLayoutModel::setSeparator(int level, const QString &separator)
{
    edit([&](const QString &t) { return FolderTemplateEditor::setSeparator(separator, t, level); });
}
