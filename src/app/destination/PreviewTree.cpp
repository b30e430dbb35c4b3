/*
 * Turns a flat plan into indented rows in two passes. rows() first builds a tree of Node objects
 * from each file's folder path, so that files sharing a folder meet in one node, and walk() then
 * goes through the tree depth first and appends the rows. Both folders and files are sorted there
 * with compareNames(), which cuts names into chunks of digits and other text and compares them
 * pair by pair.
 */
#include "app/destination/PreviewTree.h"

#include <map>

#include <algorithm>
#include <memory>

namespace PreviewTree {

namespace {

struct Node
{
    // The map only merges equal folder names; its own order isn't the order shown, so walk() sorts
    // the entries again.
    std::map<QString, std::unique_ptr<Node>> folders;
    QStringList files;
};

// One run of digits or of anything else, starting at `from`.
QStringView chunk(QStringView text, qsizetype from)
{
    // `from` must lie inside the text, as at() and the callers' front() need a character there.
    const bool digits = text.at(from).isDigit();
    qsizetype end = from;
    while (end < text.size() && text.at(end).isDigit() == digits)
        ++end;
    return text.mid(from, end - from);
}

// Compares without converting to a number, so a run of any length can't overflow. "007" and "10"
// become "7" and "10", and the shorter one is the smaller.
int compareDigitRuns(QStringView a, QStringView b)
{
    const auto stripped = [](QStringView run) {
        qsizetype zeros = 0;
        // The last character is never stripped, so "000" becomes "0" and not an empty run.
        while (zeros + 1 < run.size() && run.at(zeros) == u'0')
            ++zeros;
        return run.mid(zeros);
    };
    const QStringView x = stripped(a);
    const QStringView y = stripped(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    for (qsizetype i = 0; i < x.size(); ++i)
        if (x.at(i).digitValue() != y.at(i).digitValue())
            return x.at(i).digitValue() < y.at(i).digitValue() ? -1 : 1;
    return 0;
}

void append(QList<PreviewTreeRow> &rows, int depth, const QString &name, PreviewTreeRow::Kind kind)
{
    // The size is read before the row is added, so the id equals the row's index.
    rows.append(PreviewTreeRow{int(rows.size()), depth, name, kind});
}

void walk(const Node &node, int depth, int filesPerFolder, QList<PreviewTreeRow> &rows)
{
    std::vector<const std::pair<const QString, std::unique_ptr<Node>> *> folders;
    for (const auto &entry : node.folders)
        folders.push_back(&entry);
    // Names that compare equal, such as "a" and "A", keep the map's order, so the rows come out
    // the same each time.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const auto *a, const auto *b) { return compareNames(a->first, b->first) < 0; });
    for (const auto *folder : folders) {
        append(rows, depth, folder->first, PreviewTreeRow::Kind::folder);
        walk(*folder->second, depth + 1, filesPerFolder, rows);
    }
    QStringList files = node.files;
    std::stable_sort(files.begin(), files.end(),
                     [](const QString &a, const QString &b) { return compareNames(a, b) < 0; });
    // A negative limit counts as 0: the folder then shows just the row with the number left out.
    // With 5 files and a limit of 3, three are listed and the last row says 2 more.
    const qsizetype shown = std::min<qsizetype>(files.size(), std::max(0, filesPerFolder));
    for (qsizetype i = 0; i < shown; ++i)
        append(rows, depth, files.at(i), PreviewTreeRow::Kind::file);
    if (files.size() > shown)
        append(rows, depth, QStringLiteral("… %1 more").arg(files.size() - shown), PreviewTreeRow::Kind::more);
}

} // namespace

int compareNames(const QString &a, const QString &b)
{
    const QStringView x(a), y(b);
    qsizetype i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        const QStringView p = chunk(x, i);
        const QStringView q = chunk(y, j);
        const bool pd = p.front().isDigit(), qd = q.front().isDigit();
        int order = 0;
        if (pd && qd)
            order = compareDigitRuns(p, q);
        else
            order = p.compare(q, Qt::CaseInsensitive);
        if (order != 0)
            return order < 0 ? -1 : 1;
        // Each side moves by its own length, since equal runs can differ in it: "01" and "1".
        i += p.size();
        j += q.size();
    }
    // The name that ends first sorts first: "Clip" before "Clip9".
    if (i < x.size() || j < y.size())
        return i < x.size() ? 1 : -1;
    return 0;
}

QList<PreviewTreeRow> rows(const QString &root, const QList<PlannedFile> &plan, int filesPerFolder)
{
    Node top;
    for (const PlannedFile &file : plan) {
        Node *node = &top;
        // Empty parts are skipped, so "A//B" is the same folder as "A/B", and a file with an empty
        // folder goes directly under the root.
        for (const QString &part : file.folder.split(u'/', Qt::SkipEmptyParts)) {
            std::unique_ptr<Node> &child = node->folders[part];
            if (!child)
                child = std::make_unique<Node>();
            node = child.get();
        }
        node->files.append(file.fileName);
    }
    QList<PreviewTreeRow> result;
    append(result, 0, root, PreviewTreeRow::Kind::root);
    walk(top, 1, filesPerFolder, result);
    return result;
}

} // namespace PreviewTree
