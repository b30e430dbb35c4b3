#pragma once

#include "app/onboarding/OnboardingDrive.h"
#include "ui/onboarding/OnboardingDestinationStep.h"

#include <QString>

#include <functional>

class AppSettings;
class DestinationStore;
class OnboardingStore;
class VolumeWatcher;

// What the wizard's pages are given instead of an environment: the wizard's store, the application's stores the pages
// read, the save of the draft, the folder chooser, the user's home (for "~") and the version line.
struct OnboardingContext
{
    OnboardingStore &store;
    AppSettings &settings;
    VolumeWatcher &watcher;
    DestinationStore &destinations;
    // Writes the draft into the application (settings, favorites, preset) and moves the store to the done page.
    std::function<void()> save;
    OnboardingDestinationStep::FolderChooser chooser;
    QString home;
    QString version;
};
