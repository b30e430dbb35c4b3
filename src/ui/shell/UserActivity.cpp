#include "ui/shell/UserActivity.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

UserActivity::UserActivity(QWidget &window, std::function<void()> acted, QObject *parent)
    : QObject(parent), m_window(&window), m_acted(std::move(acted))
{
    // The application sees every input first, whichever child of the window takes it.
    qApp->installEventFilter(this);
}

UserActivity::~UserActivity()
{
    qApp->removeEventFilter(this);
}

bool UserActivity::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    // Menus and questions are windows of their own: the press that opened them was in this window already.
    if (auto *widget = qobject_cast<QWidget *>(watched); widget && m_window && widget->window() == m_window)
        m_acted();
    return false;
}
