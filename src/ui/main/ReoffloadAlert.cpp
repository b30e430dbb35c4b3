/*
 * Puts together the title and message of two questions from a card name and a file count. Both
 * functions only build strings and keep no state, so the caller shows the alert and acts on the
 * answer.
 */
#include "ui/main/ReoffloadAlert.h"

namespace ReoffloadAlert {

AlertText everythingText(const QString &cardName, qint64 fileCount)
{
    // Only a count of exactly 1 takes the singular; 0 would read "All 0 files".
    const QString subject = fileCount == 1 ? QStringLiteral("The 1 file") : QStringLiteral("All %1 files").arg(fileCount);
    // The card name is joined with + and not through arg(), so a name containing "%1" stays as it
    // is.
    return {QStringLiteral("Re-offload everything on “") + cardName + QStringLiteral("”?"),
            subject
                + QStringLiteral(" will be copied and verified again as new copies, including ones already offloaded. "
                                 "Existing copies are never overwritten: the usual naming rules apply, so new copies "
                                 "get the next sequence number, or “_2” at the end of the name.")};
}

AlertText forgetText(const QString &cardName, qint64 fileCount, bool readyToFormat, const QString &changed)
{
    const QString object = fileCount == 1 ? QStringLiteral("the 1 file") : QStringLiteral("the %1 files").arg(fileCount);
    // Asked again, what changed comes first: it is why the question is back.
    QString message = changed.isEmpty() ? QString() : changed + QStringLiteral("\n\n");
    // The message grows in reading order: what changed, if anything, then what forgetting does,
    // then the warning about formatting.
    message += QStringLiteral("Orvel will forget ") + object
                      + QStringLiteral(" it offloaded from this card, so they show as new and are copied again next "
                                       "time. The copies already at the destination aren’t touched.");
    if (readyToFormat)
        message += QStringLiteral("\n\nUntil this card is offloaded again, it won’t be ready to format.");
    return {QStringLiteral("Forget the offload history of “") + cardName + QStringLiteral("”?"), message};
}

} // namespace ReoffloadAlert
