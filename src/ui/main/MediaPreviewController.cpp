/*
 * Keeps one preview window, made at the first show() and used again after that, and passes its
 * moves on to the caller as item identifiers. show() stores the items and the callback before it
 * fills the window, so moved() looks an index up in the list being shown. close() drops both, and
 * moved() then does nothing.
 */
#include "ui/main/MediaPreviewController.h"

#include "ui/main/MediaPreviewWindow.h"
#include "ui/theme/ScreenFit.h"

#include <QApplication>

#include <algorithm>

MediaPreviewController::MediaPreviewController(QObject *parent) : QObject(parent) {}

MediaPreviewController::~MediaPreviewController()
{
    // A window without a parent of its own is ours to remove.
    if (m_window && !m_window->parent())
        delete m_window.data();
}

void MediaPreviewController::attach(QWidget *window)
{
    // Any widget inside the main window may be passed, since its top-level window becomes the
    // host.
    QWidget *top = window ? window->window() : nullptr;
    if (top == m_host)
        return;
    m_host = top;
    if (m_window) {
        // setParent hides the window, so its visibility is noted first; the flags are passed along
        // because they would otherwise be reset.
        const bool wasVisible = m_window->isVisible();
        m_window->setParent(top, m_window->windowFlags());
        if (wasVisible)
            m_window->show();
    }
}

MediaPreviewWindow *MediaPreviewController::ensureWindow()
{
    // m_window is a QPointer, so it is null again if the host was destroyed and took the window
    // with it; a new one is made then.
    if (!m_window) {
        m_window = new MediaPreviewWindow(m_host);
        connect(m_window, &MediaPreviewWindow::currentIndexChanged, this, &MediaPreviewController::moved);
    }
    return m_window;
}

void MediaPreviewController::show(const QList<MediaPreviewItem> &items, qsizetype start, OnMove onMove)
{
    if (items.isEmpty())
        return;
    m_items = items;
    // In a list of 3, a start of 7 becomes 2 and -1 becomes 0.
    m_startIndex = int(std::clamp<qsizetype>(start, 0, items.size() - 1));
    m_onMove = std::move(onMove);
    MediaPreviewWindow *window = ensureWindow();
    const bool open = window->isVisible();
    window->setItems(m_items);
    window->setCurrentIndex(m_startIndex);
    if (open)
        return;
    if (!m_placed) {
        // Where the user leaves it, it opens next time.
        m_placed = true;
        ScreenFit::placeNewWindow(window);
    }
    window->show();
    ScreenFit::keepOnScreen(window);
    window->raise();
    window->activateWindow();
}

void MediaPreviewController::close()
{
    // Hidden rather than deleted, so the next show() finds the window where it was left.
    if (m_window && m_window->isVisible())
        m_window->hide();
    m_items.clear();
    m_onMove = nullptr;
}

bool MediaPreviewController::isVisible() const
{
    return m_window && m_window->isVisible();
}

void MediaPreviewController::moved(int index)
{
    if (index < 0 || index >= m_items.size() || !m_onMove)
        return;
    // The callback may show new items; it gets its own copy of the identifier.
    const QString id = m_items.at(index).id;
    m_onMove(id);
}

void MediaPreviewController::beep()
{
    QApplication::beep();
}
