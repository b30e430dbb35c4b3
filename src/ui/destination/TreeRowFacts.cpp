/*
 * Turns a row of the layout tree into the texts, symbol, style and editable pieces that a view
 * shows. content() chooses by the row's kind: folders are looked up by path in the planned tree,
 * while the other kinds are told from the row itself and at most the destination's name. A folder
 * that names a template level also gets the level's description and, when editable, its pieces.
 * segments() fills these by rendering each item for a sample file that firstFile() finds below the
 * folder.
 */
#include "ui/destination/TreeRowFacts.h"

#include "app/media/MediaStageTexts.h"
#include "engine/FolderTemplateEditor.h"
#include "engine/InlineLevel.h"
#include "scanning/MediaCategory.h"
#include "stores/OffloadPreset.h"

#include <QRegularExpression>

namespace {

QString counted(qsizetype n, const QString &one, const QString &many)
{
    // Only exactly 1 takes the singular, so an empty folder reads "0 files".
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
    // Takes what follows the last dot: "clip.tar.gz" gives "gz", and a name without a dot gives an
    // empty extension.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

MediaCategory categoryOf(const PlannedFile &file)
{
    return MediaCategory::classify(extensionOf(fileNameOf(file.clip.url)));
}

// The project token as quick dump finds it: {project} or its old name {shoot}, any case, spaces or a ":" suffix.
bool holdsProjectToken(const QString &item)
{
    // Built once and shared by all calls. It finds the token anywhere in the item, so "{ Shoot:x
    // }" within other text matches, while "{projects}" does not.
    static const QRegularExpression token(QStringLiteral(R"(\{\s*(project|shoot)\s*(:[^}]*)?\})"),
                                          QRegularExpression::CaseInsensitiveOption);
    return token.match(item).hasMatch();
}

// Looks for a file to render examples with: first a main file of the folder itself, then whatever
// the first child with files yields, and last a file of another role in the folder itself. Gives
// none when there is no file at or below the node.
std::optional<PlannedFile> firstFile(const FolderNode &node)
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

QList<TreeSegment> segments(const TreeRowFacts &facts, const QString &levelTemplate, int level, const FolderNode &node)
{
    const InlineLevel inlineLevel(levelTemplate);
    const std::optional<PlannedFile> sample = firstFile(node);
    // With two or more items each piece carries its own item as payload; a single item carries the
    // whole level, so dragging it moves the level.
    const bool several = inlineLevel.items.size() >= 2;
    QList<TreeSegment> result;
    for (int i = 0; i < inlineLevel.items.size(); ++i) {
        const QString &item = inlineLevel.items.at(i);
        TreeSegment s;
        s.index = i;
        s.label = TemplateDescription::level(item);
        // Tested before the sample, so that a project piece shows its label in a quick dump even
        // where the names could fill it.
        if (facts.quickDump && holdsProjectToken(item)) {
            s.text = s.label;
            s.isPlaceholder = true;
            s.isLeftOut = true;
        } else if (!sample) {
            s.text = s.label;
            s.isPlaceholder = true;
        } else {
            const std::optional<QString> rendered = FolderTree::render(item, sample->clip, facts.names);
            // An item that renders to nothing shows its label as a placeholder instead of standing
            // blank in the row.
            s.isPlaceholder = !rendered || rendered->isEmpty();
            s.text = s.isPlaceholder ? s.label : *rendered;
        }
        s.payload = several ? FolderTemplateEditor::Payload::ofItem(level, i) : FolderTemplateEditor::Payload::ofLevel(level);
        // The last item gets no separator: three items have two between them.
        if (i + 1 < inlineLevel.items.size())
            s.separatorAfter = inlineLevel.separator;
        result.append(s);
    }
    return result;
}

} // namespace

TreeRowContent TreeRowFacts::content(const TreeRow &row) const
{
    TreeRowContent c;
    const QString &root = rootName;
    switch (row.kind) {
    case TreeRow::Kind::folder: {
        const FolderNode *node = tree.node(row.path);
        const QString name = node ? node->name : row.name;
        const qsizetype n = node ? node->fileCount() : 0;
        c.title = name;
        c.symbol = row.exists ? QStringLiteral("folder.fill") : QStringLiteral("folder");
        c.style = row.exists ? TreeRowContent::Style::existing : TreeRowContent::Style::newFolder;
        // The destination overrides the symbol and style set just above, and leaves before a
        // detail or level is filled in.
        if (row.depth == 0) {
            c.symbol = QStringLiteral("folder.fill");
            c.style = TreeRowContent::Style::root;
            c.help = rootPath;
            break;
        }
        // Role and format folders are handled before the level and break out, so they get no
        // pieces and no edit actions.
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
            // value() gives an empty text for an index outside the template's levels, where at()
            // would not be allowed.
            const QString t = FolderTemplateEditor::levels(folderTemplate).value(level);
            const InlineLevel inlineLevel(t);
            c.level = level;
            c.description = TemplateDescription::level(t);
            // The pieces need the planned node for their sample file; without them the view falls
            // back to the plain title.
            if (editable && node)
                c.segments = segments(*this, t, level, *node);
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
        // Kept for a left-out level too, so that it can still be removed from the template.
        c.editingLevel = row.level;
        break;
    case TreeRow::Kind::files: {
        const qsizetype n = row.files.size();
        const QString count = counted(n, QStringLiteral("file"), QStringLiteral("files"));
        c.style = TreeRowContent::Style::file;
        c.help = count + QStringLiteral(" go in this folder");
        // A closed group stands for its files by the first one: five files show its name and "+ 4
        // more". The list must hold at least one file here.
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
        // Every role but main takes the muted sidecar style, proxies included.
        c.style = file.role == FileRole::main ? TreeRowContent::Style::file : TreeRowContent::Style::sidecar;
        // The name on the card, which can differ from the planned name in the title.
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
