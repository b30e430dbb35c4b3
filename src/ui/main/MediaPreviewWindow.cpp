#include "ui/main/MediaPreviewWindow.h"

#include "decoding/RegularFile.h"
#include "decoding/ThumbnailDecoder.h"
#include "platform/DeviceWork.h"
#include "ui/main/MediaMessagePane.h"
#include "ui/main/MediaPicturePane.h"
#include "ui/main/MediaPlaybackBar.h"
#include "ui/main/MediaPreviewContent.h"
#include "ui/main/MediaVideoPane.h"
#include "ui/theme/Announcement.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoSink>

#include <algorithm>

namespace {

// The side pictures are decoded at: sharp on a large window without decoding a whole 60-megapixel still.
constexpr int pictureSide = 2048;
// Sidecar text beyond this is not shown.
constexpr qint64 textLimit = 256 * 1024;
// The longest the check of a video or sound file may read before it gives up (a card that stalls).
constexpr std::chrono::milliseconds checkLimit{10000};

// Why a clip or a sound is silent on this computer.
QString noSoundOutput()
{
    return QStringLiteral("This computer has no sound output, so the sound can’t be heard.");
}

} // namespace

MediaPreviewWindow::MediaPreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool), m_title(new QLabel(this)), m_stack(new QStackedWidget(this)),
      m_soundNote(new QLabel(noSoundOutput(), this)),
      m_picture(new MediaPicturePane(this)), m_message(new MediaMessagePane(this)), m_text(new QPlainTextEdit(this)),
      m_bar(new MediaPlaybackBar(this))
{
    setObjectName(QStringLiteral("mediaPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    resize(900, 640);
    setFocusPolicy(Qt::StrongFocus);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(TextStyles::headline());
    m_soundNote->setObjectName(QStringLiteral("soundNote"));
    m_soundNote->setTextFormat(Qt::PlainText);
    m_soundNote->setFont(TextStyles::caption());
    m_soundNote->setAlignment(Qt::AlignCenter);
    // In the secondary style: it informs, and asks nothing of the user.
    m_soundNote->setEnabled(false);
    m_soundNote->hide();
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
    layout->addWidget(m_soundNote);
    layout->addWidget(m_bar);
    m_bar->hide();
    connect(m_bar->play(), &QToolButton::clicked, this, &MediaPreviewWindow::togglePlay);
    connect(m_bar->slider(), &QSlider::sliderMoved, this, [this](int value) { seekTo(value); });
    connect(m_bar->slider(), &QSlider::sliderReleased, this, [this] { seekTo(m_bar->slider()->sliderPosition()); });
    connect(&m_loading, &QFutureWatcher<QImage>::finished, this, [this] {
        // A picture for a file the user has already left is dropped.
        if (!m_shown.isCurrent(m_loadingSerial) || m_loading.future().resultCount() == 0)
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
    connect(&m_checking, &QFutureWatcher<Check>::finished, this, [this] {
        // A check for a file the user has already left is dropped; its descriptor closes with it.
        if (!m_shown.isCurrent(m_checkingSerial) || m_items.isEmpty() || m_checking.future().resultCount() == 0)
            return;
        const Check check = m_checking.result();
        if (check.checked)
            play(m_items.at(m_index), *check.checked);
        else
            cannotPlay(check.failure);
    });
}

// A decode or check still running reads a card that may have stopped answering: it holds nothing of the window and is
// not waited for; its answer has nowhere to go.
MediaPreviewWindow::~MediaPreviewWindow()
{
    m_checkStop.request_stop();
    // The player stops reading before the file it reads goes away.
    stopPlayback();
}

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
    // The close command among the window's own keys: a tool window shares the application's shortcuts with the
    // window it belongs to, and a second Ctrl+W there would leave the key to neither.
    if (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier) {
        close();
        return true;
    }
    const PreviewPlayback::Action action = PreviewPlayback::action(event->key(), event->modifiers());
    // The clip's keys mean nothing without a clip; they go on to whoever else wants them.
    if (PreviewPlayback::isPlaybackAction(action) && !m_playingDevice)
        return false;
    switch (action) {
    case PreviewPlayback::Action::previous:
        step(-1);
        return true;
    case PreviewPlayback::Action::next:
        step(1);
        return true;
    case PreviewPlayback::Action::close:
        hide();
        return true;
    case PreviewPlayback::Action::togglePlay:
        togglePlay();
        return true;
    case PreviewPlayback::Action::back:
        seekBy(-PreviewPlayback::seekStepMsecs);
        return true;
    case PreviewPlayback::Action::forward:
        seekBy(PreviewPlayback::seekStepMsecs);
        return true;
    case PreviewPlayback::Action::none:
        break;
    }
    return false;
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
        togglePlay();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool MediaPreviewWindow::event(QEvent *event)
{
    // The play button's symbol is drawn in the theme's colour.
    if (event->type() == ThemeEnvironment::changeEventType())
        m_bar->follow(m_playback);
    return QWidget::event(event);
}

void MediaPreviewWindow::togglePlay()
{
    if (!m_player || !m_playingDevice || m_playback.isSilent())
        return;
    const PreviewPlayback::Toggle toggle = m_playback.toggle();
    if (!toggle.play) {
        m_player->pause();
        return;
    }
    if (toggle.fromStart) {
        // Once the player has reached the end of a clip, it reports the end again as soon as it plays, whatever
        // position it is given (Qt 6.4's FFmpeg player): it gets the clip anew, from its first byte.
        const QUrl hint = m_player->source();
        m_player->setSource(QUrl());
        m_playback.reset();
        if (!m_playingDevice->seek(0)) {
            cannotPlay(QStringLiteral("The file can’t be read."));
            return;
        }
        m_player->setSourceDevice(m_playingDevice.get(), hint);
    }
    m_player->play();
}

void MediaPreviewWindow::seekBy(qint64 delta)
{
    if (const std::optional<qint64> target = m_playback.seek(delta))
        seekTo(*target);
}

void MediaPreviewWindow::seekTo(qint64 position)
{
    if (!m_player || !m_playingDevice || m_playback.isSilent())
        return;
    m_player->setPosition(position);
    // The time follows at once; the player's own report comes when it has got there.
    m_playback.setPosition(position);
    if (position < m_playback.duration())
        m_playback.setEnded(false);
    m_bar->follow(m_playback);
}

void MediaPreviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::ActiveWindowFocusReason);
}

void MediaPreviewWindow::hideEvent(QHideEvent *event)
{
    // A check still running is for a window no one sees: its file is not played.
    (void)m_shown.next();
    stopPlayback();
    QWidget::hideEvent(event);
}

void MediaPreviewWindow::present()
{
    (void)m_shown.next();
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
    m_loadingSerial = m_shown.current();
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
    m_video = new MediaVideoPane(this);
    m_video->installEventFilter(this);
    m_video->setFocusPolicy(Qt::NoFocus);
    m_player->setVideoSink(m_video->sink());
    m_stack->addWidget(m_video);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError && m_playingDevice)
            cannotPlay(QStringLiteral("The file may be damaged or in a format this computer can’t read."));
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia && m_playingDevice)
            cannotPlay(QStringLiteral("The file may be damaged or in a format this computer can’t read."));
        else if (status == QMediaPlayer::EndOfMedia && m_playingDevice) {
            m_playback.setEnded(true);
            m_bar->follow(m_playback);
        }
    });
    // A player that is stopping (another file, the window closing) still reports; only the file shown now counts.
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        if (!m_playingDevice)
            return;
        m_playback.setDuration(duration);
        m_bar->follow(m_playback);
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (!m_playingDevice)
            return;
        m_playback.setPosition(position);
        m_bar->follow(m_playback);
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (!m_playingDevice)
            return;
        m_playback.setPlaying(state == QMediaPlayer::PlayingState);
        m_bar->follow(m_playback);
    });
}

void MediaPreviewWindow::showMedia(const MediaPreviewItem &item, bool video)
{
    ensurePlayer();
    m_video->clear();
    m_playback.reset();
    m_bar->follow(m_playback);
    m_bar->setEnabled(false);
    m_bar->show();
    if (video)
        m_stack->setCurrentWidget(m_video);
    else
        showMessage(QStringLiteral("waveform"), item.title, QString());
    m_checkingSerial = m_shown.current();
    m_checkStop = std::stop_source();
    const QString path = item.path;
    m_checking.setFuture(DeviceWork::shared().future([path, stop = m_checkStop.get_token()] {
        // The player is told the file's name (see play()), so the check guesses with that name too.
        Expected<PlayableMedia::Checked> checked = PlayableMedia::check(path, path, checkLimit, stop);
        return checked ? Check{std::move(checked).value(), {}} : Check{std::nullopt, checked.error()};
    }));
}

void MediaPreviewWindow::play(const MediaPreviewItem &item, const PlayableMedia::Checked &checked)
{
    auto device = std::make_unique<QFile>();
    if (!device->open(checked.file->get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        cannotPlay(QStringLiteral("The file can’t be read."));
        return;
    }
    // Sound goes out only where there is somewhere for it to go: Qt Multimedia's sound path fails hard (a crash) on a
    // computer without an output, such as a headless machine, a remote desktop or a virtual machine. The pictures play
    // either way.
    const bool canSound = !QMediaDevices::audioOutputs().isEmpty();
    if (canSound && !m_audio) {
        m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
    } else if (!canSound && m_audio) {
        m_player->setAudioOutput(nullptr);
        delete m_audio;
        m_audio = nullptr;
    }
    if (m_audio)
        m_audio->setDevice(QMediaDevices::defaultAudioOutput());
    if (m_stack->currentWidget() == m_message) {
        showMessage(QStringLiteral("waveform"), item.title,
                    canSound ? QString() : noSoundOutput());
    }
    // The player's clock runs on the sound it puts out, or on the pictures. A sound without pictures and with nowhere
    // to go would stand at 0:00 under a Pause symbol for good: it is loaded for its length and shown stopped, with the
    // sentence above saying why.
    const bool silent = !canSound && !checked.hasVideo;
    m_playingFile = checked.file;
    m_playingDevice = std::move(device);
    // The name goes along only as a hint for guessing the format; the player reads nothing but the device.
    m_player->setSourceDevice(m_playingDevice.get(), QUrl::fromLocalFile(item.path));
    // A clip's pictures play either way, in their own time; the line under them says once, quietly, why there is
    // nothing to hear. (Turning the sound track off instead crashes Qt 6.4's FFmpeg player without an output.)
    m_soundNote->setVisible(!canSound && checked.hasVideo && checked.hasAudio);
    m_playback.setSilent(silent);
    m_bar->follow(m_playback);
    m_bar->setEnabled(!silent);
    if (!silent)
        m_player->play();
}

void MediaPreviewWindow::cannotPlay(const QString &explanation)
{
    const bool video = m_stack->currentWidget() == m_video;
    stopPlayback();
    showMessage(QStringLiteral("exclamationmark.triangle.fill"),
                video ? QStringLiteral("This video can’t be played.") : QStringLiteral("This sound can’t be played."),
                explanation);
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
    const QString before = m_stack->currentWidget() == m_message ? m_message->sentence() : QString();
    m_message->setMessage(symbol, title, explanation);
    m_stack->setCurrentWidget(m_message);
    // What the window now shows in place of the file, heard as it appears; the focus stays where the user keeps it.
    // The same words shown again (a sound's name once its file is checked) are not said twice.
    if (isVisible() && m_message->sentence() != before)
        Announcement::polite(m_message, m_message->sentence());
}

void MediaPreviewWindow::stopPlayback()
{
    m_checkStop.request_stop();
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    if (m_video)
        m_video->clear();
    m_playingDevice.reset();
    m_playingFile.reset();
    m_playback.reset();
    m_bar->hide();
    m_soundNote->hide();
}
