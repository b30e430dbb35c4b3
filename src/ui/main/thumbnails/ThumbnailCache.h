#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>

// The pictures already made, by cache key, bounded by a number of pictures and by a total cost (their bitmap bytes);
// when either bound is passed, the pictures used longest ago leave first.
class ThumbnailCache
{
public:
    ThumbnailCache(int countLimit, qint64 costLimit);

    // The picture under `key`, which counts as a use; a null image when there is none.
    QImage object(const QString &key);
    // Keeps `image` under `key` at `cost`; a picture that alone costs more than the limit is not kept.
    void insert(const QString &key, const QImage &image, qint64 cost);
    bool contains(const QString &key) const { return m_entries.contains(key); }

    int count() const { return int(m_entries.size()); }
    qint64 totalCost() const { return m_totalCost; }
    int countLimit() const { return m_countLimit; }
    qint64 costLimit() const { return m_costLimit; }

private:
    struct Entry
    {
        QImage image;
        qint64 cost = 0;
        std::list<QString>::iterator use;
    };

    void evict();

    int m_countLimit;
    qint64 m_costLimit;
    qint64 m_totalCost = 0;
    QHash<QString, Entry> m_entries;
    std::list<QString> m_uses; // most recent first
};
