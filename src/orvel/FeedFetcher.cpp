/*
 * Downloads an update feed and hands its bytes, or a failure, to a callback. An unusable address
 * is answered at once, inside fetch; otherwise the answer comes when the reply finishes.
 */
#include "orvel/FeedFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

FeedFetcher::FeedFetcher(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
}

FeedFetcher::~FeedFetcher() = default;

UpdateChecker::Fetch FeedFetcher::function()
{
    // The guarded pointer lets a call made after the fetcher is gone answer with a failure.
    QPointer<FeedFetcher> self(this);
    return [self](const QUrl &feed, std::function<void(Expected<QByteArray>)> done) {
        if (self)
            self->fetch(feed, std::move(done));
        else
            done(Failure{QStringLiteral("Orvel is quitting.")});
    };
}

void FeedFetcher::fetch(const QUrl &feed, std::function<void(Expected<QByteArray>)> done)
{
    if (!UpdateFeed::isUsableFeed(feed)) {
        done(Failure{QStringLiteral("The update address isn’t a secure (https) address.")});
        return;
    }
    QNetworkRequest request(feed);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMsecs);
    QNetworkReply *reply = m_network->get(request);
    // Stops a body that passes 65536 bytes while still arriving; abort also emits finished, so the
    // handler below reports it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            done(Failure{reply->errorString()});
            return;
        }
        // Redirects may have changed the address, so the final one is checked.
        if (reply->url().scheme() != QStringLiteral("https")) {
            done(Failure{QStringLiteral("The update address isn’t a secure (https) address.")});
            return;
        }
        // Reading one byte past the limit tells a body of exactly 65536 bytes, which passes, from
        // a longer one.
        const QByteArray bytes = reply->read(maxBytes + 1);
        if (bytes.size() > maxBytes) {
            done(Failure{QStringLiteral("The update information is too large.")});
            return;
        }
        done(Expected{bytes});
    });
}
