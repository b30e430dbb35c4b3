#pragma once

#include <QFrame>

// A small window that floats next to the control that opened it and closes on a click outside it or Escape; it is
// deleted once closed.
class Popover : public QFrame
{
    Q_OBJECT

public:
    // Takes ownership of `content`. A screen reader hears it as `name` while it is open, under `anchor`.
    Popover(QWidget *content, QWidget *anchor, const QString &name);

    // Shows below the anchor, or above it when the screen has no room below.
    void present();
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_content;
    QWidget *m_anchor;
};
