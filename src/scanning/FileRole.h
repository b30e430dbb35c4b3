#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

// A file's role next to its clip: the clip itself, a low-resolution proxy, or a small companion (thumbnail,
// metadata, subtitles, telemetry).
class FileRole
{
public:
    enum Value : quint8 { main, proxy, sidecar };

    constexpr FileRole(Value value = main) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    QString rawValue() const;
    static std::optional<FileRole> fromRawValue(QStringView raw);

private:
    Value m_value;
};

inline size_t qHash(FileRole role, size_t seed = 0)
{
    return ::qHash(int(FileRole::Value(role)), seed);
}
