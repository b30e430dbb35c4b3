/*
 * Keeps pictures in a hash for lookup and their keys in a list ordered by use. Each entry holds
 * the iterator of its own key, so moving or removing it needs no search.
 */
#include "ui/main/thumbnails/ThumbnailCache.h"

ThumbnailCache::ThumbnailCache(int countLimit, qint64 costLimit) : m_countLimit(countLimit), m_costLimit(costLimit) {}

QImage ThumbnailCache::object(const QString &key)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return {};
    // splice moves the node without invalidating the stored iterator.
    m_uses.splice(m_uses.begin(), m_uses, found->use);
    return found->image;
}

void ThumbnailCache::insert(const QString &key, const QImage &image, qint64 cost)
{
    // The old picture goes even when the new one is then refused.
    if (const auto found = m_entries.find(key); found != m_entries.end()) {
        m_totalCost -= found->cost;
        m_uses.erase(found->use);
        m_entries.erase(found);
    }
    if (image.isNull() || cost < 0 || cost > m_costLimit || m_countLimit <= 0)
        return;
    m_uses.push_front(key);
    m_entries.insert(key, Entry{image, cost, m_uses.begin()});
    m_totalCost += cost;
    evict();
}

void ThumbnailCache::evict()
{
    while (!m_uses.empty() && (m_entries.size() > m_countLimit || m_totalCost > m_costLimit)) {
        // Copied, because pop_back destroys the string in the list.
        const QString oldest = m_uses.back();
        m_uses.pop_back();
        const auto found = m_entries.find(oldest);
        m_totalCost -= found->cost;
        m_entries.erase(found);
    }
}
