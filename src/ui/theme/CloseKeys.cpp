/*
 * Gives a window its closing keys: a shortcut for Ctrl+W and, on request, an event filter for
 * Escape. Both end in the window's close(), and both are children of the window, so they are
 * destroyed with it.
 */
#include "ui/theme/CloseKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace {

// Sees the key presses that no widget of the window took and that travel up to the window itself.
class EscapeCloses : public QObject
{
public:
    explicit EscapeCloses(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Escape with a modifier held, such as Shift+Escape, does not count and goes on to the
            // window.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                m_window->close();
                // Returning true ends the event here, so the window does not also handle the key
                // press that closed it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace

namespace CloseKeys {

void install(QWidget *window, Escape escape)
{
    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    close->setObjectName(QStringLiteral("closeWindowKey"));
    close->setContext(Qt::WindowShortcut);
    QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
    if (escape == Escape::closes)
        new EscapeCloses(window);
}

} // namespace CloseKeys
