#pragma once

#include "app/support/Updates.h"

#include <QObject>

class QNetworkAccessManager;

// Reads an update feed over HTTPS: a small JSON text, never anything to run. Redirects may not leave HTTPS, the
// answer is capped at a few kilobytes, and a feed that does not answer in time counts as a failure.
class FeedFetcher : public QObject
{
    Q_OBJECT

public:
    explicit FeedFetcher(QObject *parent = nullptr);
    ~FeedFetcher() override;

    void fetch(const QUrl &feed, std::function<void(Expected<QByteArray>)> done);

    // As the checker wants it; the fetcher must outlive the checker's use of it.
    UpdateChecker::Fetch function();

    static constexpr qint64 maxBytes = 64 * 1024;
    static constexpr int timeoutMsecs = 30000;

private:
    QNetworkAccessManager *m_network;
};
