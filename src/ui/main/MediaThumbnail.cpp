/*
 * Loads the picture of one file and paints it, or a fallback in its place. The widget calls its
 * loader's show when it appears and hide when it disappears; the loader takes the picture from the
 * provider's cache or starts a request, and emits changed, on which the widget repaints. Painting
 * reads the loader's image and opacity at that moment and keeps no state of its own. The loaded
 * key and the current key together decide whether a picture may be shown, so a new file has to go
 * through show.
 */
#include "ui/main/MediaThumbnail.h"

#include "scanning/FileName.h"
#include "ui/main/thumbnails/MediaPreviewSupport.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <memory>

MediaThumbnailLoader::MediaThumbnailLoader(ThumbnailProvider *provider, const MotionContext &context, QObject *parent)
    : QObject(parent), m_provider(provider), m_fade(context, [this] { Q_EMIT changed(); }, 1.0)
{
}

MediaThumbnailLoader::~MediaThumbnailLoader()
{
    // The provider's callback captures this loader, so a waiting request is cancelled before the
    // loader goes.
    hide();
}

void MediaThumbnailLoader::show(const Clip &clip, const ThumbnailKey &key, int rank)
{
    if (m_currentKey == key && m_ticket != 0) {
        if (m_provider)
            m_provider->setRank(m_ticket, rank);
        return;
    }
    // A key whose request came back with a null image passes both checks, so the next show asks
    // for it again.
    if (m_currentKey == key && m_loadedKey == key)
        return;
    hide();
    m_currentKey = key;
    if (!m_provider)
        return;
    if (const QImage cached = m_provider->cachedImage(key); !cached.isNull()) {
        m_image = cached;
        m_loadedKey = key;
        m_fade.set(1.0);
        Q_EMIT changed();
        return;
    }
    // After a change of key the old picture no longer counts, and this repaint puts the fallback
    // in its place while the new one is awaited.
    Q_EMIT changed();
    if (!MediaPreviewSupport::hasThumbnail(FileName::lastComponent(clip.url).toString()))
        return;
    const quint64 load = m_load.next();
    // The provider may answer before it returns; then there is no request to remember.
    auto answered = std::make_shared<bool>(false);
    // The callback shares ownership of the flag because it may run after show has returned.
    const ThumbnailProvider::Ticket ticket =
        m_provider->image(clip, key, [this, load, key, answered](const QImage &image) {
            *answered = true;
            // Both hide and a newer show move the generation on, so a late answer to an older load
            // changes nothing.
            if (!m_load.isCurrent(load))
                return;
            m_ticket = 0;
            if (image.isNull())
                return;
            m_image = image;
            m_loadedKey = key;
            m_fade.set(0.0);
            m_fade.animate(1.0, MotionCurve::easeOut(fadeSeconds));
            Q_EMIT changed();
        },
        rank);
    // A ticket kept after an immediate answer would leave isLoading() true, and the next show for
    // this key would merely change a rank.
    if (!*answered)
        m_ticket = ticket;
}

void MediaThumbnailLoader::hide()
{
    (void)m_load.next();
    if (m_ticket != 0 && m_provider)
        m_provider->cancel(m_ticket);
    m_ticket = 0;
}

QImage MediaThumbnailLoader::image() const
{
    // The image of an earlier key may still be held here; it is given out again if that key
    // returns before another picture has loaded.
    if (m_image.isNull() || !m_loadedKey || m_loadedKey != m_currentKey)
        return {};
    return m_image;
}

double MediaThumbnailLoader::imageOpacity() const
{
    return m_fade.value();
}

namespace MediaThumbnailPainter {

double symbolSize(double points, bool compact)
{
    // A compact 44 gives 17.6 and a large 180 gives 28.8; a compact 20 would give 8 and is raised
    // to 9.
    return compact ? std::max(9.0, 0.4 * points) : std::max(12.0, 0.16 * points);
}

namespace {

void paintFallback(QPainter &painter, const QRectF &frame, const QString &fileName, const Look &look)
{
    painter.fillRect(frame, SystemColors::primary(look.dark, 0.06));
    const QString name = FileName::lastComponent(fileName).toString();
    const double symbol = symbolSize(look.points, look.compact);
    QColor ink = SystemColors::secondary(look.dark);
    // The symbol is drawn at half strength where a picture can be expected, and at full strength
    // where it is all the file will show.
    ink.setAlphaF(ink.alphaF() * (MediaPreviewSupport::hasThumbnail(name) ? 0.5 : 1.0));
    const QString drawable = MediaPreviewSupport::fallbackSymbol(name);
    if (look.compact) {
        Symbol::paint(painter, QRectF(frame.center() - QPointF(symbol / 2, symbol / 2), QSizeF(symbol, symbol)),
                      drawable, ink, symbol);
        return;
    }
    const QFont labelFont = TextStyles::sized(9, QFont::DemiBold);
    const QFontMetricsF metrics(labelFont);
    const double spacing = 4;
    const double height = symbol + spacing + metrics.height();
    // Symbol, gap and label are centred as one block: with a symbol of 28.8 and a label 12 high
    // the block is 44.8, so it starts 22.4 above the centre.
    const double top = frame.center().y() - height / 2;
    Symbol::paint(painter, QRectF(frame.center().x() - symbol / 2, top, symbol, symbol), drawable, ink, symbol);
    painter.setFont(labelFont);
    painter.setPen(ink);
    const QString extension = FileName::extension(name).toString().toLower().toUpper();
    painter.drawText(QRectF(frame.left(), top + symbol + spacing, frame.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, extension);
}

// The picture scaled to fill the frame, keeping its proportions; what lies beyond the frame is clipped.
void paintPicture(QPainter &painter, const QRectF &frame, const QImage &image, const Look &look)
{
    // The larger ratio fills the frame: a 400 × 200 picture in a 100 × 100 frame is scaled by 0.5,
    // not 0.25, to 200 × 100, and 50 is cut off at either side.
    const double scale = std::max(frame.width() / image.width(), frame.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    const QRectF target(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    if (look.saturation < 1) {
        // Grey laid over the colour at 1 − s leaves a picture of saturation s.
        const double opacity = painter.opacity();
        // Multiplied by the opacity already set, so the grey fades in with the picture; a
        // saturation of 0.25 lays it on at 0.75 of that.
        painter.setOpacity(opacity * (1 - std::clamp(look.saturation, 0.0, 1.0)));
        painter.drawImage(target, image.convertToFormat(QImage::Format_Grayscale8));
        painter.setOpacity(opacity);
    }
}

} // namespace

void paint(QPainter &painter, const QRectF &frame, const QString &fileName, const QImage &image, double imageOpacity,
           const Look &look)
{
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    // The fallback stays underneath until the picture is opaque, so the fade goes from one to the
    // other and not from an empty frame.
    if (image.isNull() || imageOpacity < 1)
        paintFallback(painter, frame, fileName, look);
    if (!image.isNull()) {
        painter.setOpacity(painter.opacity() * std::clamp(imageOpacity, 0.0, 1.0));
        paintPicture(painter, frame, image, look);
    }
    painter.restore();
}

} // namespace MediaThumbnailPainter

// m_theme is declared before m_loader, and has to stay so: the loader is built with it as its
// motion context.
MediaThumbnail::MediaThumbnail(const Clip &clip, ThumbnailProvider *provider, double points, bool compact,
                               QWidget *parent)
    : QWidget(parent), m_theme(this), m_clip(clip), m_points(points), m_compact(compact), m_loader(provider, m_theme)
{
    // Decorative: the row or tile around it describes the file.
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_loader, &MediaThumbnailLoader::changed, this, qOverload<>(&QWidget::update));
}

void MediaThumbnail::setClip(const Clip &clip)
{
    if (clip == m_clip)
        return;
    m_clip = clip;
    // A hidden widget leaves the new clip to showEvent, which loads whatever clip is set by then.
    if (isVisible())
        load();
    update();
}

QSize MediaThumbnail::sizeHint() const
{
    const int side = int(m_points);
    return {side, side};
}

void MediaThumbnail::load()
{
    // The key is made anew at each load, so it carries the pixel ratio of the screen the widget is
    // on at that time.
    m_loader.show(m_clip, ThumbnailKey::of(m_clip, m_points, devicePixelRatioF()));
}

void MediaThumbnail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void MediaThumbnail::hideEvent(QHideEvent *event)
{
    m_loader.hide();
    QWidget::hideEvent(event);
}

void MediaThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MediaThumbnailPainter::Look look;
    look.points = m_points;
    look.compact = m_compact;
    look.dark = m_theme.theme().isDark;
    MediaThumbnailPainter::paint(painter, rect(), m_clip.url, m_loader.image(), m_loader.imageOpacity(), look);
}
