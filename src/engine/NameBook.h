#pragma once

#include "engine/RecordedNames.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>


// The names given out in one plan, per destination folder, next to the names already on disk there and the names the
// ledger records for copies there. Folders and names are compared case-blind and under canonical equivalence; a copy
// in progress (a partial file) occupies its final name, and a recorded name is taken for every file but the one it
// was recorded for. Lives for one planning call.
class NameBook
{
public:
    // The names of the entries of a folder given relative to the destination ("" for the destination itself).
    using Lister = std::function<QStringList(const QString &folder)>;

    explicit NameBook(Lister existingNames, const RecordedNames &recorded = {});

    // The names on disk in the folder, each without a partial suffix; the folder is listed on the first call only.
    QStringList names(const QString &folder);
    // Takes the name in the folder for the rest of the plan.
    void reserve(const QString &name, const QString &folder);
    // The first of "<stem>.<ext>", "<stem>_2.<ext>", "<stem>_3.<ext>", … not taken in the folder for the file with
    // ledger key `owner` ("." and the extension only when the extension is not empty). Reserves nothing.
    QString unique(const QString &stem, const QString &ext, const QString &folder, const QString &owner = {});
    // Whether the name is taken in the folder for the file with ledger key `owner`: on disk, by this plan, or by the
    // ledger for another file's copy.
    bool isTaken(const QString &name, const QString &folder, const QString &owner = {});

    // The key by which names and folders are compared.
    static QString key(const QString &text);

private:
    QSet<QString> &takenIn(const QString &folder);
    bool isRecordedFor(const QString &nameKey, const QString &folderKey, const QString &owner);

    Lister m_existingNames;
    QHash<QString, QSet<QString>> m_taken;
    QHash<QString, QStringList> m_listed;
    // The recorded names by folder key, as given; a folder's names are keyed on its first look only, so that a long
    // ledger costs little more than one pass over it.
    QHash<QString, QList<RecordedNames::Name>> m_recordedIn;
    // Folder key → name key → the ledger keys it was recorded for.
    QHash<QString, QHash<QString, QStringList>> m_recorded;
};

// The text without its leading run of "." and " "; nothing else is removed.
QString trimmingLeadingDotsAndSpaces(const QString &text);
