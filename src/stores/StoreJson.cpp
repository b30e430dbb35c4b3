#include "stores/StoreJson.h"

#include <QRegularExpression>

#include <cmath>

namespace StoreJson {

QString fail(QString *error, const QString &sentence)
{
    if (error->isEmpty())
        *error = sentence;
    return *error;
}

namespace {

QString missing(const QString &key)
{
    return QStringLiteral("The member “%1” is missing.").arg(key);
}

QString wrongKind(const QString &key, const QString &kind)
{
    return QStringLiteral("The member “%1” isn’t %2.").arg(key, kind);
}

std::optional<QJsonValue> member(const QJsonObject &object, const QString &key, QString *error)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isUndefined()) {
        fail(error, missing(key));
        return std::nullopt;
    }
    return *it;
}

} // namespace

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

std::optional<QString> requiredString(const QJsonObject &object, const QString &key, QString *error)
{
    const auto value = member(object, key, error);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        fail(error, wrongKind(key, QStringLiteral("a text")));
        return std::nullopt;
    }
    return value->toString();
}

std::optional<bool> requiredBool(const QJsonObject &object, const QString &key, QString *error)
{
    const auto value = member(object, key, error);
    if (!value)
        return std::nullopt;
    if (!value->isBool()) {
        fail(error, wrongKind(key, QStringLiteral("true or false")));
        return std::nullopt;
    }
    return value->toBool();
}

std::optional<qint64> requiredInteger(const QJsonObject &object, const QString &key, QString *error)
{
    const auto value = member(object, key, error);
    if (!value)
        return std::nullopt;
    const double number = value->toDouble();
    // JSON has one number kind; a whole number within the 64-bit range counts as an integer.
    if (!value->isDouble() || std::trunc(number) != number || std::abs(number) > 9.2e18) {
        fail(error, wrongKind(key, QStringLiteral("a whole number")));
        return std::nullopt;
    }
    return value->toInteger();
}

std::optional<QJsonArray> requiredArray(const QJsonObject &object, const QString &key, QString *error)
{
    const auto value = member(object, key, error);
    if (!value)
        return std::nullopt;
    if (!value->isArray()) {
        fail(error, wrongKind(key, QStringLiteral("a list")));
        return std::nullopt;
    }
    return value->toArray();
}

std::optional<QJsonObject> requiredObject(const QJsonObject &object, const QString &key, QString *error)
{
    const auto value = member(object, key, error);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        fail(error, wrongKind(key, QStringLiteral("an object")));
        return std::nullopt;
    }
    return value->toObject();
}

std::optional<QUuid> requiredUuid(const QJsonObject &object, const QString &key, QString *error)
{
    const auto text = requiredString(object, key, error);
    if (!text)
        return std::nullopt;
    const auto id = parseUuid(*text);
    if (!id)
        fail(error, wrongKind(key, QStringLiteral("a UUID")));
    return id;
}

bool optionalString(const QJsonObject &object, const QString &key, std::optional<QString> *out, QString *error)
{
    out->reset();
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString()) {
        fail(error, wrongKind(key, QStringLiteral("a text")));
        return false;
    }
    *out = value.toString();
    return true;
}

bool optionalUuid(const QJsonObject &object, const QString &key, std::optional<QUuid> *out, QString *error)
{
    std::optional<QString> text;
    if (!optionalString(object, key, &text, error))
        return false;
    out->reset();
    if (!text)
        return true;
    *out = parseUuid(*text);
    if (!*out) {
        fail(error, wrongKind(key, QStringLiteral("a UUID")));
        return false;
    }
    return true;
}

} // namespace StoreJson
