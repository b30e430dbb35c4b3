#pragma once

#include "scanning/MediaCategory.h"
#include "stores/Defaults.h"
#include "stores/EnumNames.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>

// How each kind of preference is kept in the defaults database (see StoredSetting). The readings are as lenient or
// as strict as the stored files have always been read, so a file written by any earlier version reads the same.
namespace SettingCodecs {

// Any stored Boolean, number or "YES"/"true"-like text; for preferences that are off unless stored.
struct LenientBool
{
    using Value = bool;
    static constexpr bool writeUnchanged = true;
    static std::optional<bool> read(const Defaults &d, const QString &key)
    {
        return d.contains(key) ? std::optional<bool>(d.boolValue(key)) : std::nullopt;
    }
    static void write(Defaults &d, const QString &key, bool value) { d.setBool(key, value); }
};

// Only a stored Boolean counts; for preferences that are on unless stored.
struct StrictBool
{
    using Value = bool;
    static constexpr bool writeUnchanged = true;
    static std::optional<bool> read(const Defaults &d, const QString &key) { return d.storedBool(key); }
    static void write(Defaults &d, const QString &key, bool value) { d.setBool(key, value); }
};

struct Text
{
    using Value = QString;
    static constexpr bool writeUnchanged = true;
    static std::optional<QString> read(const Defaults &d, const QString &key) { return d.string(key); }
    static void write(Defaults &d, const QString &key, const QString &value) { d.setString(key, value); }
};

// A text that may be absent; absence is stored as no key at all.
struct OptionalText
{
    using Value = std::optional<QString>;
    static constexpr bool writeUnchanged = true;
    static std::optional<Value> read(const Defaults &d, const QString &key)
    {
        const auto text = d.string(key);
        return text ? std::optional<Value>(text) : std::nullopt;
    }
    static void write(Defaults &d, const QString &key, const Value &value)
    {
        if (value)
            d.setString(key, *value);
        else
            d.remove(key);
    }
};

struct TextList
{
    using Value = QStringList;
    static constexpr bool writeUnchanged = true;
    static std::optional<QStringList> read(const Defaults &d, const QString &key) { return d.stringList(key); }
    static void write(Defaults &d, const QString &key, const QStringList &value) { d.setStringList(key, value); }
};

// A whole number of seconds within [Low, High]; a stored value outside is brought inside when read.
template <qint64 Low, qint64 High>
struct BoundedInteger
{
    using Value = qint64;
    static constexpr bool writeUnchanged = true;
    static qint64 bound(qint64 value) { return std::clamp<qint64>(value, Low, High); }
    static std::optional<qint64> read(const Defaults &d, const QString &key)
    {
        const auto stored = d.storedInteger(key);
        return stored ? std::optional<qint64>(bound(*stored)) : std::nullopt;
    }
    static void write(Defaults &d, const QString &key, qint64 value) { d.setInteger(key, value); }
};

// An enumeration stored by name; a name the table does not know leaves the fallback.
template <typename Enum, const auto &Names>
struct Named
{
    using Value = Enum;
    static constexpr bool writeUnchanged = true;
    static std::optional<Enum> read(const Defaults &d, const QString &key)
    {
        const auto text = d.string(key);
        return text ? Names.value(*text) : std::nullopt;
    }
    static void write(Defaults &d, const QString &key, Enum value) { d.setString(key, Names.name(value)); }
};

// A value type with toJson() and fromJson(), stored as data; unchanged values are not rewritten.
template <typename T>
struct Json
{
    using Value = T;
    static constexpr bool writeUnchanged = false;
    static std::optional<T> read(const Defaults &d, const QString &key)
    {
        const auto data = d.data(key);
        return data ? T::fromJson(*data) : std::nullopt;
    }
    static void write(Defaults &d, const QString &key, const T &value) { d.setData(key, value.toJson()); }
};

// The included media categories, stored as the list of the excluded ones so that a category added later is on.
struct IncludedCategories
{
    using Value = QSet<MediaCategory>;
    static constexpr bool writeUnchanged = true;
    static Value all()
    {
        const auto &cases = MediaCategory::allCases();
        return Value(cases.begin(), cases.end());
    }
    static std::optional<Value> read(const Defaults &d, const QString &key)
    {
        const QStringList excluded = d.stringList(key).value_or(QStringList());
        Value included;
        for (MediaCategory category : MediaCategory::allCases()) {
            if (!excluded.contains(category.rawValue()))
                included.insert(category);
        }
        return included;
    }
    static void write(Defaults &d, const QString &key, const Value &included)
    {
        QStringList excluded;
        for (MediaCategory category : MediaCategory::allCases()) {
            if (!included.contains(category))
                excluded.append(category.rawValue());
        }
        d.setStringList(key, excluded);
    }
};

} // namespace SettingCodecs
