/*
 * Tells which names are free in a destination folder while a plan is made. Names on disk and names
 * reserved by the plan share one set per folder, filled from disk at first use; recorded names are
 * kept apart, because whether they count depends on the file asking. unique only proposes a name,
 * so it must be passed to reserve before the next one is asked for, or two files may get the same.
 */
#include "engine/NameBook.h"

#include "platform/Text.h"
#include "scanning/FileName.h"
#include "scanning/PartialSuffix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>


NameBook::NameBook(Lister existingNames, const RecordedNames &recorded) : m_existingNames(std::move(existingNames))
{
    QHash<QString, QString> folderKeys; // the copies of one folder share its key
    for (const RecordedNames::Name &name : recorded.names) {
        auto folderKey = folderKeys.constFind(name.folder);
        if (folderKey == folderKeys.constEnd())
            folderKey = folderKeys.insert(name.folder, key(name.folder));
        m_recordedIn[*folderKey].append(name);
    }
}

bool NameBook::isRecordedFor(const QString &nameKey, const QString &folderKey, const QString &owner)
{
    auto folder = m_recorded.find(folderKey);
    if (folder == m_recorded.end()) {
        QHash<QString, QStringList> names;
        // take moves the folder's names out of m_recordedIn, so they are held once. A folder
        // without records still gets an empty entry, which saves looking again.
        for (const RecordedNames::Name &name : m_recordedIn.take(folderKey)) {
            QStringList &owners = names[key(name.name)];
            if (!owners.contains(name.sourceKey))
                owners.append(name.sourceKey);
        }
        folder = m_recorded.insert(folderKey, std::move(names));
    }
    const auto owners = folder->constFind(nameKey);
    if (owners == folder->constEnd())
        return false;
    // One other owner is enough: a name recorded for both A and B is taken for A too.
    return std::any_of(owners->cbegin(), owners->cend(),
                       [&owner](const QString &recordedFor) { return recordedFor != owner; });
}

QString NameBook::key(const QString &text)
{
    return Text::normalized(Text::lowercased(text));
}

QSet<QString> &NameBook::takenIn(const QString &folder)
{
    // Called for its side effect of filling m_taken from disk; without it an unlisted folder would
    // look empty. The reference returned below must not be kept while another folder is added to
    // the hash.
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
        name = PartialSuffix::removedFrom(name);
        taken.insert(key(name));
    }
    m_listed.insert(folderKey, found);
    return found;
}

void NameBook::reserve(const QString &name, const QString &folder)
{
    takenIn(folder).insert(key(name));
}

bool NameBook::isTaken(const QString &name, const QString &folder, const QString &owner)
{
    const QString nameKey = key(name);
    // The owner is excused only from its own ledger record; a name on disk is taken even for the
    // file it was recorded for.
    return takenIn(folder).contains(nameKey) || isRecordedFor(nameKey, key(folder), owner);
}

QString NameBook::unique(const QString &stem, const QString &ext, const QString &folder, const QString &owner)
{
    // Stays valid through the loop, since isRecordedFor changes only the hashes of recorded names.
    const QSet<QString> &taken = takenIn(folder);
    const QString folderKey = key(folder);
    const QString dotExt = ext.isEmpty() ? QString() : u'.' + ext;
    QString candidate = stem + dotExt;
    for (qint64 n = 2;; ++n) {
        const QString candidateKey = key(candidate);
        if (!taken.contains(candidateKey) && !isRecordedFor(candidateKey, folderKey, owner))
            return candidate;
        // Built from the stem each time, so numbers don't pile up: with "A.MP4" and "A_2.MP4"
        // taken, the result is "A_3.MP4".
        candidate = stem + u'_' + QString::number(n) + dotExt;
    }
}

QString trimmingLeadingDotsAndSpaces(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u'.' || text[start] == u' '))
        ++start;
    return text.mid(start);
}

