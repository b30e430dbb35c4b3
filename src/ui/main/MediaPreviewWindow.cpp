#include "ui/main/MediaPreviewWindow.h"

#include "decoding/RegularFile.h"
#include "decoding/ThumbnailDecoder.h"
#include "platform/DeviceWork.h"
#include "ui/main/MediaPreviewContent.h"
#include "ui/main/MediaSymbols.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QAudioOutput>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <algorithm>

namespace {

// The side pictures are decoded at: sharp on a large window without decoding a whole 60-megapixel still.
constexpr int pictureSide = 2048;
// Sidecar text beyond this is not shown.
constexpr qint64 textLimit = 256 * 1024;

} // namespace

// A picture scaled to fit the pane, centred.
class MediaPicturePane : public QWidget
{
public:
    using QWidget::QWidget;

    void setImage(const QImage &image)
    {
        m_image = image;
        update();
    }
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QSizeF shown = fitted.width() > m_image.width() ? QSizeF(m_image.size()) : fitted;
        painter.drawImage(QRectF(rect().center() - QPointF(shown.width() / 2, shown.height() / 2), shown), m_image);
    }

private:
    QImage m_image;
};

// A symbol with a line or two under it: files without a preview, sound, and files that could not be read.
class MediaMessagePane : public QWidget
{
public:
    using QWidget::QWidget;

    void setMessage(const QString &symbol, const QString &title, const QString &explanation)
    {
        m_symbol = symbol;
        m_title = title;
        m_explanation = explanation;
        update();
    }
    const QString &title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = ThemeEnvironment::of(this)->theme().isDark;
        const QColor ink = SystemColors::secondary(dark);
        const QPointF centre = QRectF(rect()).center();
        Symbol::paint(painter, QRectF(centre.x() - 32, centre.y() - 80, 64, 64), MediaSymbols::drawable(m_symbol),
                      ink, 56);
        painter.setPen(SystemColors::label(dark));
        painter.setFont(TextStyles::headline());
        painter.drawText(QRectF(0, centre.y() - 6, width(), 22), Qt::AlignHCenter | Qt::AlignTop, m_title);
        painter.setPen(ink);
        painter.setFont(TextStyles::callout());
        painter.drawText(QRectF(24, centre.y() + 18, width() - 48, 60), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         m_explanation);
    }

private:
    QString m_symbol;
    QString m_title;
    QString m_explanation;
};

MediaPreviewWindow::MediaPreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool), m_title(new QLabel(this)), m_stack(new QStackedWidget(this)),
      m_picture(new MediaPicturePane(this)), m_message(new MediaMessagePane(this)), m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("mediaPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    resize(900, 640);
    setFocusPolicy(Qt::StrongFocus);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(TextStyles::headline());
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->installEventFilter(this);
    m_stack->addWidget(m_picture);
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_text);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(m_title);
    layout->addWidget(m_stack, 1);
    connect(&m_loading, &QFutureWatcher<QImage>::finished, this, [this] {
        // A picture for a file the user has already left is dropped.
        if (m_loadingSerial != m_serial || m_loading.future().resultCount() == 0)
            return;
        const QImage image = m_loading.result();
        if (image.isNull()) {
            showMessage(QStringLiteral("photo"), QStringLiteral("This picture can’t be shown."),
                        QStringLiteral("The file may be damaged or in a format this computer can’t read."));
        } else {
            m_picture->setImage(image);
            m_stack->setCurrentWidget(m_picture);
        }
        Q_EMIT pictureLoaded();
    });
}

// A decode still running reads a card that may have stopped answering: it holds nothing of the window and is not
// waited for; its picture has nowhere to go.
MediaPreviewWindow::~MediaPreviewWindow() = default;

void MediaPreviewWindow::setItems(const QList<MediaPreviewItem> &items)
{
    m_items = items;
    m_index = std::clamp(m_index, 0, int(std::max<qsizetype>(m_items.size() - 1, 0)));
    present();
}

void MediaPreviewWindow::setCurrentIndex(int index)
{
    m_index = std::clamp(index, 0, int(std::max<qsizetype>(m_items.size() - 1, 0)));
    present();
}

QString MediaPreviewWindow::shownPane() const
{
    QWidget *current = m_stack->currentWidget();
    if (current == m_picture)
        return m_picture->image().isNull() ? QStringLiteral("loading") : QStringLiteral("picture");
    if (current == m_text)
        return QStringLiteral("text");
    if (m_video && current == m_video)
        return QStringLiteral("video");
    if (current == m_message)
        return m_player && m_player->source().isValid() ? QStringLiteral("audio") : QStringLiteral("message");
    return {};
}

QString MediaPreviewWindow::messageTitle() const
{
    return m_message->title();
}

QImage MediaPreviewWindow::shownPicture() const
{
    return m_picture->image();
}

void MediaPreviewWindow::step(int delta)
{
    if (m_items.isEmpty())
        return;
    const int next = std::clamp(m_index + delta, 0, int(m_items.size() - 1));
    if (next == m_index)
        return;
    m_index = next;
    present();
    Q_EMIT currentIndexChanged(m_index);
}

bool MediaPreviewWindow::handleKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step(1);
        return true;
    case Qt::Key_Space:
    case Qt::Key_Escape:
        hide();
        return true;
    default:
        return false;
    }
}

void MediaPreviewWindow::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

bool MediaPreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The text and video views would take the arrows and Space for themselves.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == m_video && event->type() == QEvent::MouseButtonRelease && m_player) {
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MediaPreviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::ActiveWindowFocusReason);
}

void MediaPreviewWindow::hideEvent(QHideEvent *event)
{
    stopPlayback();
    QWidget::hideEvent(event);
}

void MediaPreviewWindow::present()
{
    ++m_serial;
    stopPlayback();
    m_picture->setImage({});
    if (m_items.isEmpty()) {
        m_title->clear();
        showMessage(QStringLiteral("doc"), {}, {});
        return;
    }
    const MediaPreviewItem &item = m_items.at(m_index);
    m_title->setText(item.title);
    setWindowTitle(item.title);
    switch (MediaPreviewContent::kindOf(item.title.isEmpty() ? item.path : item.title)) {
    case MediaPreviewContent::Kind::picture:
        showPicture(item);
        return;
    case MediaPreviewContent::Kind::video:
        showMedia(item, true);
        return;
    case MediaPreviewContent::Kind::audio:
        showMedia(item, false);
        return;
    case MediaPreviewContent::Kind::text:
        showText(item);
        return;
    case MediaPreviewContent::Kind::none:
        break;
    }
    showMessage(QStringLiteral("eye.slash"), MediaPreviewContent::noPreviewTitle(item.title),
                MediaPreviewContent::noPreviewExplanation());
}

void MediaPreviewWindow::showPicture(const MediaPreviewItem &item)
{
    m_stack->setCurrentWidget(m_picture);
    const QString path = item.path;
    m_loadingSerial = m_serial;
    m_loading.setFuture(DeviceWork::shared().future([path] { return ThumbnailDecoder::decode(path, pictureSide); }));
}

void MediaPreviewWindow::ensurePlayer()
{
    if (m_player)
        return;
    // Qt Multimedia reads its backend once, when the first player is made. Its GStreamer backend crashes where
    // GStreamer's base plugins are missing; the FFmpeg backend needs nothing beyond the FFmpeg Orvel already uses.
    // A backend the user chose explicitly stays.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    m_video = new QVideoWidget(this);
    m_video->installEventFilter(this);
    m_video->setFocusPolicy(Qt::NoFocus);
    m_player->setVideoOutput(m_video);
    m_stack->addWidget(m_video);
}

void MediaPreviewWindow::showMedia(const MediaPreviewItem &item, bool video)
{
    ensurePlayer();
    if (video)
        m_stack->setCurrentWidget(m_video);
    else
        showMessage(QStringLiteral("waveform"), item.title, QStringLiteral("Click to pause or play."));
    m_player->setSource(QUrl::fromLocalFile(item.path));
    m_player->play();
}

void MediaPreviewWindow::showText(const MediaPreviewItem &item)
{
    const RegularFile opened(item.path);
    QFile file;
    QString text;
    if (opened.isOpen() && file.open(opened.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        text = QString::fromUtf8(file.read(textLimit));
    m_text->setPlainText(text);
    m_stack->setCurrentWidget(m_text);
}

void MediaPreviewWindow::showMessage(const QString &symbol, const QString &title, const QString &explanation)
{
    m_message->setMessage(symbol, title, explanation);
    m_stack->setCurrentWidget(m_message);
}

void MediaPreviewWindow::stopPlayback()
{
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
}
