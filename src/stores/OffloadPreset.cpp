/*
 * Converts a preset to and from its JSON record, hashes it, and words it as one line for display.
 * Writing leaves out absent optional members, and reading takes their absence as "none", so the
 * two must change together. The display line runs the folder template through levels(), which
 * splits it at slashes and hands each part to level() to replace the tokens.
 */
#include "stores/OffloadPreset.h"

#include "engine/QuickDump.h"
#include "engine/TemplateToken.h"
#include "platform/Text.h"
#include "stores/StoreJson.h"

#include <QStringList>

QString OffloadPreset::summary() const
{
    // A quick dump has its folder template derived by QuickDump, so the line describes that result
    // and not the stored text.
    const QString folders = quickDump ? QuickDump::folderTemplate(folderTemplate) : folderTemplate;
    QStringList pieces{folders.isEmpty() ? TemplateDescription::noFoldersText() : TemplateDescription::levels(folders)};
    if (quickDump)
        pieces.append(QStringLiteral("Quick dump"));
    // With the template "{date}/{project}", no quick dump and a threshold of 5, the whole line
    // reads "Date / Project · Skips < 5 s".
    if (skipShortClips)
        pieces.append(QStringLiteral("Skips < ") + QString::number(shortClipSeconds) + QStringLiteral(" s"));
    else
        pieces.append(QStringLiteral("Keeps short clips"));
    return pieces.join(QStringLiteral(" \u00B7 "));
}

QJsonObject OffloadPreset::toJsonObject() const
{
    QJsonObject object{
        {QStringLiteral("id"), StoreJson::uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("folderTemplate"), folderTemplate},
        {QStringLiteral("fileTemplate"), fileTemplate},
        {QStringLiteral("skipShortClips"), skipShortClips},
        {QStringLiteral("shortClipSeconds"), shortClipSeconds},
        {QStringLiteral("quickDump"), quickDump},
        {QStringLiteral("fileRules"), fileRules.toJsonObject()},
    };
    // Absent optionals get no member at all, not a null or an empty text.
    if (destinationPath)
        object.insert(QStringLiteral("destinationPath"), *destinationPath);
    if (cameraID)
        object.insert(QStringLiteral("cameraID"), StoreJson::uuidText(*cameraID));
    if (destinationBookmark)
        object.insert(QStringLiteral("destinationBookmark"), QString::fromLatin1(destinationBookmark->toBase64()));
    return object;
}

// Members are checked one after another and the first failure is returned, so a record with
// several faults reports just one. Values are checked for type only; ranges and names pass as they
// are.
Expected<OffloadPreset> OffloadPreset::fromJsonObject(const QJsonObject &object)
{
    const auto id = StoreJson::requiredUuid(object, QStringLiteral("id"));
    if (!id)
        return id.failure();
    const auto name = StoreJson::requiredString(object, QStringLiteral("name"));
    if (!name)
        return name.failure();
    const auto folder = StoreJson::requiredString(object, QStringLiteral("folderTemplate"));
    if (!folder)
        return folder.failure();
    const auto file = StoreJson::requiredString(object, QStringLiteral("fileTemplate"));
    if (!file)
        return file.failure();
    const auto skip = StoreJson::requiredBool(object, QStringLiteral("skipShortClips"));
    if (!skip)
        return skip.failure();
    const auto seconds = StoreJson::requiredInteger(object, QStringLiteral("shortClipSeconds"));
    if (!seconds)
        return seconds.failure();
    const auto quick = StoreJson::requiredBool(object, QStringLiteral("quickDump"));
    if (!quick)
        return quick.failure();
    const auto rulesObject = StoreJson::requiredObject(object, QStringLiteral("fileRules"));
    if (!rulesObject)
        return rulesObject.failure();
    // The optional members carry two layers: the outer one fails on a bad value, the inner one is
    // empty when the member is absent. Only the outer failure rejects the record.
    const auto destination = StoreJson::optionalString(object, QStringLiteral("destinationPath"));
    if (!destination)
        return destination.failure();
    const auto camera = StoreJson::optionalUuid(object, QStringLiteral("cameraID"));
    if (!camera)
        return camera.failure();
    const auto bookmark = StoreJson::optionalString(object, QStringLiteral("destinationBookmark"));
    if (!bookmark)
        return bookmark.failure();
    std::optional<QByteArray> destinationBookmark;
    // The strict option rejects stray characters instead of skipping them, so a damaged bookmark
    // isn't decoded into other bytes. Characters outside Latin-1 become "?", which isn't in the
    // Base64 alphabet, and fail as well.
    if (*bookmark) {
        // Base64, as a favorite keeps its bookmark.
        auto decoded = QByteArray::fromBase64Encoding((*bookmark)->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return Failure{QStringLiteral("The member “destinationBookmark” isn’t Base64 text.")};
        destinationBookmark = *decoded;
    }
    const auto rules = FileRules::fromJsonObject(*rulesObject);
    if (!rules)
        return Failure{QStringLiteral("The member “fileRules” isn’t a set of file rules.")};
    // The order is that of the struct's declaration. Neighbours of the same type, such as the
    // folder and file templates, would swap without a compiler error.
    return Expected{OffloadPreset{*id, *name, *destination, *folder, *file, *camera, *skip, *seconds, *quick, *rules,
                                  destinationBookmark}};
}

// Covers the members that equality compares, so equal presets hash alike. The has_value() flags
// tell an absent path or camera from an empty one; an absent and an empty bookmark share a hash,
// which costs a collision at most, as equality still separates them.
size_t qHash(const OffloadPreset &preset, size_t seed)
{
    return qHashMulti(seed, preset.id, preset.name, preset.destinationPath.value_or(QString()),
                      preset.destinationPath.has_value(), preset.folderTemplate, preset.fileTemplate,
                      preset.cameraID.value_or(QUuid()), preset.cameraID.has_value(), preset.skipShortClips,
                      preset.shortClipSeconds, preset.quickDump, preset.fileRules,
                      preset.destinationBookmark.value_or(QByteArray()));
}

namespace TemplateDescription {

QString noFoldersText()
{
    return QStringLiteral("No folders");
}

// Blank parts are dropped, so "/{date}//{project}/" gives the same "Date / Project" as the
// template without the extra slashes.
QString levels(const QString &folderTemplate)
{
    QStringList described;
    for (const QString &part : folderTemplate.split(u'/')) {
        const QString trimmed = Text::trimUnicodeSpaces(part);
        if (!trimmed.isEmpty())
            described.append(level(trimmed));
    }
    return described.join(QStringLiteral(" / "));
}

// Scans left to right, copying plain characters and replacing each closed brace pair. For
// "{date:yyyy}_A" the brace closes at index 10, the inner text "date:yyyy" yields the name "date",
// and the result is "Date_A".
QString level(const QString &level)
{
    QString result;
    qsizetype i = 0;
    while (i < level.size()) {
        const QChar c = level.at(i);
        // An opening brace that is never closed gives -1 and is copied as an ordinary character.
        const qsizetype close = c == u'{' ? level.indexOf(u'}', i + 1) : -1;
        if (close < 0) {
            result += c;
            ++i;
            continue;
        }
        const QString inner = level.mid(i + 1, close - i - 1);
        // What follows the first colon is left out of a known token's text. Empty braces yield no
        // pieces, so the empty inner text itself serves as the name.
        const QStringList pieces = inner.split(u':', Qt::SkipEmptyParts);
        const QString name = Text::lowercased(pieces.isEmpty() ? inner : pieces.first());
        auto token = TemplateTokens::fromRawValue(name);
        if (!token)
            token = TemplateTokens::fromAlias(name);
        if (token) {
            // An alias is shown under its token's own name, not as it was typed.
            const QString own = TemplateTokens::rawValue(*token);
            result += own.left(1).toUpper() + own.mid(1);
        } else {
            // An unknown token stays visible without its braces, colon part included.
            result += inner;
        }
        i = close + 1;
    }
    return result;
}

} // namespace TemplateDescription
