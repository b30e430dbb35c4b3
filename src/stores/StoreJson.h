#pragma once

#include "platform/Expected.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// Strict reading of the stores' JSON: a required member that is missing or of the wrong kind makes the reading fail
// with a sentence saying which member; ids are UUID texts in the 8-4-4-4-12 form.
namespace StoreJson {

// The 36-character upper-case form the files carry.
QString uuidText(const QUuid &id);
// Accepts the 8-4-4-4-12 hexadecimal form in either case, and nothing else (no braces, no other lengths).
std::optional<QUuid> parseUuid(const QString &text);

// Each reader fails with a sentence naming the member when it does not qualify.
Expected<QString> requiredString(const QJsonObject &object, const QString &key);
Expected<bool> requiredBool(const QJsonObject &object, const QString &key);
Expected<qint64> requiredInteger(const QJsonObject &object, const QString &key);
Expected<QJsonArray> requiredArray(const QJsonObject &object, const QString &key);
Expected<QJsonObject> requiredObject(const QJsonObject &object, const QString &key);
Expected<QUuid> requiredUuid(const QJsonObject &object, const QString &key);

// Optional members: absent or null is a success with nothing in it; a present value of the wrong kind fails.
Expected<std::optional<QString>> optionalString(const QJsonObject &object, const QString &key);
Expected<std::optional<QUuid>> optionalUuid(const QJsonObject &object, const QString &key);

} // namespace StoreJson
