#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

// What the user sees while the desktop is asked to open something for them (a folder in the file manager, a new
// message in the mail program). The desktop's helpers are shell scripts that try one way after another and may take
// seconds before they say that nothing could do it, so the answer starts at once: the pointer shows that something is
// being opened, and when a moment passes without an answer, a box says so in the place where a failure is told. The
// box goes when the desktop takes the request, or when another window (the one opened) takes the focus; a failure
// turns it into the notice of where the thing is (PathNotice), or shows that notice anew when the box has gone.
// Ends (and deletes itself) with opened() or failed(); never waits for anything.
class OpeningNotice : public QObject
{
    Q_OBJECT

public:
    // How long a request may go unanswered before the box appears: a file manager on the bus answers well within it,
    // so a request that works shows no box.
    static constexpr int boxDelayMsecs = 300;

    // Begins at once: the busy pointer now, the box `title` over `window` unless the answer comes first. Belongs to
    // `window` (or to nothing when it is null).
    static OpeningNotice *start(const QString &title, QWidget *window);

    // "Opening the file manager…", "Opening your mail program…".
    static QString fileManagerTitle();
    static QString mailTitle();

    // The desktop took the request.
    void opened();
    // The desktop could not: the notice of PathNotice::show, in the box when it shows. Returns the notice.
    QMessageBox *failed(const QString &title, const QString &message, const QString &path);

    // The box saying that something is being opened, while it shows.
    QMessageBox *box() const { return m_box; }
    bool showsBusyPointer() const { return m_busy; }

    // The object name of the box while it says that something is being opened.
    static constexpr char boxName[] = "openingNotice";

private:
    OpeningNotice(const QString &title, QWidget *window);
    ~OpeningNotice() override;
    void showBox();
    void quietDown();

    QString m_title;
    QPointer<QWidget> m_window;
    QPointer<QMessageBox> m_box;
    bool m_busy = false;
    bool m_answered = false;
};
