#include "engine/ComparedFile.h"

std::optional<QString> ComparedFile::changeSince(const QString &cardName) const
{
    if (FileStamp::at(pair.copyPath) != copy)
        return QStringLiteral("The copy of “%1” changed after Orvel compared it, so %2 wasn’t formatted.")
            .arg(pair.relativePath, cardName);
    return std::nullopt;
}
