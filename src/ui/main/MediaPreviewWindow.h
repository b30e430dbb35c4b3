#pragma once

#include "app/media/PreviewPlayback.h"
#include "decoding/PlayableMedia.h"
#include "platform/DeviceWork.h"
#include "ui/main/MediaPreviewItem.h"

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>

class QAudioOutput;
class QFile;
class QLabel;
class QMediaPlayer;
class QPlainTextEdit;
class QStackedWidget;
class MediaPicturePane;
class MediaPlaybackBar;
class MediaMessagePane;
class MediaVideoPane;

// Orvel's own preview window: shows the files it is given one at a time: stills and the previews embedded in raw
// photos, videos and sound played with Qt Multimedia, sidecar text as text, and for a camera format it cannot open
// the sentence that says so. The arrow keys move through the files, Space and Escape close it; under a clip or a sound
// a bar plays and pauses it (K), moves through it (the slider, J and L) and shows the time. Pictures are decoded
// off the main thread at the window's size. A video or sound file is checked off the main thread before the player
// gets it, and then gets only that file's bytes (see PlayableMedia); a file that fails the check, or that the player
// cannot play, is named in a sentence instead. Frames are drawn by the window itself, so they show without a graphics
// card, and sound goes out only where the computer has a sound output.
class MediaPreviewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MediaPreviewWindow(QWidget *parent = nullptr);
    ~MediaPreviewWindow() override;

    // The files, and which one shows; setting them does not report a move.
    void setItems(const QList<MediaPreviewItem> &items);
    const QList<MediaPreviewItem> &items() const { return m_items; }
    void setCurrentIndex(int index);
    int currentIndex() const { return m_index; }

    // What shows now, for tests: "picture", "video", "audio", "text", "message" or "loading".
    QString shownPane() const;
    QString messageTitle() const;
    QImage shownPicture() const;
    QMediaPlayer *player() const { return m_player; }
    // The bar under a clip or a sound, shown only while one is there; for tests.
    MediaPlaybackBar *playbackBar() const { return m_bar; }
    // The quiet line under a video whose sound has nowhere to go; for tests.
    QLabel *soundNote() const { return m_soundNote; }
    const PreviewPlayback &playback() const { return m_playback; }

Q_SIGNALS:
    // The user moved to another file.
    void currentIndexChanged(int index);
    // A picture finished loading (or failed); for tests.
    void pictureLoaded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void step(int delta);
    void present();
    void showPicture(const MediaPreviewItem &item);
    void showMedia(const MediaPreviewItem &item, bool video);
    void play(const MediaPreviewItem &item, const PlayableMedia::Checked &checked);
    void cannotPlay(const QString &explanation);
    void showText(const MediaPreviewItem &item);
    void showMessage(const QString &symbol, const QString &title, const QString &explanation);
    void ensurePlayer();
    void stopPlayback();
    void togglePlay();
    void seekBy(qint64 delta);
    void seekTo(qint64 position);

    QList<MediaPreviewItem> m_items;
    int m_index = 0;
    WorkGeneration m_shown; // what the window shows; a load or a check for something shown before is dropped
    quint64 m_loadingSerial = 0;
    QLabel *m_title;
    QStackedWidget *m_stack;
    QLabel *m_soundNote;
    MediaPicturePane *m_picture;
    MediaMessagePane *m_message;
    QPlainTextEdit *m_text;
    MediaVideoPane *m_video = nullptr;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    MediaPlaybackBar *m_bar;
    PreviewPlayback m_playback;
    QFutureWatcher<QImage> m_loading;
    // The check of the video or sound file shown now, and what the player reads: the checked descriptor, through a
    // QFile that never closes it.
    struct Check
    {
        std::optional<PlayableMedia::Checked> checked;
        QString failure;
    };
    QFutureWatcher<Check> m_checking;
    quint64 m_checkingSerial = 0;
    std::stop_source m_checkStop;
    std::shared_ptr<Descriptor> m_playingFile;
    std::unique_ptr<QFile> m_playingDevice;
};
