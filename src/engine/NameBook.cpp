#include "engine/NameBook.h"

#include "engine/Copier.h"
#include "platform/Text.h"
#include "scanning/FileName.h"
#include "scanning/PartialSuffix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

NameBook::NameBook(OffloadPlanner::Lister existingNames) : m_existingNames(std::move(existingNames)) {}

QString NameBook::key(const QString &text)
{
    return Text::normalized(Text::lowercased(text));
}

QSet<QString> &NameBook::takenIn(const QString &folder)
{
    names(folder);
    return m_taken[key(folder)];
}

QStringList NameBook::names(const QString &folder)
{
    const QString folderKey = key(folder);
    if (const auto listed = m_listed.constFind(folderKey); listed != m_listed.constEnd())
        return *listed;
    QStringList found = m_existingNames ? m_existingNames(folder) : QStringList();
    QSet<QString> &taken = m_taken[folderKey];
    for (QString &name : found) {
        name = LegacyMigration::withoutPartialSuffix(name);
        taken.insert(key(name));
    }
    m_listed.insert(folderKey, found);
    return found;
}

void NameBook::reserve(const QString &name, const QString &folder)
{
    takenIn(folder).insert(key(name));
}

bool NameBook::isTaken(const QString &name, const QString &folder)
{
    return takenIn(folder).contains(key(name));
}

QString NameBook::unique(const QString &stem, const QString &ext, const QString &folder)
{
    const QSet<QString> &taken = takenIn(folder);
    const QString dotExt = ext.isEmpty() ? QString() : u'.' + ext;
    QString candidate = stem + dotExt;
    for (qint64 n = 2; taken.contains(key(candidate)); ++n)
        candidate = stem + u'_' + QString::number(n) + dotExt;
    return candidate;
}

QString trimmingLeadingDotsAndSpaces(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u'.' || text[start] == u' '))
        ++start;
    return text.mid(start);
}

namespace OffloadPlanner {

namespace {

bool somethingAt(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool taken(const QString &path)
{
    return somethingAt(path) || somethingAt(Copier::partialPath(path));
}

} // namespace

Lister diskLister(const std::optional<QString> &root)
{
    auto cache = std::make_shared<ListingCache>();
    return [root, cache](const QString &folder) -> QStringList {
        if (!root)
            return {};
        if (const auto cached = cache->entries.constFind(folder); cached != cache->entries.constEnd())
            return *cached;
        const QString path = folder.isEmpty() ? *root : *root + u'/' + folder;
        // A folder that does not exist yet or cannot be read holds nothing to avoid; the copy-time check still
        // finds whatever is there.
        const QStringList names =
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        cache->entries.insert(folder, names);
        return names;
    };
}

QString freeURL(const QString &target)
{
    if (!taken(target))
        return target;
    const QFileInfo info(target);
    const QString name = info.fileName();
    const QString ext = FileName::extension(name).toString();
    const QString stem = FileName::stem(name).toString();
    const QString folder = info.path();
    const QString dotExt = ext.isEmpty() ? QString() : u'.' + ext;
    for (qint64 n = 2;; ++n) {
        const QString candidate = folder + u'/' + stem + u'_' + QString::number(n) + dotExt;
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace OffloadPlanner
