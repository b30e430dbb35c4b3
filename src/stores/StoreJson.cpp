/*
 * Turns members of a JSON object into typed values or a sentence saying what is wrong. The
 * required readers go through memberOfKind(), which finds the member and tests its kind before
 * anything is converted; the optional ones look the value up themselves so that absent and null
 * can succeed. The UUID readers build on the text readers and pass their failures on unchanged.
 */
#include "stores/StoreJson.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>

namespace StoreJson {

namespace {

QString missing(const QString &key)
{
    return QStringLiteral("The member “%1” is missing.").arg(key);
}

QString wrongKind(const QString &key, const QString &kind)
{
    return QStringLiteral("The member “%1” isn’t %2.").arg(key, kind);
}

Expected<QJsonValue> member(const QJsonObject &object, const QString &key)
{
    // An explicit null counts as present here, so a required member that is null is reported as
    // being of the wrong kind, not as missing.
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isUndefined())
        return Failure{missing(key)};
    return Expected<QJsonValue>{QJsonValue(*it)};
}

// The member when it is present and of the kind `is` accepts.
template<typename Is>
Expected<QJsonValue> memberOfKind(const QJsonObject &object, const QString &key, Is is, const QString &kind)
{
    Expected<QJsonValue> value = member(object, key);
    // A failed lookup skips the kind test and keeps its own sentence about the missing member.
    if (value && !is(*value))
        return Failure{wrongKind(key, kind)};
    return value;
}

} // namespace

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    // The pattern decides before QUuid sees the text, because QUuid::fromString() also takes
    // braces and answers bad input with a null id instead of a failure. \z, unlike $, refuses a
    // trailing line break.
    static const QRegularExpression form(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

Expected<QString> requiredString(const QJsonObject &object, const QString &key)
{
    const auto value = memberOfKind(object, key, std::mem_fn(&QJsonValue::isString), QStringLiteral("a text"));
    if (!value)
        return value.failure();
    return Expected{value->toString()};
}

Expected<bool> requiredBool(const QJsonObject &object, const QString &key)
{
    const auto value = memberOfKind(object, key, std::mem_fn(&QJsonValue::isBool), QStringLiteral("true or false"));
    if (!value)
        return value.failure();
    return Expected{value->toBool()};
}

Expected<qint64> requiredInteger(const QJsonObject &object, const QString &key)
{
    // JSON has one number kind; a whole number within the 64-bit range counts as an integer.
    const auto whole = [](const QJsonValue &value) {
        const double number = value.toDouble();
        return value.isDouble() && std::trunc(number) == number && std::abs(number) <= 9.2e18;
    };
    const auto value = memberOfKind(object, key, whole, QStringLiteral("a whole number"));
    if (!value)
        return value.failure();
    return Expected{value->toInteger()};
}

Expected<QJsonArray> requiredArray(const QJsonObject &object, const QString &key)
{
    const auto value = memberOfKind(object, key, std::mem_fn(&QJsonValue::isArray), QStringLiteral("a list"));
    if (!value)
        return value.failure();
    return Expected{value->toArray()};
}

Expected<QJsonObject> requiredObject(const QJsonObject &object, const QString &key)
{
    const auto value = memberOfKind(object, key, std::mem_fn(&QJsonValue::isObject), QStringLiteral("an object"));
    if (!value)
        return value.failure();
    return Expected{value->toObject()};
}

Expected<QUuid> requiredUuid(const QJsonObject &object, const QString &key)
{
    const auto text = requiredString(object, key);
    if (!text)
        return text.failure();
    const auto id = parseUuid(*text);
    if (!id)
        return Failure{wrongKind(key, QStringLiteral("a UUID"))};
    return Expected{*id};
}

Expected<std::optional<QString>> optionalString(const QJsonObject &object, const QString &key)
{
    // value() answers an absent key with undefined, so one test covers both absent and null.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return Expected{std::optional<QString>()};
    if (!value.isString())
        return Failure{wrongKind(key, QStringLiteral("a text"))};
    return Expected{std::optional<QString>(value.toString())};
}

Expected<std::optional<QUuid>> optionalUuid(const QJsonObject &object, const QString &key)
{
    const auto text = optionalString(object, key);
    if (!text)
        return text.failure();
    // The outer result says whether reading succeeded, the inner one whether there is a text; the
    // inner one must be tested before it is dereferenced twice below.
    if (!*text)
        return Expected{std::optional<QUuid>()};
    const auto id = parseUuid(**text);
    if (!id)
        return Failure{wrongKind(key, QStringLiteral("a UUID"))};
    return Expected{id};
}

} // namespace StoreJson
