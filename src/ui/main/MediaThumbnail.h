#pragma once

#include "platform/DeviceWork.h"
#include "scanning/Clip.h"
#include "ui/main/thumbnails/ThumbnailKey.h"
#include "ui/main/thumbnails/ThumbnailProvider.h"
#include "ui/theme/MotionValue.h"
#include "ui/theme/ThemeWatcher.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPainter;

// The loading state of one shown thumbnail: the picture last loaded and the key it was loaded for, and the one
// request in flight. A picture is only ever shown for the key it was loaded for; a new key shows the fallback until
// its own picture is known, unless the cache has it already.
class MediaThumbnailLoader : public QObject
{
    Q_OBJECT

public:
    // The picture fades in on `context`'s clock.
    MediaThumbnailLoader(ThumbnailProvider *provider, const MotionContext &context, QObject *parent = nullptr);
    ~MediaThumbnailLoader() override;

    // The thumbnail is on screen for `key`, or about to come on screen: shows a cached picture at once, else asks the
    // provider (once per key) at `rank` (the provider's order: 0 for a picture on screen), and moves a request still
    // waiting to a new rank. A picture that has to be waited for fades in over 0.2 seconds on an ease-out when it
    // arrives (at once with reduced motion).
    void show(const Clip &clip, const ThumbnailKey &key, int rank = 0);
    // The thumbnail left the screen: its request is cancelled; the picture stays for a quick return.
    void hide();

    // The picture for the current key, or a null image; and how opaque it is drawn while it fades in.
    QImage image() const;
    double imageOpacity() const;
    bool isLoading() const { return m_ticket != 0; }
    static constexpr double fadeSeconds = 0.2;
    const std::optional<ThumbnailKey> &currentKey() const { return m_currentKey; }

Q_SIGNALS:
    void changed();

private:
    QPointer<ThumbnailProvider> m_provider;
    std::optional<ThumbnailKey> m_currentKey;
    std::optional<ThumbnailKey> m_loadedKey;
    QImage m_image;
    ThumbnailProvider::Ticket m_ticket = 0;
    WorkGeneration m_load; // the newest load; an answer to an older one is dropped
    MotionValue m_fade;
};

// How a thumbnail is drawn: the picture filling its frame, or the neutral fallback with the file's symbol (and, in
// the large form, its extension).
namespace MediaThumbnailPainter {

struct Look
{
    double points = 180;   // the requested side, which sizes the fallback symbol
    bool compact = false;  // the list's small form: no extension, a relatively larger symbol
    bool dark = false;
    double saturation = 1; // 0.25 for files that stay behind or were offloaded before
};

// max(9, 0.4 × points) compact, max(12, 0.16 × points) otherwise.
double symbolSize(double points, bool compact);
void paint(QPainter &painter, const QRectF &frame, const QString &fileName, const QImage &image, double imageOpacity,
           const Look &look);

} // namespace MediaThumbnailPainter

// The square thumbnail of one file as a widget, for the rows of the media lists (44 points, compact). It asks for
// its picture only while it is visible.
class MediaThumbnail : public QWidget
{
    Q_OBJECT

public:
    MediaThumbnail(const Clip &clip, ThumbnailProvider *provider, double points, bool compact,
                   QWidget *parent = nullptr);

    void setClip(const Clip &clip);
    const Clip &clip() const { return m_clip; }
    MediaThumbnailLoader &loader() { return m_loader; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void load();

    ThemeWatcher m_theme;
    Clip m_clip;
    double m_points;
    bool m_compact;
    MediaThumbnailLoader m_loader;
};
