#pragma once

#include "engine/FormatReadiness.h"
#include "ui/main/AlertText.h"

class QAbstractButton;
class QMessageBox;
class QWidget;

// The words of the question asked before a card is erased: what has a verified copy and where, what will be lost
// (short clips left on the card, ignored items), and that erasing cannot be undone. "Cancel" is the default answer; the
// format button can only be clicked.
namespace FormatAlert {

// `shortClipLimit` is the short-clip rule's length in words ("3 seconds"), named with the rule that left the clips.
AlertText text(const QString &cardName, const FormatReadiness &readiness, const QString &shortClipLimit);
// "Format", or "Format and Discard <n> Short Clip(s)" when short clips have no copy.
QString formatTitle(const FormatReadiness &readiness);

// The question as a message box, not yet shown, deleted when closed: "Cancel" first, the default for Return and the
// answer for Escape; the format button second, destructive, pressed only by a click. Every text is plain, so a card
// named like markup reads as typed.
struct Question
{
    QMessageBox *box = nullptr;
    QAbstractButton *formatButton = nullptr;
};
Question make(const QString &cardName, const FormatReadiness &readiness, const QString &shortClipLimit,
              QWidget *parent);

// `path` with the user's home folder written as "~" when it lies inside it.
QString abbreviatingHome(const QString &path, const QString &home);

} // namespace FormatAlert
