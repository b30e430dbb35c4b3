#pragma once

#include "app/onboarding/OnboardingDrive.h"
#include "ui/onboarding/OnboardingDestinationStep.h"

#include <QString>

#include <functional>

class AppModel;
class OnboardingStore;

// What the wizard's pages are given instead of an environment: the store and the model, the folder chooser, the
// user's home (for "~") and the version line.
struct OnboardingContext
{
    OnboardingStore &store;
    AppModel &model;
    OnboardingDestinationStep::FolderChooser chooser;
    QString home;
    QString version;
};
