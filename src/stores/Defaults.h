#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// A per-user key-value database of typed values: texts, Booleans, integers, doubles, dates, data, and lists and maps
// of these. A value comes back with the kind it was stored with, and a missing key is told apart from a stored value.
class Defaults
{
public:
    virtual ~Defaults() = default;

    // The stored value, or an invalid QVariant when the key is absent.
    virtual QVariant object(const QString &key) const = 0;
    // Stores the value at once; an invalid QVariant removes the key.
    virtual void setObject(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual QStringList keys() const = 0;

    bool contains(const QString &key) const { return object(key).isValid(); }

    // The lenient readings. A Boolean reads a stored Boolean, a number (non-zero is true) or a text ("YES", "true",
    // "1"… are true); anything else, or nothing, is false.
    bool boolValue(const QString &key) const;
    // A stored text, or a number as its decimal text.
    std::optional<QString> string(const QString &key) const;
    // A stored list whose every element is a text.
    std::optional<QStringList> stringList(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;

    // The strict readings: only a value stored as exactly that kind counts.
    std::optional<bool> storedBool(const QString &key) const;
    std::optional<qint64> storedInteger(const QString &key) const;

    void setBool(const QString &key, bool value) { setObject(key, QVariant(value)); }
    void setInteger(const QString &key, qint64 value) { setObject(key, QVariant(qlonglong(value))); }
    void setString(const QString &key, const QString &value) { setObject(key, QVariant(value)); }
    void setStringList(const QString &key, const QStringList &value) { setObject(key, QVariant(value)); }
    void setData(const QString &key, const QByteArray &value) { setObject(key, QVariant(value)); }
};
