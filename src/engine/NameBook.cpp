#include "engine/NameBook.h"

#include "platform/Text.h"
#include "scanning/FileName.h"
#include "scanning/PartialSuffix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


NameBook::NameBook(Lister existingNames) : m_existingNames(std::move(existingNames)) {}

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

