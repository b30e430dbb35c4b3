#pragma once

#include "stores/Defaults.h"

#include <QString>

#include <utility>

// One preference: its key in the defaults database, the value used when nothing usable is stored, and a codec that
// reads and writes the stored form. The codec is a type with
//   using Value = …;
//   static std::optional<Value> read(const Defaults &, const QString &key);  // nothing when absent or unusable
//   static void write(Defaults &, const QString &key, const Value &);
//   static constexpr bool writeUnchanged;                                     // rewrite an unchanged value too
template <typename Codec>
class StoredSetting
{
public:
    using Value = typename Codec::Value;

    StoredSetting(const char *key, Value fallback) : m_key(QString::fromLatin1(key)), m_value(std::move(fallback)) {}

    const QString &key() const { return m_key; }
    const Value &get() const { return m_value; }

    // Takes the stored value when there is a usable one; the fallback stays otherwise.
    void load(const Defaults &defaults)
    {
        if (auto stored = Codec::read(defaults, m_key))
            m_value = std::move(*stored);
    }

    // Sets the value and writes it (an unchanged value too, where the codec says so, so that a choice the user made
    // explicitly is kept even when it equals the fallback). Returns whether the value changed, which is when its
    // owner tells anybody.
    [[nodiscard]] bool assign(Defaults *defaults, Value value)
    {
        const bool changed = !(value == m_value);
        m_value = std::move(value);
        if (defaults && (changed || Codec::writeUnchanged))
            Codec::write(*defaults, m_key, m_value);
        return changed;
    }

private:
    QString m_key;
    Value m_value;
};
