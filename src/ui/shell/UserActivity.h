#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Tells when the user does something in a window: a press of a mouse button, a key or the wheel on anything in it.
// Its owner passes that on to whoever must know that the user works with what the window shows (a card Orvel chose on
// its own becomes the user's card). Pointer moves are not acts: the pointer crossing the window means nothing.
class UserActivity : public QObject
{
    Q_OBJECT

public:
    UserActivity(QWidget &window, std::function<void()> acted, QObject *parent = nullptr);
    ~UserActivity() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_acted;
};
