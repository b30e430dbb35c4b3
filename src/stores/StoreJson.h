#pragma once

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

// Each reader sets `error` (when it is still empty) and returns nothing when the member does not qualify.
std::optional<QString> requiredString(const QJsonObject &object, const QString &key, QString *error);
std::optional<bool> requiredBool(const QJsonObject &object, const QString &key, QString *error);
std::optional<qint64> requiredInteger(const QJsonObject &object, const QString &key, QString *error);
std::optional<QJsonArray> requiredArray(const QJsonObject &object, const QString &key, QString *error);
std::optional<QJsonObject> requiredObject(const QJsonObject &object, const QString &key, QString *error);
std::optional<QUuid> requiredUuid(const QJsonObject &object, const QString &key, QString *error);

// Optional members: absent or null is `true` with nothing in `out`; a present value of the wrong kind fails.
bool optionalString(const QJsonObject &object, const QString &key, std::optional<QString> *out, QString *error);
bool optionalUuid(const QJsonObject &object, const QString &key, std::optional<QUuid> *out, QString *error);

// "The data couldn’t be read because …" style sentence for a decoding failure.
QString fail(QString *error, const QString &sentence);

} // namespace StoreJson
