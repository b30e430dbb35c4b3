#pragma once

#include "app/onboarding/OnboardingDraft.h"
#include "app/onboarding/OnboardingStep.h"
#include "engine/TemplateToken.h"

#include <QList>
#include <QString>

#include <optional>

// The texts of the wizard's frame and step pages that are worked out from the draft: pure, so every table of them
// is tested without a window.
namespace OnboardingTexts {

// The shell's header.
QString title(OnboardingStep step);
QString intro(OnboardingStep step);
// "Next: Destination" …, "Save preset" on the review page.
QString primaryLabel(OnboardingStep step);
QString skipSuffix(OnboardingStep step);

// The progress track: n / 5 for the n-th numbered page, 0 elsewhere; its spoken value truncates ("28 percent").
double progressFraction(OnboardingStep step);
QString percentText(double fraction);

// The sidebar.
enum class RowState { done, current, upcoming };
RowState rowState(OnboardingStep row, OnboardingStep current);
QString rowAccessibleValue(RowState state);
// The note at the sidebar's foot: a bold lead phrase and the rest.
std::pair<QString, QString> note(OnboardingStep current);

// The folders page.
QString example(TemplateToken token);
const QList<TemplateToken> &panelTokens();
// The folder tree's root: the destination folder's own name, else "Destination".
QString foldersRootName(const OnboardingDraft &draft);
// Every issue of the template, errors and warnings, joined by a space; empty when there is none.
QString folderIssues(const QString &folderTemplate);

// The naming page.
const QList<TemplateToken> &quickAddTokens();
// Appends the token at the end, with "_" unless the text is empty or already ends with "_".
QString quickAdd(const QString &fileTemplate, TemplateToken token);
QString quickAddTooltip(TemplateToken token);
QString fileIssues(const OnboardingDraft &draft);

// The review page. `home` is the user's home folder, for the "~" abbreviation. A drive under the removable-media roots
// reads as drive › folders, without the folder of the user's name it is mounted in (the login's, or the home's).
QString destinationText(const std::optional<QString> &path, const QString &home);
QString folderText(const OnboardingDraft &draft);
QString fileNamesText(const OnboardingDraft &draft);
QString safetyText(const OnboardingDraft &draft);
QString afterText(const OnboardingDraft &draft);
// The preview's top folder: the destination named as the page's own line names it.
QString reviewRootText(const std::optional<QString> &path, const QString &home);

} // namespace OnboardingTexts
