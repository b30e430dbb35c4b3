/*
 * Takes the copy's stamp afresh and compares it with the one kept; only on a difference is the
 * drive asked, to choose the sentence.
 */
#include "engine/ComparedFile.h"

std::optional<QString> ComparedFile::changeSince(const QString &cardName) const
{
    if (FileStamp::at(pair.copyPath) == copy)
        return std::nullopt;
    // Without a known drive the copy counts as changed.
    if (drive && !drive->answers(pair.copyPath, CopyPlaces::current()))
        return QStringLiteral("The drive holding the copy of “%1” went away after Orvel compared it, so %2 wasn’t "
                              "formatted.")
            .arg(pair.relativePath, cardName);
    return QStringLiteral("The copy of “%1” changed after Orvel compared it, so %2 wasn’t formatted.")
        .arg(pair.relativePath, cardName);
}
