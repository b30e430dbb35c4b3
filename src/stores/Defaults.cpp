/*
 * Turns the untyped values that object returns into the types callers ask for. boolValue and
 * string also convert from other kinds, while the remaining readers accept only matching types. An
 * absent key arrives as an invalid QVariant and falls through the type checks to false or to no
 * value.
 */
#include "stores/Defaults.h"

namespace {

// Bool isn't listed, so for a stored true both storedInteger and string give nothing.
bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant &value)
{
    return isInteger(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A text is true when, after blanks, an optional sign and leading zeros, it starts with Y, T or a digit 1…9.
bool textIsTrue(const QString &text)
{
    // For " -007" the blank, the sign and both zeros are skipped, and the 7 makes it true. "000"
    // runs out of characters and "0.5" stops at the point, so both are false.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

} // namespace

bool Defaults::boolValue(const QString &key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0.0;
    if (value.typeId() == QMetaType::QString)
        return textIsTrue(value.toString());
    return false;
}

std::optional<QString> Defaults::string(const QString &key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (isNumber(value))
        return value.toString();
    return std::nullopt;
}

std::optional<QStringList> Defaults::stringList(const QString &key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    // One element of another kind rejects the whole list instead of being dropped; an empty list
    // comes back as an empty list, not as no value.
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

std::optional<QByteArray> Defaults::data(const QString &key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return std::nullopt;
}

// A stored integer 1 gives nothing here, though boolValue reads it as true.
std::optional<bool> Defaults::storedBool(const QString &key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

std::optional<qint64> Defaults::storedInteger(const QString &key) const
{
    const QVariant value = object(key);
    if (isInteger(value))
        return value.toLongLong();
    return std::nullopt;
}
