/*
 * Supplies a made-up card and runs it through the real planner for the wizard's previews. plan()
 * joins the fixed clips and naming context with the draft's templates, so only the draft changes
 * the outcome.
 */
#include "app/onboarding/OnboardingSamples.h"

#include "engine/NamingTemplates.h"
#include "engine/OffloadPlanner.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace OnboardingSamples {

QString card()
{
    return QStringLiteral("/media/A001");
}

QList<Clip> clips()
{
    struct Sample
    {
        const char16_t *path;
        qint64 size;
        // Seconds after the base time: 900 puts the third clip at 09:29.
        int offset;
    };
    static constexpr Sample samples[] = {
        {u"XDROOT/Clip/A001C003_230914_R2EK.MXF", 1800000000, 0},
        {u"XDROOT/Clip/A001C004_230914_R2EK.MXF", 2100000000, 400},
        {u"XDROOT/Clip/A001C005_230914_R2EK.MXF", 1500000000, 900},
        {u"DCIM/100MSDCF/DSC00042.ARW", 24500000, 1200},
        {u"ZOOM/ZOOM0001_TR1.WAV", 310000000, 1500},
    };
    QDateTime base(QDate(2026, 10, 26), QTime(9, 14));
    if (!base.isValid())
        base = QDateTime::currentDateTime();
    QList<Clip> result;
    for (const Sample &sample : samples) {
        Clip clip;
        clip.relativePath = QString::fromUtf16(sample.path);
        clip.url = card() + u'/' + clip.relativePath;
        clip.size = sample.size;
        clip.creationDate = base.addSecs(sample.offset);
        clip.modificationDate = clip.creationDate;
        result.append(clip);
    }
    return result;
}

QList<PlannedFile> plan(const OnboardingDraft &draft)
{
    const std::optional<NamingTemplates> naming =
        NamingTemplates::make(draft.folderTemplate, draft.effectiveFileTemplate());
    // An empty plan is how callers learn that a template does not parse.
    if (!naming)
        return {};
    const NamingContext context{QStringLiteral("Northwind"), QStringLiteral("FX6"), QStringLiteral("A001")};
    // The callback reports no existing names for any folder, so nothing on the real disk can
    // influence the planned names.
    return OffloadPlanner::plan(clips(), *naming, context, FileRules::standard(),
                                [](const QString &) { return QStringList(); });
}

} // namespace OnboardingSamples
