#pragma once

#include "platform/Expected.h"
#include "scanning/FileRules.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// A named bundle of one offload setup. The record enforces nothing: names are cleaned by the preset store and the
// threshold is clamped by the settings when the preset is applied.
struct OffloadPreset
{
    QUuid id;
    QString name;
    std::optional<QString> destinationPath;
    QString folderTemplate;
    QString fileTemplate;
    std::optional<QUuid> cameraID;
    bool skipShortClips = true;
    qint64 shortClipSeconds = 5;
    bool quickDump = false;
    FileRules fileRules;
    // What finds the destination's folder on its drive wherever the drive is mounted (see FolderBookmark): the folder
    // it names is the preset's, whatever mount point its path went through. None in presets saved before it was kept.
    std::optional<QByteArray> destinationBookmark;

    // "Date / Project · Quick dump · Skips < 5 s": the line under the preset's name.
    QString summary() const;

    // One element of "presets.json"; reading fails as a whole on a missing or mistyped member.
    QJsonObject toJsonObject() const;
    static Expected<OffloadPreset> fromJsonObject(const QJsonObject &object);

    friend bool operator==(const OffloadPreset &, const OffloadPreset &) = default;
};

size_t qHash(const OffloadPreset &preset, size_t seed = 0);

// Folder templates as readable text: "{date}/{project}" reads "Date / Project".
namespace TemplateDescription {

QString levels(const QString &folderTemplate);
QString level(const QString &level);

// The first piece of a summary when a preset makes no folders.
QString noFoldersText();

} // namespace TemplateDescription
