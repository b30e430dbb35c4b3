#include "ui/shell/OpeningNotice.h"

#include "ui/shell/PathNotice.h"
#include "ui/shell/PlainMessageBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

OpeningNotice *OpeningNotice::start(const QString &title, QWidget *window)
{
    return new OpeningNotice(title, window);
}

QString OpeningNotice::fileManagerTitle()
{
    return QStringLiteral("Opening the file manager…");
}

QString OpeningNotice::mailTitle()
{
    return QStringLiteral("Opening your mail program…");
}

OpeningNotice::OpeningNotice(const QString &title, QWidget *window)
    : QObject(window), m_title(title), m_window(window)
{
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_busy = true;
    QTimer::singleShot(boxDelayMsecs, this, &OpeningNotice::showBox);
    // The window that was opened took the focus: the request has been taken even when the helper that opened it has
    // not ended (a mail program started in the foreground keeps xdg-email running until it closes).
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            quietDown();
    });
}

OpeningNotice::~OpeningNotice()
{
    quietDown();
}

void OpeningNotice::showBox()
{
    if (m_answered || !m_busy)
        return;
    m_box = PlainMessageBox::create(QMessageBox::Information, m_title, QString(), m_window);
    m_box->setObjectName(QString::fromLatin1(boxName));
    m_box->setStandardButtons(QMessageBox::Close);
    m_box->setWindowModality(Qt::NonModal);
    m_box->show();
    // From here the box tells it; the pointer is the user's again.
    QGuiApplication::restoreOverrideCursor();
    m_busy = false;
}

void OpeningNotice::quietDown()
{
    if (m_busy) {
        QGuiApplication::restoreOverrideCursor();
        m_busy = false;
    }
    if (m_box && m_box->objectName() == QLatin1String(boxName))
        m_box->close();
    m_box.clear();
}

void OpeningNotice::opened()
{
    m_answered = true;
    quietDown();
    deleteLater();
}

QMessageBox *OpeningNotice::failed(const QString &title, const QString &message, const QString &path)
{
    m_answered = true;
    if (m_busy) {
        QGuiApplication::restoreOverrideCursor();
        m_busy = false;
    }
    QMessageBox *notice = nullptr;
    if (m_box && m_box->isVisible()) {
        // The same box, where the user is already looking, now says what happened.
        notice = m_box;
        PathNotice::fill(notice, title, message, path);
    } else {
        notice = PathNotice::show(title, message, path, m_window);
    }
    m_box.clear();
    deleteLater();
    return notice;
}
