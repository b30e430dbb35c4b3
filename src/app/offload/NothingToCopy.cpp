/*
 * Turns the counts of one session into a title, symbol, sentence and list of fixes. Input::of
 * takes the counts from the session, and make works on them alone, so the wording can be had
 * without a session. One case is chosen for the words, but the fixes are gathered separately and
 * can answer more than that case. missingText words the case of missing copies, splitting them by
 * what became of each.
 */
#include "app/offload/NothingToCopy.h"

#include "engine/OffloadSession.h"
#include "scanning/DurationFormatting.h"
#include "scanning/LedgerEntry.h"

#include <QStringList>

#include <algorithm>

NothingToCopy::Input NothingToCopy::Input::of(const OffloadSession &session)
{
    Input input;
    input.missingCopies = session.missingCopyCount();
    input.foundWanting = session.missingFoundWanting();
    input.skippedShortClips = session.skippedShort().clips.size();
    input.outsideDates = session.outsideDatesCount();
    input.shortThreshold = session.shortRule().threshold;
    input.cardHasNewFiles = !session.inventory().newClips.isEmpty();
    // In any other phase the words are still made, but no fix is offered.
    input.ready = session.phase() == OffloadSession::Phase::ready;
    return input;
}

NothingToCopy NothingToCopy::make(const Input &in)
{
    // True only when the dates alone hold files back. With 0 missing, 0 short and 3 outside the
    // dates, the text is "The 3 new files are all from other days."
    const bool onlyOtherDates = in.missingCopies == 0 && in.skippedShortClips == 0 && in.outsideDates > 0;
    NothingToCopy result;
    if (onlyOtherDates) {
        result.title = QStringLiteral("Nothing in These Dates");
        result.symbol = QStringLiteral("calendar");
        result.text = in.outsideDates == 1
                          ? QStringLiteral("The only new file is from another day.")
                          : QString(u"The " + QString::number(in.outsideDates) + u" new files are all from other days.");
    } else if (in.missingCopies == 0 && in.skippedShortClips > 0) {
        // Short clips give the title even when other files are outside the dates, since
        // onlyOtherDates asks for no short ones.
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
        // Missing copies outrank both other causes: the two cases above need a missing count of 0.
        result.text = missingText(in.missingCopies, in.foundWanting);
    } else {
        result.title = QStringLiteral("All Caught Up");
        result.symbol = QStringLiteral("checkmark.seal");
        // With all three counts at zero, new files still in the inventory must have been left out
        // by category.
        result.text = in.cardHasNewFiles
                          ? QStringLiteral("The new files on this card are types you turned off in Settings.")
                          : QStringLiteral("Everything on this card has already been offloaded.");
    }
    // Tested apart from the title: 2 missing copies and 3 short clips are titled "Copies Missing"
    // yet offer both fixes, the missing copies first. Showing any date is offered only when dates
    // are the sole cause.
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

QString NothingToCopy::missingText(qint64 missing, const LedgerEntry::WantingCounts &foundWanting)
{
    if (missing <= 0)
        return {};
    using Wanting = LedgerEntry::Wanting;
    const qint64 different = foundWanting[size_t(Wanting::different)];
    const qint64 unreadable = foundWanting[size_t(Wanting::unreadable)];
    const qint64 unsaid = foundWanting[size_t(Wanting::unsaid)];
    const qint64 onCard = foundWanting[size_t(Wanting::onCard)];
    // Whatever the four counts don't explain is taken as gone. Of 5 missing, with 2 different and
    // 1 unreadable, 2 are gone. The floor of 0 keeps counts larger than the total from giving a
    // negative number.
    const qint64 gone = std::max<qint64>(missing - different - unreadable - unsaid - onCard, 0);
    // Each way a copy can be missing: said of all the copies (of one, of several), and of some among others.
    struct Kind
    {
        qint64 count;
        const char16_t *allOne;
        const char16_t *allSeveral;
        const char16_t *someOne;
        const char16_t *someSeveral;
    };
    const Kind kinds[] = {
        {different, u"its copy at the destination doesn’t match it", u"their copies at the destination don’t match them",
         u"doesn’t match its file", u"don’t match their files"},
        {unreadable, u"its copy at the destination couldn’t be read",
         u"their copies at the destination couldn’t be read", u"couldn’t be read", u"couldn’t be read"},
        {unsaid, u"its copy at the destination failed the last check before formatting",
         u"their copies at the destination failed the last check before formatting",
         u"failed the last check before formatting", u"failed the last check before formatting"},
        {onCard, u"its copy was on the card itself", u"their copies were on the card itself", u"was on the card itself",
         u"were on the card itself"},
        {gone, u"its copy is no longer at the destination", u"their copies are no longer at the destination",
         u"is no longer at the destination", u"are no longer at the destination"},
    };
    const QString files = missing == 1 ? QStringLiteral("1 file was offloaded before, but ")
                                       : QString::number(missing) + u" files were offloaded before, but ";
    QStringList some;
    for (const Kind &kind : kinds) {
        // One kind covers all the files, so the sentence needs no numbers per kind. The wording
        // then follows the number of files, and a lone file gets "its copy".
        if (kind.count == missing)
            return files + QString::fromUtf16(missing == 1 ? kind.allOne : kind.allSeveral) + u'.';
        if (kind.count > 0)
            some.append(QString::number(kind.count) + u' '
                        + QString::fromUtf16(kind.count == 1 ? kind.someOne : kind.someSeveral));
    }
    // As long as the four counts add up to no more than the total, at least two kinds are in the
    // list here, because a single one would have returned above. Of 3 missing with 1 different,
    // the result reads "3 files were offloaded before, but of their copies 1 doesn’t match its
    // file and 2 are no longer at the destination."
    const QString last = some.takeLast();
    return files + QStringLiteral("of their copies ") + some.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last
         + u'.';
}

QString NothingToCopy::fixTitle(Fix fix)
{
    switch (fix) {
    case Fix::reoffloadMissing:
        return QStringLiteral("Re-offload Missing Copies");
    case Fix::includeAllShort:
        return QStringLiteral("Include All Short Clips");
    // Leaves the switch for the return below, which gives every path a value while the switch,
    // having no default, lets a compiler warn of an unhandled fix.
    case Fix::showAnyDate:
        break;
    }
    return QStringLiteral("Show Any Date");
}
