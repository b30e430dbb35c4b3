#pragma once

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

// The kind of a file on a card, decided by its extension alone.
class MediaCategory
{
public:
    // Declaration order is the order in which every list of categories is shown.
    enum Value : quint8 { video, photo, audio, other };

    constexpr MediaCategory(Value value = other) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // "video", "photo", "audio", "other": the stored and coded form.
    QString rawValue() const;
    static std::optional<MediaCategory> fromRawValue(QStringView raw);
    static const QList<MediaCategory> &allCases();

    // Video and photo are what a card is for; audio and other files travel along.
    bool isPrimaryMedia() const { return m_value == video || m_value == photo; }

    // Case-insensitive; an empty or unknown extension is `other`.
    static MediaCategory classify(QStringView extension);
    // The category of a file name or path, by the extension of its last component.
    static MediaCategory ofName(QStringView nameOrPath);

    // "Video", "Photo", "Audio", "Other": the category as a title and as the type a file name can carry.
    static QString title(MediaCategory category);
    // "3 video", "1 photo": the count line has no plural forms.
    static QString countText(MediaCategory category, qint64 count);

    // Lower-case extensions without the dot; disjoint.
    static const QSet<QString> &videoExtensions();
    static const QSet<QString> &photoExtensions();
    static const QSet<QString> &audioExtensions();

private:
    Value m_value;
};

inline size_t qHash(MediaCategory category, size_t seed = 0)
{
    return ::qHash(int(MediaCategory::Value(category)), seed);
}
