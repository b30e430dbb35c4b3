#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

// The stored names of an enumeration whose values run 0, 1, 2 …: one table gives both directions, so a name can
// never be written that the reader would not take back.
template <typename Enum, std::size_t Count>
struct EnumNames
{
    std::array<const char *, Count> names; // indexed by the enumerator's value

    QString name(Enum value) const { return QString::fromLatin1(names.at(std::size_t(value))); }

    // Exact and case-sensitive, as the stored files have always been read.
    std::optional<Enum> value(QStringView raw) const
    {
        for (std::size_t i = 0; i < Count; ++i) {
            if (raw == QLatin1StringView(names[i]))
                return Enum(i);
        }
        return std::nullopt;
    }
};
