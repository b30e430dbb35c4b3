#pragma once

#include "ui/main/MediaPreviewItem.h"
#include "ui/main/MediaPreviewWindow.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The one controller of the preview window for a main window: the media stage tells it what to show and where to
// start, and hears back every move the user makes in the window, so that its selection follows. The window closes
// itself on Space; only close() forgets the files, so the window cannot come back with stale content.
class MediaPreviewController : public QObject, public ClipsPreviewer
{
    Q_OBJECT

public:
    using OnMove = MoveCallback;

    explicit MediaPreviewController(QObject *parent = nullptr);
    ~MediaPreviewController() override;

    // The preview window belongs to `window` (it stays above it and closes with it). Once per window.
    void attach(QWidget *window);

    // Shows `items` starting at `start` (limited to the list); an empty list changes nothing. While the window is
    // open it is updated in place, without being raised.
    void show(const QList<MediaPreviewItem> &items, qsizetype start, OnMove onMove) override;
    // Closes the window if it is open and forgets the files and the callback.
    void close() override;
    bool isOpen() const override { return isVisible(); }
    void beep() override;

    bool isVisible() const;
    const QList<MediaPreviewItem> &items() const { return m_items; }
    int startIndex() const { return m_startIndex; }
    // The window, once shown.
    MediaPreviewWindow *window() const { return m_window; }

private:
    MediaPreviewWindow *ensureWindow();
    void moved(int index);

    QPointer<QWidget> m_host;
    QPointer<MediaPreviewWindow> m_window;
    bool m_placed = false; // the window was given its first place
    QList<MediaPreviewItem> m_items;
    int m_startIndex = 0;
    OnMove m_onMove;
};
