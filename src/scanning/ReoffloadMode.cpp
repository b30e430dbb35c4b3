/*
 * Turns the copy-again mode into text and back, the way back by comparing with rawValue.
 */
#include "scanning/ReoffloadMode.h"

QString ReoffloadMode::rawValue() const
{
    switch (m_value) {
    case missing:
        return QStringLiteral("missing");
    case everything:
        return QStringLiteral("everything");
    case off:
        break;
    }
    return QStringLiteral("off");
}

std::optional<ReoffloadMode> ReoffloadMode::fromRawValue(QStringView raw)
{
    // A mode added to the enum must be listed here too, or its text will not be recognised.
    for (ReoffloadMode mode : {ReoffloadMode(off), ReoffloadMode(missing), ReoffloadMode(everything)}) {
        if (raw == mode.rawValue())
            return mode;
    }
    return std::nullopt;
}
