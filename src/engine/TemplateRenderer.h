#pragma once

#include "engine/NamingContext.h"
#include "engine/NamingTemplate.h"
#include "scanning/Clip.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Turns parsed templates into names for one clip. Every token value is made safe as a name before it is used, and
// every finished name is cut to a length all common file systems accept.
namespace TemplateRenderer {

// The characters whose runs join tokens: "_", "-" and space. A folder level drops one next to an empty value.
const QString &joiners();

// The longest finished name, in user-perceived characters.
inline constexpr qsizetype maxNameLength = 180;

// A file template split at its first {seq} and rendered for one clip, so that the planner can try numbers.
struct FileStem
{
    QString before;              // rendered text before {seq}; the whole rendering without one
    std::optional<int> padding;  // digits of the number: the token's padding or 4; none without {seq}
    QString after;               // rendered text after {seq}
    QString fixedAfter;          // the leading stretch of `after` that no per-file token (time, type, original,
                                 // seq, ext) follows into
    bool afterIsFixed = true;    // no per-file token after {seq}, so fixedAfter == after

    // The finished file name, without extension, for a sequence number (or without one).
    QString name(std::optional<qint64> sequence) const;

    friend bool operator==(const FileStem &, const FileStem &) = default;
};

// One folder level's name, not yet finished. A joiner next to a token that renders empty goes with it.
// Without a date the clip's creation date is used, else its modification date, else the current time.
QString renderLevel(const TemplateLevel &parts, const Clip &file, const NamingContext &context,
                    const std::optional<QDateTime> &date = std::nullopt);

// The file template rendered around its sequence number. Joiners stay, empty values or not.
FileStem fileStem(const NamingTemplate &fileTemplate, const Clip &file, const NamingContext &context,
                  const std::optional<QDateTime> &date = std::nullopt);

// The final form of any rendered name: made safe, cut to maxNameLength characters, never empty ("Untitled"), and
// never ending in a partial suffix (".orvel-partial" becomes ".orvel_partial").
QString finish(const QString &name);
// The final form of a file's extension: one that would make the name end in a partial suffix ("orvel-partial",
// "pimbrook-partial", any case) has its "-" turned into "_"; every other extension stays as it is.
QString finishExtension(const QString &ext);

// Digits of a sequence number, zero-padded on the left to at least the given width.
QString sequenceText(qint64 sequence, int padding);

} // namespace TemplateRenderer
