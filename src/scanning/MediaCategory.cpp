/*
 * Decides what kind of file a name stands for and turns that kind into text and back. A name or
 * path goes through ofName to its extension, and classify looks the lowercased extension up in
 * three fixed sets, with `other` as the answer when none holds it. The sets and the list of cases
 * are built on first use and then shared by reference.
 */
#include "scanning/MediaCategory.h"

#include "platform/Text.h"
#include "scanning/FileName.h"

namespace {

QSet<QString> setOf(std::initializer_list<const char16_t *> members)
{
    QSet<QString> set;
    for (const char16_t *member : members)
        set.insert(QString::fromUtf16(member));
    return set;
}

} // namespace

QString MediaCategory::rawValue() const
{
    switch (m_value) {
    case video:
        return QStringLiteral("video");
    case photo:
        return QStringLiteral("photo");
    case audio:
        return QStringLiteral("audio");
    case other:
        break;
    }
    return QStringLiteral("other");
}

std::optional<MediaCategory> MediaCategory::fromRawValue(QStringView raw)
{
    // Compares with the output of rawValue, so the two directions cannot drift apart. The match is
    // exact: "video" is found, "Video" gives nothing.
    for (MediaCategory category : allCases()) {
        if (raw == category.rawValue())
            return category;
    }
    return std::nullopt;
}

const QList<MediaCategory> &MediaCategory::allCases()
{
    static const QList<MediaCategory> cases{video, photo, audio, other};
    return cases;
}

const QSet<QString> &MediaCategory::videoExtensions()
{
    // Entries must be lower case, because classify lowercases only the extension it is given; an
    // entry "MOV" would match no file.
    static const QSet<QString> set = setOf({u"mp4", u"mov", u"m4v", u"mxf", u"braw", u"r3d", u"crm", u"mts", u"m2ts",
                                            u"avi", u"mkv", u"insv", u"360"});
    return set;
}

const QSet<QString> &MediaCategory::photoExtensions()
{
    static const QSet<QString> set =
        setOf({u"jpg", u"jpeg", u"heic", u"heif", u"png", u"tif", u"tiff", u"dng", u"arw", u"cr2", u"cr3", u"nef",
               u"raf", u"orf", u"rw2", u"srw", u"pef", u"gpr", u"insp"});
    return set;
}

const QSet<QString> &MediaCategory::audioExtensions()
{
    static const QSet<QString> set = setOf({u"wav", u"mp3", u"aac", u"m4a", u"bwf", u"aif", u"aiff", u"flac"});
    return set;
}

MediaCategory MediaCategory::classify(QStringView extension)
{
    if (extension.isEmpty())
        return other;
    const QString lower = Text::lowercased(extension.toString());
    // The sets share no extension, so the order of these three lookups does not affect the result.
    // An extension added to two sets would go to the first one asked.
    if (videoExtensions().contains(lower))
        return video;
    if (photoExtensions().contains(lower))
        return photo;
    if (audioExtensions().contains(lower))
        return audio;
    return other;
}

MediaCategory MediaCategory::ofName(QStringView nameOrPath)
{
    return classify(FileName::extension(nameOrPath));
}

QString MediaCategory::title(MediaCategory category)
{
    switch (category) {
    case video:
        return QStringLiteral("Video");
    case photo:
        return QStringLiteral("Photo");
    case audio:
        return QStringLiteral("Audio");
    case other:
        break;
    }
    return QStringLiteral("Other");
}

QString MediaCategory::countText(MediaCategory category, qint64 count)
{
    // Uses the stored form as the visible word, so a change to rawValue would alter this text as
    // well as what fromRawValue accepts.
    return QString::number(count) + u' ' + category.rawValue();
}
