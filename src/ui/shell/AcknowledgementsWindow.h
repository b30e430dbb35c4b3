#pragma once

#include <QPointer>
#include <QWidget>
#include <QString>

#include <optional>

class QPlainTextEdit;


// The notices of the software Orvel is built on, shipped as a plain text file among the executable's resources.
namespace Acknowledgements {

// The file's text as written, or none when it is missing, unreadable, not UTF-8 or blank.
std::optional<QString> text(const QString &path);

// What the Help menu's "Acknowledgements" shows: the shipped text, or the sentence saying it could not be read.
QString textOrFallback(const QString &path);

// The text as the window shows it: the lines of each paragraph joined, so that the window wraps them at its own
// width instead of breaking them again where the file did. Blank lines and lines that begin with white space (the
// indented lists of files and addresses) stay as they are.
QString paragraphs(const QString &text);

inline constexpr char fallback[] = "Orvel could not load Acknowledgements.txt.";

} // namespace Acknowledgements

// A plain read-only text window, made on first use and kept for the rest of the run: closing hides it, and the next
// show() refills the same window at its last size and place.
class AcknowledgementsWindow
{
public:
    AcknowledgementsWindow() = default;
    ~AcknowledgementsWindow();
    AcknowledgementsWindow(const AcknowledgementsWindow &) = delete;
    AcknowledgementsWindow &operator=(const AcknowledgementsWindow &) = delete;

    void show(const QString &text);

    QWidget *window() const { return m_window; }
    QPlainTextEdit *textView() const { return m_text; }

private:
    QPointer<QWidget> m_window;
    QPlainTextEdit *m_text = nullptr;
};
