#pragma once

#include "RunningApp.h"
#include "app/ModelFixture.h"
#include "support/HangLimit.h"

#include <memory>

class FrameClock;
class ManualFrameClock;
class QAbstractButton;
class QMessageBox;

// The button of `question` that erases, deletes or forgets; none when it has none.
QAbstractButton *destructiveButton(const QMessageBox &question);

// A clock for RunningApp::Setup::frameClock whose frames come only when the test ticks them, left in `clock` once the
// theme takes it.
std::function<std::unique_ptr<FrameClock>()> frozenClock(ManualFrameClock *&clock);
// Writes `count` photos into the card's DCIM folder, each of a size of its own.
void writePhotos(CardFolder &card, int count);
// Lets the window lay its rows out after a change, as its event loop would between two frames.
void settleLayout();

// The parts step of a running application whose cards the test mounts by hand, through `mounts` once it is built.
std::function<void(AppModel::Parts &, const QString &)> handMountedCards(ModelMountSource *&mounts);
// Settings of a run into `destination` under `project` that neither asks to import nor ejects.
std::function<void(AppModel &)> quietRunInto(const QString &destination, const QString &project);

// The running application with a card of its own: a folder under the removable-media roots that the test mounts
// and unmounts by hand, a card that ejects at once and clips that all last one second (short, so the default rule
// skips them). Cards in folders need root; isValid() is false without it.
struct CardAppParts
{
    CardFolder card;
    ModelMountSource *mounts = nullptr;
    std::shared_ptr<FakeEjector> ejector = std::make_shared<FakeEjector>();
};

// The parts come first: the model is built in RunningApp's constructor and takes them there.
struct CardApp : CardAppParts, RunningApp
{
    // `settings` runs as RunningApp's does; the wizard opens when `onboarding` is set.
    explicit CardApp(std::function<void(AppModel &)> settings = {}, bool onboarding = false);

    bool isValid() const { return card.isValid(); }
    // Mounts the card as "A001" and waits until it is selected and scanned.
    bool insertCard(int msecs = HangLimit::msecs);
    // Mounts `folder` as a card named `label` and waits until it is listed.
    bool mount(const CardFolder &folder, const QString &label, int msecs = HangLimit::msecs);
};
