/*
 * Builds the question asked before a card is erased. make() takes the title and message from
 * text() and the label of the destructive button from formatTitle(), then returns the box unshown
 * with nothing connected, so the caller shows it and listens to the button. Besides its arguments,
 * text() uses only the user's home folder, to shorten the destination path.
 */
#include "ui/main/FormatAlert.h"

#include "app/ByteCount.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace FormatAlert {

// Matches whole folder names only: with home “/home/user/”, “/home/user/Movies” becomes “~/Movies”
// while “/home/user2/Movies” comes back unchanged.
QString abbreviatingHome(const QString &path, const QString &home)
{
    QString root = home;
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    // An empty home would otherwise match each absolute path, turning “/media/a” into “~/media/a”,
    // and a home of “/” would turn the root folder into “~”.
    if (root.isEmpty() || root == QStringLiteral("/"))
        return path;
    if (path == root)
        return QStringLiteral("~");
    if (path.startsWith(root + u'/'))
        return u'~' + path.mid(root.size());
    return path;
}

AlertText text(const QString &cardName, const FormatReadiness &readiness, const QString &shortClipLimit)
{
    // Counts what is left once the files without a copy are taken off: 120 files with 5 short
    // skipped ones and nothing else outstanding give 115, worded as “The other 115 files”.
    const qint64 verified =
        readiness.fileCount - readiness.notOffloaded - readiness.missingCopies - readiness.shortSkippedFiles;
    const bool skipped = readiness.shortSkippedFiles > 0;
    QString message;
    if (!skipped)
        message = verified == 1 ? QStringLiteral("The 1 file") : QStringLiteral("All %1 files").arg(verified);
    else
        message = verified == 1 ? QStringLiteral("The 1 other file") : QStringLiteral("The other %1 files").arg(verified);
    // The size of what was verified, not of the whole card: skipped short clips are on the card but were never copied.
    message += QStringLiteral(" (") + ByteCount::fileStyle(readiness.verifiedBytes)
               + QStringLiteral(") on this card were copied and verified");
    if (readiness.copiesFolder)
        message += QStringLiteral(" to ") + abbreviatingHome(*readiness.copiesFolder, QDir::homePath());
    if (skipped) {
        const qint64 clips = readiness.shortSkippedClips;
        message += QStringLiteral(".\n\n")
                   + (clips == 1 ? QStringLiteral("1 short clip") : QStringLiteral("%1 short clips").arg(clips))
                   // The rule with its length: which clips it left is a matter of how short they are.
                   + QStringLiteral(" (skipped by “Skip videos shorter than")
                   + (shortClipLimit.isEmpty() ? QString() : u' ' + shortClipLimit) + QStringLiteral("”) ")
                   + (clips == 1 ? QStringLiteral("has") : QStringLiteral("have"))
                   + QStringLiteral(" no copy and will be lost");
    }
    if (readiness.ignoredItems > 0) {
        const qint64 items = readiness.ignoredItems;
        message += QStringLiteral(".\n\n")
                   + (items == 1 ? QStringLiteral("1 ignored item") : QStringLiteral("%1 ignored items").arg(items))
                   + QStringLiteral(" (system files and your ignore list) weren’t copied and will be erased too");
    }
    // The card's name is joined on rather than passed through arg(), so a name containing “%1”
    // stays as typed.
    message += QStringLiteral(".\n\nFormatting erases everything on “") + cardName
               + QStringLiteral("”. This can’t be undone.");
    message += QStringLiteral("\n\nTip: formatting in your camera is usually best, because it sets the card up exactly "
                              "the way the camera expects.");
    return {QStringLiteral("Format “") + cardName + QStringLiteral("”?"), message};
}

QString formatTitle(const FormatReadiness &readiness)
{
    // Tests the same count as text(), so the button speaks of discarding exactly when the message
    // warns of lost clips.
    if (readiness.shortSkippedFiles < 1)
        return QStringLiteral("Format");
    const qint64 clips = readiness.shortSkippedClips;
    return clips == 1 ? QStringLiteral("Format and Discard 1 Short Clip")
                      : QStringLiteral("Format and Discard %1 Short Clips").arg(clips);
}

Question make(const QString &cardName, const FormatReadiness &readiness, const QString &shortClipLimit,
              QWidget *parent)
{
    const AlertText words = text(cardName, readiness, shortClipLimit);
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Critical);
    box->setWindowTitle(QStringLiteral("Orvel"));
    box->setTextFormat(Qt::PlainText);
    box->setText(words.title);
    box->setInformativeText(words.message);
    // The informative label guesses rich text whatever the box's format says.
    for (QLabel *label : box->findChildren<QLabel *>()) {
        // Qt creates the informative label only in setInformativeText(), so this has to come after
        // it. The names are Qt's own; a label under another name is passed over.
        if (label->objectName() == QStringLiteral("qt_msgbox_label")
            || label->objectName() == QStringLiteral("qt_msgbox_informativelabel"))
            label->setTextFormat(Qt::PlainText);
    }
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *format = box->addButton(formatTitle(readiness), QMessageBox::DestructiveRole);
    // Qt would otherwise let Return press this button whenever it has the focus; without
    // auto-default, Return goes to Cancel.
    format->setAutoDefault(false);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return {box, format};
}

} // namespace FormatAlert
