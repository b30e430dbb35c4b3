#include "app/StatusLine.h"

#include "platform/Log.h"

void StatusLine::say(const QString &sentence)
{
    qCInfo(Log::app, "Said on the status line: %s", qUtf8Printable(Log::redacted(sentence)));
    // Said again (the same card removed twice): the screen reader hears it again.
    m_text = sentence;
    Q_EMIT textChanged();
}

void StatusLine::clear()
{
    if (m_text.isEmpty())
        return;
    m_text.clear();
    Q_EMIT textChanged();
}
