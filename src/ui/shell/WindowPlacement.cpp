/*
 * Watches a window's events and writes its geometry to the defaults through save(), either when a
 * timer runs out or at once on hiding. m_saved holds the bytes last read or written, which lets
 * save() skip an unchanged place.
 */
#include "ui/shell/WindowPlacement.h"

#include "stores/Defaults.h"

#include <QEvent>
#include <QWidget>

WindowPlacement::WindowPlacement(QWidget &window, Defaults *defaults, QString key, QObject *parent)
    : QObject(parent), m_window(window), m_defaults(defaults), m_key(std::move(key))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMsecs);
    connect(&m_settle, &QTimer::timeout, this, &WindowPlacement::save);
    m_window.installEventFilter(this);
}

bool WindowPlacement::restore()
{
    if (!m_defaults)
        return false;
    const std::optional<QByteArray> saved = m_defaults->data(m_key);
    if (!saved || !m_window.restoreGeometry(*saved))
        return false;
    m_saved = *saved;
    return true;
}

void WindowPlacement::save()
{
    // This save covers whatever a running timer was waiting to write.
    m_settle.stop();
    // A window never shown has no place of the user's yet.
    if (!m_defaults || !m_window.testAttribute(Qt::WA_WState_Created))
        return;
    const QByteArray place = m_window.saveGeometry();
    if (place == m_saved)
        return;
    m_saved = place;
    m_defaults->setData(m_key, place);
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (m_window.isVisible())
                m_settle.start();
            break;
        case QEvent::Hide:
            save();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
