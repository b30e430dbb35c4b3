/*
 * Reads a notices file, rejoins its broken lines into paragraphs and shows the result in a single
 * reusable window. The reading and joining functions keep no state; show() applies the joining
 * itself, so callers pass the text as read. The window is built on the first show() and afterwards
 * only refilled and brought forward.
 */
#include "ui/shell/AcknowledgementsWindow.h"

#include "ui/theme/CloseKeys.h"

#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QWidget>

namespace Acknowledgements {

std::optional<QString> text(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so without this check a partly read file
    // would pass as complete.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(bytes);
    if (decoder.hasError() || decoded.trimmed().isEmpty())
        return std::nullopt;
    return decoded;
}

QString textOrFallback(const QString &path)
{
    return text(path).value_or(QString::fromLatin1(fallback));
}

QString paragraphs(const QString &text)
{
    QStringList lines;
    bool inParagraph = false;
    for (const QString &line : text.split(u'\n')) {
        const bool prose = !line.trimmed().isEmpty() && !line.front().isSpace();
        // The lines "A", "B", "", "  c" become "A B", "", "  c". An indented line also ends a
        // paragraph, so text after it starts a new line.
        if (prose && inParagraph)
            lines.last() = lines.last().trimmed() + u' ' + line.trimmed();
        else
            lines.append(line);
        inParagraph = prose;
    }
    return lines.join(u'\n');
}

} // namespace Acknowledgements

namespace {

constexpr QSize windowSize{560, 640};
constexpr QSize minimumSize{420, 280};
constexpr int inset = 16;

} // namespace

AcknowledgementsWindow::~AcknowledgementsWindow()
{
    // The window has no parent, so it is deleted here. The QPointer is null if it is already gone,
    // and deleting null does nothing.
    delete m_window;
}

void AcknowledgementsWindow::show(const QString &text)
{
    if (!m_window) {
        auto *window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("acknowledgements"));
        window->setWindowTitle(QStringLiteral("Acknowledgements"));
        window->setMinimumSize(minimumSize);
        window->resize(windowSize);
        CloseKeys::install(window, CloseKeys::Escape::closes);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_text = new QPlainTextEdit(window);
        m_text->setReadOnly(true);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_text->setFrameShape(QFrame::NoFrame);
        m_text->document()->setDocumentMargin(inset);
        layout->addWidget(m_text);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame({0, 0}, windowSize);
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        // The text view is a child of the window and both are set in this branch, so m_text is
        // valid whenever m_window is not null.
        m_window = window;
    }
    m_text->setPlainText(Acknowledgements::paragraphs(text));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
