/*
 * Decides when a wizard page may be left, turns the answers into a preset, and stores and restores
 * them as JSON. canLeave() and makePreset() both take the file template from
 * effectiveFileTemplate(), so the template that was checked is the one the preset gets. toJson()
 * and fromJson() must agree on keys and types: a field added to only one of them is lost or makes
 * every restore fail. Restoring checks types only, not whether the templates parse, so canLeave()
 * still has to run on a restored draft.
 */
#include "app/onboarding/OnboardingDraft.h"

#include "engine/NamingTemplate.h"
#include "engine/NamingTemplates.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cmath>

namespace OnboardingText {

QString trimmedHorizontally(const QString &text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    // For "  A B\t" start is 2 and end is 5, which gives "A B"; inner spaces stay. In a text of
    // blanks only, start reaches end, the second loop never runs and the result is empty.
    return text.mid(start, end - start);
}

} // namespace OnboardingText

QString OnboardingDraft::effectiveFileTemplate() const
{
    return renameFiles ? fileTemplate : QStringLiteral("{original}");
}

bool OnboardingDraft::canLeave(OnboardingStep step) const
{
    switch (step) {
    case OnboardingStep::splash:
    case OnboardingStep::template_:
    case OnboardingStep::done:
        return true;
    case OnboardingStep::destination:
        return destinationPath.has_value();
    case OnboardingStep::folders:
        return NamingTemplate::parse(folderTemplate, NamingTemplate::Kind::folder).parsed.has_value();
    case OnboardingStep::naming:
        // While renaming is off, a faulty template typed earlier is not looked at and cannot block
        // the page.
        return NamingTemplate::parse(effectiveFileTemplate(), NamingTemplate::Kind::file).parsed.has_value();
    case OnboardingStep::review:
        // Saving needs everything at once, so the earlier pages' conditions are tested again
        // together with the name. A name of only spaces and tabs blocks here.
        return NamingTemplates::make(folderTemplate, effectiveFileTemplate()).has_value()
               && destinationPath.has_value() && !OnboardingText::trimmedHorizontally(presetName).isEmpty();
    }
    // Reached only by a value outside the enumeration; such a step cannot be left.
    return false;
}

OffloadPreset OnboardingDraft::makePreset(const FileRules &fileRules) const
{
    OffloadPreset preset;
    // Each call makes a new id, so two calls on the same draft give two different presets.
    preset.id = QUuid::createUuid();
    const QString trimmed = OnboardingText::trimmedHorizontally(presetName);
    // The fallback serves callers that did not go through the review check, which refuses a blank
    // name.
    preset.name = trimmed.isEmpty() ? OnboardingStarters::presetName(starter) : trimmed;
    preset.destinationPath = destinationPath;
    preset.folderTemplate = folderTemplate;
    preset.fileTemplate = effectiveFileTemplate();
    preset.cameraID = std::nullopt;
    preset.skipShortClips = skipShortClips;
    preset.shortClipSeconds = shortClipSeconds;
    preset.quickDump = false;
    preset.fileRules = fileRules;
    return preset;
}

QByteArray OnboardingDraft::toJson() const
{
    QJsonObject object;
    // Stored as text, not as the enumerator's number, so reordering the enumeration does not
    // change what a stored draft means.
    object.insert(QStringLiteral("starter"), OnboardingStarters::rawValue(starter));
    object.insert(QStringLiteral("presetName"), presetName);
    object.insert(QStringLiteral("nameEdited"), nameEdited);
    // The key is left out rather than written as null: fromJson() reads absence as no destination
    // but rejects a null.
    if (destinationPath)
        object.insert(QStringLiteral("destinationPath"), *destinationPath);
    object.insert(QStringLiteral("makeDefaultDestination"), makeDefaultDestination);
    object.insert(QStringLiteral("folderTemplate"), folderTemplate);
    object.insert(QStringLiteral("renameFiles"), renameFiles);
    object.insert(QStringLiteral("fileTemplate"), fileTemplate);
    object.insert(QStringLiteral("skipShortClips"), skipShortClips);
    object.insert(QStringLiteral("shortClipSeconds"), qint64(shortClipSeconds));
    object.insert(QStringLiteral("ejectAfterOffload"), ejectAfterOffload);
    object.insert(QStringLiteral("playSuccessSound"), playSuccessSound);
    object.insert(QStringLiteral("askToImport"), askToImport);
    object.insert(QStringLiteral("useNow"), useNow);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

namespace {

// A required member of one JSON type; false when it is missing or of another type.
bool readString(const QJsonObject &object, const char *key, QString &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key yields an undefined value, so this one test covers both absence and a wrong
    // type. On failure `out` keeps what it had.
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool readBool(const QJsonObject &object, const char *key, bool &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

// JSON numbers arrive as doubles: only a whole number within the 64-bit range counts.
bool readInteger(const QJsonObject &object, const char *key, qint64 &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The limit lies just below 2^53 (9007199254740992), up to which a double holds every whole
    // number exactly. 5.0 is read as 5, while 5.5 and 1e16 are refused.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        return false;
    out = qint64(number);
    return true;
}

} // namespace

std::optional<OnboardingDraft> OnboardingDraft::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    OnboardingDraft draft;
    QString starter;
    if (!readString(object, "starter", starter))
        return std::nullopt;
    const std::optional<OnboardingStarter> known = OnboardingStarters::fromRawValue(starter);
    if (!known)
        return std::nullopt;
    draft.starter = *known;

    // Presence is tested apart from type, so a key with a non-string value fails the whole draft
    // instead of passing as no destination.
    if (object.contains(QStringLiteral("destinationPath"))) {
        QString path;
        if (!readString(object, "destinationPath", path))
            return std::nullopt;
        draft.destinationPath = path;
    }
    // The chain stops at the first bad member and leaves the draft half filled with defaults; that
    // draft is never returned.
    const bool complete = readString(object, "presetName", draft.presetName)
                          && readBool(object, "nameEdited", draft.nameEdited)
                          && readBool(object, "makeDefaultDestination", draft.makeDefaultDestination)
                          && readString(object, "folderTemplate", draft.folderTemplate)
                          && readBool(object, "renameFiles", draft.renameFiles)
                          && readString(object, "fileTemplate", draft.fileTemplate)
                          && readBool(object, "skipShortClips", draft.skipShortClips)
                          && readInteger(object, "shortClipSeconds", draft.shortClipSeconds)
                          && readBool(object, "ejectAfterOffload", draft.ejectAfterOffload)
                          && readBool(object, "playSuccessSound", draft.playSuccessSound)
                          && readBool(object, "askToImport", draft.askToImport)
                          && readBool(object, "useNow", draft.useNow);
    if (!complete)
        return std::nullopt;
    return draft;
}
