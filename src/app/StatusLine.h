#pragma once

#include <QObject>
#include <QString>

// The window's status line: the last thing that happened on its own (a card removed while it was asked about, a run
// ended, a card left read-only or unmounted) where no row of a card can say it. It takes no focus and blocks nothing:
// the user reads it when they look, and a screen reader hears it as it changes. Main thread only.
class StatusLine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString text() const { return m_text; }
    // Says `sentence` in place of what was said before; it stays until the next one, or until it is cleared.
    void say(const QString &sentence);
    void clear();

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};
