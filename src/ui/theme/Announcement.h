#pragma once

class QString;
class QWidget;

// Says a sentence to the screen reader without moving the focus: what happened on its own, heard as it happens, after
// whatever the reader is saying (a polite announcement). Nothing is said while no assistive technology listens.
namespace Announcement {

// `source` is the widget that shows the sentence: the reader names it as where the sentence came from.
void polite(QWidget *source, const QString &sentence);

} // namespace Announcement
