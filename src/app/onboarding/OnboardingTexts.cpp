/*
 * Works out the wizard's wording from the page, a token or the draft, keeping no state besides a
 * few lists and the login name, each built once. Headers, button labels and sidebar notes are
 * chosen by page, with order and numbering taken from OnboardingSteps. Template problems come from
 * NamingTemplate, run as a folder or a file template. The review texts shorten paths and settings
 * for reading and are not meant to be turned back into paths.
 */
#include "app/onboarding/OnboardingTexts.h"

#include "engine/NamingTemplate.h"

#include <QFileInfo>

#include <cmath>

#include <pwd.h>
#include <unistd.h>

namespace OnboardingTexts {

QString title(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::template_: return QStringLiteral("A preset is your offload, on rails.");
    case OnboardingStep::destination: return QStringLiteral("Where should your media live?");
    case OnboardingStep::folders: return QStringLiteral("Build your folder tree.");
    case OnboardingStep::naming: return QStringLiteral("Naming & safety.");
    case OnboardingStep::review: return QStringLiteral("Review & save your preset.");
    // The splash and done pages have no header text, here or in intro(). They are listed by name
    // instead of under a default, so a compiler that checks switches can point out a newly added
    // page.
    case OnboardingStep::splash:
    case OnboardingStep::done: return {};
    }
    return {};
}

QString intro(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::template_:
        return QStringLiteral("Tell Orvel once where media goes, how folders are built and how files are named. Every "
                              "card after that lands in exactly the same place — no dragging, no guessing.");
    case OnboardingStep::destination:
        return QStringLiteral("Pick the drive and folder Orvel copies into. You can add more destinations later and "
                              "switch between them in one click.");
    case OnboardingStep::folders:
        return QStringLiteral("Start from a preset, then add tokens. Inside the last folder, Orvel sorts files into one "
                              "folder per type (MP4, WAV, ARW…) automatically.");
    case OnboardingStep::naming:
        return QStringLiteral("How files are renamed, how copies are verified, and what happens when Orvel finds a file "
                              "it already has.");
    case OnboardingStep::review:
        return QStringLiteral("Here’s exactly what a card will look like after an offload, using sample values.");
    case OnboardingStep::splash:
    case OnboardingStep::done: return {};
    }
    return {};
}

QString primaryLabel(OnboardingStep step)
{
    // Must come before the general rule, which would label this button "Next: Done" although
    // pressing it saves.
    if (step == OnboardingStep::review)
        return QStringLiteral("Save preset");
    const QList<OnboardingStep> &steps = OnboardingSteps::allCases();
    // The label names the page that follows: template gives "Next: Destination". For done, next is
    // 7, past the last index, and the label is empty.
    const qsizetype next = steps.indexOf(step) + 1;
    if (next >= steps.size())
        return {};
    return QStringLiteral("Next: ") + OnboardingSteps::displayName(steps.at(next));
}

QString skipSuffix(OnboardingStep step)
{
    // The text begins with its own space and dash, ready to be joined to a label. On the review
    // page skipping throws away a complete preset, hence the different wording.
    return step == OnboardingStep::review ? QStringLiteral(" — discard this preset")
                                          : QStringLiteral(" — keep Orvel’s defaults");
}

double progressFraction(OnboardingStep step)
{
    // 5.0 is the length of numbered() and has to change with it; being a double it also prevents
    // integer division. Destination is page 2 and gives 0.4.
    return OnboardingSteps::number(step) / 5.0;
}

QString percentText(double fraction)
{
    // Cuts off the decimals instead of rounding: 0.29 * 100 comes out just below 29 in binary
    // floating point and is given as 28.
    return QString::number(qint64(std::trunc(fraction * 100.0))) + QStringLiteral(" percent");
}

RowState rowState(OnboardingStep row, OnboardingStep current)
{
    if (row == current)
        return RowState::current;
    // Compares page numbers, after equality has been dealt with. With folders (3) current,
    // destination (2) is done and naming (4) is upcoming.
    if (OnboardingSteps::number(row) < OnboardingSteps::number(current))
        return RowState::done;
    return RowState::upcoming;
}

// An upcoming row has no spoken value, so an empty string here is a normal result.
QString rowAccessibleValue(RowState state)
{
    switch (state) {
    case RowState::current: return QStringLiteral("Current step");
    case RowState::done: return QStringLiteral("Done");
    case RowState::upcoming: return {};
    }
    return {};
}

std::pair<QString, QString> note(OnboardingStep current)
{
    switch (current) {
    case OnboardingStep::template_:
        return {QStringLiteral("About 2 minutes. "),
                QStringLiteral("Everything here can be changed later in Settings ▸ Presets.")};
    case OnboardingStep::destination:
        return {QStringLiteral("Tip: "), QStringLiteral("Orvel remembers each favorite by its drive, so a moved or "
                                                        "renamed folder is still found.")};
    case OnboardingStep::folders:
        return {QStringLiteral("Tokens "), QStringLiteral("are filled in at offload time — from the card, each file’s "
                                                          "capture date, or what you type in Orvel.")};
    case OnboardingStep::naming:
        return {QStringLiteral("Want the camera’s names? "),
                QStringLiteral("Add {original} to the pattern, or turn Rename files off.")};
    // Serves the review page as well as splash and done.
    default:
        return {QStringLiteral("Switch presets "),
                QStringLiteral("from the main window any time, and edit them in Settings ▸ Presets.")};
    }
}

QString example(TemplateToken token)
{
    // The year, month and day samples are the parts of the date sample, 2026-10-26, so the four
    // have to be changed together.
    switch (token) {
    case TemplateToken::project: return QStringLiteral("Typed in Orvel");
    case TemplateToken::camera: return QStringLiteral("Chosen in Orvel");
    case TemplateToken::date: return QStringLiteral("2026-10-26");
    case TemplateToken::year: return QStringLiteral("2026");
    case TemplateToken::month: return QStringLiteral("10");
    case TemplateToken::day: return QStringLiteral("26");
    case TemplateToken::time: return QStringLiteral("091400");
    case TemplateToken::type: return QStringLiteral("Video · Audio…");
    case TemplateToken::card: return QStringLiteral("Volume name");
    case TemplateToken::original: return QStringLiteral("Camera’s name");
    case TemplateToken::seq: return QStringLiteral("0001");
    case TemplateToken::ext: return QStringLiteral("mxf");
    }
    return {};
}

const QList<TemplateToken> &panelTokens()
{
    // A selection, in list order: time, original, seq and ext have samples in example() but are
    // left out here.
    static const QList<TemplateToken> tokens{TemplateToken::date,  TemplateToken::project, TemplateToken::camera,
                                             TemplateToken::type,  TemplateToken::year,    TemplateToken::month,
                                             TemplateToken::day,   TemplateToken::card};
    return tokens;
}

QString foldersRootName(const OnboardingDraft &draft)
{
    if (!draft.destinationPath)
        return QStringLiteral("Destination");
    // The part after the last slash: "/media/CARD/Footage" gives "Footage". A path that ends in a
    // slash would give an empty name.
    return QFileInfo(*draft.destinationPath).fileName();
}

namespace {

QString issuesText(const QString &text, NamingTemplate::Kind kind)
{
    // The kind is passed on to the parser, so the same text may yield different messages as a
    // folder and as a file template. Messages keep the order in which the parser lists them.
    QStringList messages;
    for (const TemplateIssue &issue : NamingTemplate::parse(text, kind).issues)
        messages.append(issue.message);
    return messages.join(u' ');
}

QString braced(TemplateToken token)
{
    // quickAdd() and quickAddTooltip() both build the token here, so the tooltip shows exactly
    // what a click inserts.
    return u'{' + TemplateTokens::rawValue(token) + u'}';
}

} // namespace

QString folderIssues(const QString &folderTemplate)
{
    return issuesText(folderTemplate, NamingTemplate::Kind::folder);
}

const QList<TemplateToken> &quickAddTokens()
{
    static const QList<TemplateToken> tokens{TemplateToken::date,     TemplateToken::project, TemplateToken::camera,
                                             TemplateToken::card,     TemplateToken::original, TemplateToken::time,
                                             TemplateToken::seq};
    return tokens;
}

QString quickAdd(const QString &fileTemplate, TemplateToken token)
{
    // "A001" gets an underscore before the token and "A001_" does not get a second one; an empty
    // pattern starts directly with the token.
    const bool joined = fileTemplate.isEmpty() || fileTemplate.endsWith(u'_');
    return fileTemplate + (joined ? QString() : QStringLiteral("_")) + braced(token);
}

QString quickAddTooltip(TemplateToken token)
{
    return QStringLiteral("Add ") + braced(token) + QStringLiteral(": ") + TemplateTokens::summary(token);
}

QString fileIssues(const OnboardingDraft &draft)
{
    // Checks the effective template, the same text fileNamesText() shows, and not the raw input,
    // so the messages belong to the names that will be used.
    return issuesText(draft.effectiveFileTemplate(), NamingTemplate::Kind::file);
}

namespace {

// The login's name, as UDisks2 names the folder it mounts the user's drives in.
QString loginName()
{
    // Looked up once per run. getpwuid() returns null for a user without an entry and otherwise
    // points into storage that later calls may overwrite, so the name is copied into a QString at
    // once. Without an entry the name is empty and matches no folder in destinationText().
    static const QString name = [] {
        const passwd *entry = ::getpwuid(::getuid());
        return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
    }();
    return name;
}

} // namespace

QString destinationText(const std::optional<QString> &path, const QString &home)
{
    if (!path)
        return QStringLiteral("Not chosen");
    // Skipping empty parts makes doubled and trailing slashes harmless, and guarantees that no
    // piece compared with a user name below is empty.
    const QStringList pieces = path->split(u'/', Qt::SkipEmptyParts);
    // A drive under the removable-media roots reads as drive › folders.
    for (const QString &root : {QStringLiteral("/media/"), QStringLiteral("/run/media/")}) {
        if (!path->startsWith(root))
            continue;
        // The number of leading pieces that belong to the root: "media", or "run" and "media".
        // With the login "user", "/run/media/user/CARD/Day1" leaves user, CARD, Day1; the user
        // folder is then dropped and the result is "CARD › Day1". It is dropped only when
        // something follows it, so "/media/user" still reads as "user".
        const qsizetype skip = root == QStringLiteral("/media/") ? 1 : 2;
        // /media/<user>/<label> as UDisks2 mounts it; /media/<label> as an fstab line may.
        QStringList rest = pieces.mid(skip);
        // The folder is named after the login, whatever the home folder is called (a home given by $HOME may be
        // anywhere).
        if (rest.size() >= 2
            && ((!home.isEmpty() && rest.first() == QFileInfo(home).fileName()) || rest.first() == loginName()))
            rest.removeFirst();
        // Nothing is left when the path is the root itself, such as "/media/"; it then goes on to
        // the home check and is shown as it is.
        if (!rest.isEmpty())
            return rest.join(QStringLiteral(" › "));
    }
    // The slash in the prefix test keeps a sibling out: with home "/home/user",
    // "/home/user/Footage" becomes "~/Footage" but "/home/user2" stays whole. A home of "/" is
    // excluded, or the file system's root would read as "~".
    if (!home.isEmpty() && home != QStringLiteral("/")
        && (*path == home || path->startsWith(home + u'/')))
        return u'~' + path->mid(home.size());
    return *path;
}

QString folderText(const OnboardingDraft &draft)
{
    // An empty template means that no folders are built, so the starter's label stands in for it,
    // marked as flat.
    if (!draft.folderTemplate.isEmpty())
        return draft.folderTemplate;
    return OnboardingStarters::label(draft.starter) + QStringLiteral(" · flat");
}

QString fileNamesText(const OnboardingDraft &draft)
{
    return draft.effectiveFileTemplate();
}

QString safetyText(const OnboardingDraft &draft)
{
    QString text = QStringLiteral("SHA-256 · no overwrites");
    // The limit is mentioned only while skipping is on; a value of 3 adds " · skip < 3 s".
    if (draft.skipShortClips)
        text += QStringLiteral(" · skip < ") + QString::number(draft.shortClipSeconds) + QStringLiteral(" s");
    return text;
}

QString afterText(const OnboardingDraft &draft)
{
    // The card's fate is stated in either case, whereas the sound appears only when it is on.
    QStringList items{draft.ejectAfterOffload ? QStringLiteral("Eject card") : QStringLiteral("Keep card mounted")};
    if (draft.playSuccessSound)
        items.append(QStringLiteral("play sound"));
    return items.join(QStringLiteral(" · "));
}

QString reviewRootText(const std::optional<QString> &path, const QString &home)
{
    // Differs from destinationText() only without a path: a folder tree needs a name at its top,
    // so it says "Destination" and not "Not chosen".
    return path ? destinationText(path, home) : QStringLiteral("Destination");
}

} // namespace OnboardingTexts
