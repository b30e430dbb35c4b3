#pragma once

#include <QImage>
#include <QString>

#include <functional>

// What makes the pictures behind the thumbnail provider: one request per picture, answered once on the main thread
// with an image or a null image, and cancellable, after which it answers soon with a null image.
class ThumbnailGenerator
{
public:
    using Done = std::function<void(QImage)>;

    virtual ~ThumbnailGenerator() = default;
    // Makes the picture of the file at `path`, fitting a square of `pixelSize`; `done` runs on the main thread.
    virtual void generate(int requestID, const QString &path, int pixelSize, Done done) = 0;
    virtual void cancel(int requestID) = 0;
};
