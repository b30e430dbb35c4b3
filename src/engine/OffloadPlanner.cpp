/*
 * Plans where each file of a card goes and under which name, and finds free paths on disk at copy
 * time. plan() puts the clips in order, matches companions to their main files, notes the folders
 * the main files will use, and then names one main file after another with its companions behind
 * it. Each name given is reserved in a shared name book, so later files of the same plan avoid it.
 * Planning sees the destination through the lister alone, whereas freeURL() looks at the disk
 * itself.
 */
#include "engine/OffloadPlanner.h"

#include "engine/Copier.h"
#include "engine/SidecarMatcher.h"
#include "engine/TemplateRenderer.h"
#include "platform/Text.h"
#include "scanning/ClipOrder.h"
#include "scanning/FileName.h"
#include "scanning/FormatFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace OffloadPlanner {

namespace {

const QString proxies = QStringLiteral("Proxies");
const QString sidecars = QStringLiteral("Sidecars");

// An empty folder stands for the destination root, so the result then has no leading "/".
QString below(const QString &folder, const QString &level)
{
    return folder.isEmpty() ? level : folder + u'/' + level;
}

QString lowerExtension(const QString &path)
{
    return TemplateRenderer::finishExtension(Text::lowercased(FileName::extension(path).toString()));
}

QString withExtension(const QString &stem, const QString &ext)
{
    return ext.isEmpty() ? stem : stem + u'.' + ext;
}

// Each level is rendered and finished by itself before the levels are joined; a template without
// levels gives the empty path, which is the destination root.
QString templateFolder(const NamingTemplates &naming, const Clip &file, const NamingContext &context)
{
    QStringList levels;
    for (const TemplateLevel &level : naming.folder.components)
        levels << TemplateRenderer::finish(TemplateRenderer::renderLevel(level, file, context));
    return levels.join(u'/');
}

// The state of one planning call.
class Planning
{
public:
    // The naming, context, rules and recorded names are kept by reference and must outlive this
    // object. The matching reads the ordered list, so m_ordered has to stay declared before
    // m_matched.
    Planning(const QList<Clip> &files, const NamingTemplates &naming, const NamingContext &context,
             const FileRules &rules, const Lister &existingNames, const RecordedNames &recorded)
        : m_naming(naming), m_context(context), m_rules(rules), m_recorded(recorded), m_book(existingNames, recorded),
          m_ordered(Offloader::order(files)), m_matched(SidecarMatcher::match(m_ordered, rules))
    {
    }

    // All folders are noted before the first name is given. The first sequence number in a folder
    // depends on every format folder the plan uses below it: if an MP4 comes first and a JPG
    // later, the numbers already in the JPG folder must count for the MP4 too.
    QList<PlannedFile> run()
    {
        QList<Clip> primaries;
        // Matched companions are left out here because planPrimary() adds them behind their main
        // file. A proxy or sidecar without a match stays in the list and is planned by itself.
        for (const Clip &clip : std::as_const(m_ordered))
            if (!m_matched.primaryOf.contains(clip.relativePath))
                primaries << clip;
        for (const Clip &primary : std::as_const(primaries))
            noteFolder(primary);
        for (const Clip &primary : std::as_const(primaries))
            planPrimary(primary);
        return m_plan;
    }

private:
    void noteFolder(const Clip &primary)
    {
        const QString folder = templateFolder(m_naming, primary, m_context);
        m_folderOf.insert(primary.relativePath, folder);
        // Filed under the name book's key, the same form sequenceFor() looks it up by.
        QSet<QString> &inUse = m_formatFoldersIn[NameBook::key(folder)];
        const auto note = [&](const Clip &file) {
            if (const auto format = FormatFolder::name(lowerExtension(file.relativePath)))
                inUse.insert(*format);
        };
        // Proxies and sidecars go to folders of their own and take no sequence number, so their
        // formats are not noted.
        if (m_rules.role(primary.relativePath) == FileRole::main)
            note(primary);
        for (const SidecarMatcher::Sidecar &companion : m_matched.sidecars.value(primary.relativePath))
            if (companion.role == FileRole::main)
                note(companion.file);
    }

    // Makes the name free and reserves it at once; without the reservation, the next file with the
    // same stem could be given the same name. The entry is appended last, which planPrimary()
    // relies on when it reads the final name back.
    void add(const Clip &file, const QString &folder, const QString &stem, const QString &ext,
              std::optional<QString> sidecarOf, FileRole role, std::optional<QString> sortFolder)
    {
        const QString name = m_book.unique(stem, ext, folder, m_recorded.ownerOf(file));
        m_book.reserve(name, folder);
        m_plan << PlannedFile{file, folder, name, std::move(sidecarOf), role, std::move(sortFolder)};
    }

    void planPrimary(const Clip &primary)
    {
        const QString folder = m_folderOf.value(primary.relativePath);
        const QString ext = lowerExtension(primary.relativePath);
        const FileRole role = m_rules.role(primary.relativePath);
        if (role != FileRole::main) {
            // A companion without its main file keeps its own name; finished like every other name, so that a
            // card name such as " .XML" cannot become a hidden ".xml".
            const QString kind = role == FileRole::proxy ? proxies : sidecars;
            const QString stem = TemplateRenderer::finish(FileName::stem(primary.relativePath).toString());
            add(primary, below(folder, kind), stem, ext, std::nullopt, role, kind);
            return;
        }

        const std::optional<QString> format = FormatFolder::name(ext);
        const QString target = format ? below(folder, *format) : folder;
        const TemplateRenderer::FileStem fileStem = TemplateRenderer::fileStem(m_naming.file, primary, m_context);
        // A file template without a sequence token has no padding and needs no number; clashes are
        // then left to the name book in add().
        const QString stem = fileStem.padding ? fileStem.name(sequenceFor(primary, fileStem, folder, target, ext))
                                              : fileStem.name(std::nullopt);
        add(primary, target, stem, ext, std::nullopt, FileRole::main, format);
        // The name book may have changed the stem, so companions are built from the name really
        // given. With "A_001_2.mp4", dropping the extension and its dot leaves "A_001_2", and a
        // companion starts with that.
        const QString newName = m_plan.last().fileName;
        const QString base = ext.isEmpty() ? newName : newName.chopped(ext.size() + 1);

        const QString mainName = FileName::lastComponent(primary.relativePath).toString();
        for (const SidecarMatcher::Sidecar &companion : m_matched.sidecars.value(primary.relativePath)) {
            const QString companionExt = lowerExtension(companion.file.relativePath);
            // A companion that is itself a main file is sorted by its own format, and without a
            // format folder it stays in the template folder.
            std::optional<QString> kind;
            if (companion.role == FileRole::proxy)
                kind = proxies;
            else if (companion.role == FileRole::sidecar)
                kind = sidecars;
            else
                kind = FormatFolder::name(companionExt);
            // Companion names pass through the name book as well, so one that is taken can still
            // end up different from its main file's.
            add(companion.file, kind ? below(folder, *kind) : folder, base + companion.suffix, companionExt, mainName,
                 companion.role, kind);
        }
    }

    // The number for the next main file under this template folder with this prefix and fixed text: one past the
    // highest already used (on disk or in this plan), then the first whose name is free in the target folder for
    // this file: a number whose name the ledger records for another file's copy is passed over as one on disk is.
    qint64 sequenceFor(const Clip &primary, const TemplateRenderer::FileStem &fileStem, const QString &folder,
                       const QString &target, const QString &ext)
    {
        const QString owner = m_recorded.ownerOf(primary);
        const QString prefix = trimmingLeadingDotsAndSpaces(fileStem.before);
        // The zero characters keep the parts apart, so that folder "a" with prefix "bc" is not
        // mistaken for "ab" with "c". The format folder and extension are not in the key: an MP4
        // and a JPG under one template folder share a single run of numbers.
        const QString counterKey = NameBook::key(folder) + QChar(0) + NameBook::key(prefix) + QChar(0)
                                   + NameBook::key(fileStem.fixedAfter);
        auto counter = m_counters.find(counterKey);
        if (counter == m_counters.end()) {
            // A set has no fixed order; sorting makes the folders be listed in the same order on
            // every run.
            QStringList formats = m_formatFoldersIn.value(NameBook::key(folder)).values();
            std::sort(formats.begin(), formats.end(), Text::lessByCodePoint);
            QStringList names = m_book.names(folder);
            for (const QString &format : std::as_const(formats))
                names += m_book.names(below(folder, format));
            // With 7 as the highest number in use the count starts at 8, and with none at 1.
            // Existing names are searched once per key; after that the counter alone carries on.
            const qint64 start =
                highestSequence(names, prefix, fileStem.fixedAfter, fileStem.afterIsFixed) + 1;
            counter = m_counters.insert(counterKey, start);
        }

        // If the counter stands at 8 and the names for 8 and 9 are taken in the target folder, the
        // file gets 10 and the counter moves to 11.
        const qint64 start = *counter;
        qint64 n = start;
        for (qint64 i = 0;; ++i) {
            n = start + i;
            const QString stem = fileStem.name(n);
            if (!m_book.isTaken(withExtension(stem, ext), target, owner))
                break;
            // Give up when the number no longer shows in the name (cut at the length limit) or after enough tries;
            // the name book still makes the name free.
            if (i >= maxProbes || fileStem.name(n + 1) == stem)
                break;
        }
        *counter = n + 1;
        return n;
    }

    const NamingTemplates &m_naming;
    const NamingContext &m_context;
    const FileRules &m_rules;
    const RecordedNames &m_recorded;
    NameBook m_book;
    // The clips in planning order, matched companions included.
    const QList<Clip> m_ordered;
    const SidecarMatcher::Result m_matched;
    // Template folder of each primary, by its relative path; filled by noteFolder() before
    // planPrimary() reads it.
    QHash<QString, QString> m_folderOf;
    QHash<QString, QSet<QString>> m_formatFoldersIn;
    // The next number to try, by the key sequenceFor() builds.
    QHash<QString, qint64> m_counters;
    QList<PlannedFile> m_plan;
};


bool somethingAt(const QString &path)
{
    // lstat looks at a link itself and not at its target, which is why a dangling link counts as
    // something there.
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool taken(const QString &path)
{
    return somethingAt(path) || somethingAt(Copier::partialPath(path));
}

} // namespace

// The temporary lives until the end of the statement, so the references it holds stay valid for
// the whole run.
QList<PlannedFile> plan(const QList<Clip> &files, const NamingTemplates &naming, const NamingContext &context,
                        const FileRules &rules, const Lister &existingNames, const RecordedNames &recorded)
{
    return Planning(files, naming, context, rules, existingNames, recorded).run();
}

// With prefix "A_", fixed text "_X" and endsAfterFixed, "a_012_x.mp4" counts as 12, while
// "A_012_X2.mp4" is passed over because more text follows the fixed part.
qint64 highestSequence(const QStringList &names, const QString &prefix, const QString &fixedAfter,
                       bool endsAfterFixed)
{
    const QString lowerPrefix = NameBook::key(prefix);
    const QString lowerFixed = NameBook::key(fixedAfter);
    qint64 best = 0;
    for (const QString &name : names) {
        const QString lower = NameBook::key(name);
        if (!lower.startsWith(lowerPrefix))
            continue;
        const QStringView rest = QStringView(lower).mid(lowerPrefix.size());
        qsizetype digits = 0;
        while (digits < rest.size() && rest[digits] >= u'0' && rest[digits] <= u'9')
            ++digits;
        if (digits == 0)
            continue;
        const QStringView afterDigits = rest.mid(digits);
        if (!afterDigits.startsWith(lowerFixed))
            continue;
        const QStringView afterFixed = afterDigits.mid(lowerFixed.size());
        // This also leaves out names with an added counter: when the fixed text is empty,
        // "A_007_2.mp4" does not count as a 7.
        if (endsAfterFixed && !afterFixed.isEmpty() && !afterFixed.startsWith(u'.'))
            continue;
        // Nine digits fit a qint64 with ample room for the increment in sequenceFor(); 1234567890
        // counts as 123456789. Leading zeros do not matter.
        best = std::max(best, rest.left(std::min<qsizetype>(digits, 9)).toLongLong());
    }
    return best;
}

Lister diskLister(const std::optional<QString> &root)
{
    // Shared, so that copies of the returned function use one cache and a folder is not read again
    // for each copy. What changes on disk after the first listing is not seen.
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

// The stem is extended, not replaced: if "A_001.mp4" is taken, "A_001_2.mp4" is tried next, then
// "A_001_3.mp4". The search has no upper bound and creates nothing.
QString freeURL(const QString &target, const std::function<bool(const QString &name)> &recordedForAnother)
{
    const auto isFree = [&recordedForAnother](const QString &candidate) {
        // The callback gets the bare file name, and an empty callback is not called at all.
        return !taken(candidate) && !(recordedForAnother && recordedForAnother(QFileInfo(candidate).fileName()));
    };
    if (isFree(target))
        return target;
    const QFileInfo info(target);
    const QString name = info.fileName();
    const QString ext = FileName::extension(name).toString();
    const QString stem = FileName::stem(name).toString();
    const QString folder = info.path();
    const QString dotExt = ext.isEmpty() ? QString() : u'.' + ext;
    for (qint64 n = 2;; ++n) {
        const QString candidate = folder + u'/' + stem + u'_' + QString::number(n) + dotExt;
        if (isFree(candidate))
            return candidate;
    }
}

} // namespace OffloadPlanner
