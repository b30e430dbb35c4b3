#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

// What an offload copies again as a whole: nothing beyond new and marked files, also files whose copies went
// missing, or everything on the card.
class ReoffloadMode
{
public:
    enum Value : quint8 { off, missing, everything };

    constexpr ReoffloadMode(Value value = off) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // "off", "missing", "everything"; any other text, in any case, gives nothing.
    QString rawValue() const;
    static std::optional<ReoffloadMode> fromRawValue(QStringView raw);

private:
    Value m_value;
};

inline size_t qHash(ReoffloadMode mode, size_t seed = 0)
{
    return ::qHash(int(ReoffloadMode::Value(mode)), seed);
}
