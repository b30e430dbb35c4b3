#include "app/offload/NothingToCopy.h"

#include "engine/OffloadSession.h"
#include "scanning/DurationFormatting.h"

NothingToCopy::Input NothingToCopy::Input::of(const OffloadSession &session)
{
    Input input;
    input.missingCopies = session.missingCopyCount();
    input.skippedShortClips = session.skippedShort().clips.size();
    input.outsideDates = session.outsideDatesCount();
    input.shortThreshold = session.shortRule().threshold;
    input.cardHasNewFiles = !session.inventory().newClips.isEmpty();
    input.ready = session.phase() == OffloadSession::Phase::ready;
    return input;
}

NothingToCopy NothingToCopy::make(const Input &in)
{
    const bool onlyOtherDates = in.missingCopies == 0 && in.skippedShortClips == 0 && in.outsideDates > 0;
    NothingToCopy result;
    if (onlyOtherDates) {
        result.title = QStringLiteral("Nothing in These Dates");
        result.symbol = QStringLiteral("calendar");
        result.text = in.outsideDates == 1
                          ? QStringLiteral("The only new file is from another day.")
                          : QString(u"The " + QString::number(in.outsideDates) + u" new files are all from other days.");
    } else if (in.missingCopies == 0 && in.skippedShortClips > 0) {
        const QString threshold = DurationFormatting::threshold(in.shortThreshold);
        result.title = QStringLiteral("Only Short Clips");
        result.symbol = QStringLiteral("timer");
        result.text = in.skippedShortClips == 1
                          ? QString(u"The only new video is shorter than " + threshold + u'.')
                          : QString(u"The " + QString::number(in.skippedShortClips) + u" new videos are all shorter than "
                                    + threshold + u'.');
    } else if (in.missingCopies > 0) {
        result.title = QStringLiteral("Copies Missing");
        result.symbol = QStringLiteral("exclamationmark.triangle");
        result.text = in.missingCopies == 1
                          ? QStringLiteral("1 file was offloaded before, but its copy is no longer at the destination.")
                          : QString(QString::number(in.missingCopies)
                                    + u" files were offloaded before, but their copies are no longer at the destination.");
    } else {
        result.title = QStringLiteral("All Caught Up");
        result.symbol = QStringLiteral("checkmark.seal");
        result.text = in.cardHasNewFiles
                          ? QStringLiteral("The new files on this card are types you turned off in Settings.")
                          : QStringLiteral("Everything on this card has already been offloaded.");
    }
    if (in.ready) {
        if (in.missingCopies > 0)
            result.fixes.append(Fix::reoffloadMissing);
        if (in.skippedShortClips > 0)
            result.fixes.append(Fix::includeAllShort);
        if (onlyOtherDates)
            result.fixes.append(Fix::showAnyDate);
    }
    return result;
}

QString NothingToCopy::fixTitle(Fix fix)
{
    switch (fix) {
    case Fix::reoffloadMissing:
        return QStringLiteral("Re-offload Missing Copies");
    case Fix::includeAllShort:
        return QStringLiteral("Include All Short Clips");
    case Fix::showAnyDate:
        break;
    }
    return QStringLiteral("Show Any Date");
}
