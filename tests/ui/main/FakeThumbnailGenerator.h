#pragma once

#include "ui/main/thumbnails/ThumbnailGenerator.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// A generator the test drives: it remembers every request and answers only when told to (or at once, when asked
// to), with a picture of the requested size or none.
class FakeThumbnailGenerator final : public ThumbnailGenerator
{
public:
    struct Request
    {
        int id;
        QString path;
        int pixelSize;
    };

    void generate(int requestID, const QString &path, int pixelSize, Done done) override
    {
        requests.append({requestID, path, pixelSize});
        if (answerAtOnce) {
            done(pictureFor(pixelSize));
            return;
        }
        pending.insert(requestID, std::move(done));
    }

    void cancel(int requestID) override { cancelled.append(requestID); }

    static QImage pictureFor(int pixelSize)
    {
        QImage image(pixelSize, pixelSize * 2 / 3, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }

    // Answers the request with a picture (or none); false when it is not pending.
    bool answer(int requestID, bool withPicture = true)
    {
        const auto found = pending.find(requestID);
        if (found == pending.end())
            return false;
        Done done = std::move(*found);
        pending.erase(found);
        const int pixels = requestFor(requestID).pixelSize;
        done(withPicture ? pictureFor(pixels) : QImage());
        return true;
    }

    Request requestFor(int requestID) const
    {
        for (const Request &r : requests) {
            if (r.id == requestID)
                return r;
        }
        return {-1, {}, 0};
    }

    // The newest request for `path`; -1 when there is none.
    int requestOf(const QString &path) const
    {
        for (qsizetype i = requests.size() - 1; i >= 0; --i) {
            if (requests.at(i).path == path)
                return requests.at(i).id;
        }
        return -1;
    }

    QList<int> pendingIDs() const { return pending.keys(); }

    bool answerAtOnce = false;
    QList<Request> requests;
    QList<int> cancelled;
    QMap<int, Done> pending;
};
