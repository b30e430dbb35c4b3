/*
 * Sets up a running application for UI tests, with cards that are plain folders mounted by hand.
 * The setup functions return closures that run later, while the application is being built, so
 * their pointer arguments are filled only then. CardApp writes its files after the application
 * exists but before insertCard() mounts the folder, so the first scan finds them all. The waiting
 * methods return false when their time runs out.
 */
#include "CardApp.h"

#include "ui/theme/FrameClock.h"
#include "volumes/VolumeWatcher.h"
#include "support/HangLimit.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTest>

std::function<void(AppModel::Parts &, const QString &)> handMountedCards(ModelMountSource *&mounts)
{
    // Captures the caller's pointer by reference: that variable must outlive this closure. The
    // watcher takes ownership of the source, so the pointer left behind only observes it.
    return [&mounts](AppModel::Parts &parts, const QString &) {
        auto source = std::make_unique<ModelMountSource>();
        mounts = source.get();
        parts.watcher = std::make_unique<VolumeWatcher>(std::move(source));
    };
}

std::function<void(AppModel &)> quietRunInto(const QString &destination, const QString &project)
{
    // Copies both strings, so temporaries may be passed, as in quietRunInto(destination.path(),
    // ...).
    return [destination, project](AppModel &model) {
        model.settings().setLastProject(project);
        model.settings().setDestinationPath(destination);
        model.settings().setAskToImport(false);
        model.settings().setEjectAfterOffload(false);
    };
}

CardApp::CardApp(std::function<void(AppModel &)> settings, bool onboarding)
    : RunningApp({[this](AppModel::Parts &parts, const QString &folder) {
                      handMountedCards(mounts)(parts, folder);
                      parts.ejector = ejector;
                      parts.durationReader = std::make_shared<GatedReader>();
                  },
                  std::move(settings), onboarding})
{
    // Photos to offload, and two clips of a second that the default rule leaves on the card.
    for (int i = 1; i <= 6; ++i)
        card.write(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), QByteArray(4096 + i, 'p'));
    card.write(QStringLiteral("DCIM/100CANON/MVI_0007.MP4"), QByteArray(8192, 'v'));
    card.write(QStringLiteral("DCIM/100CANON/MVI_0008.MP4"), QByteArray(8200, 'v'));
}

bool CardApp::insertCard(int msecs)
{
    mounts->mount(card.root(), QStringLiteral("A001"));
    return waitUntil(
        [&] {
            // Selection alone is not enough: the session must exist and its scan must have ended
            // before a test reads clips.
            return model->cardController().selectedCardID() == card.root() && model->cardController().session()
                && !model->cardController().isScanning();
        },
        msecs);
}

bool CardApp::mount(const CardFolder &folder, const QString &label, int msecs)
{
    mounts->mount(folder.root(), label);
    return waitUntil(
        [&] {
            // Looks only for a listed card with this folder's path; selection and scanning are not
            // waited for.
            const QList<CardVolume> cards = model->watcher().cards();
            return std::any_of(cards.cbegin(), cards.cend(),
                               [&](const CardVolume &card) { return card.url == folder.root(); });
        },
        msecs);
}

std::function<std::unique_ptr<FrameClock>()> frozenClock(ManualFrameClock *&clock)
{
    return [&clock] {
        auto frozen = std::make_unique<ManualFrameClock>(1000);
        clock = frozen.get();
        return frozen;
    };
}

void writePhotos(CardFolder &card, int count)
{
    // Numbering restarts at 1 on each call: a count of 3 gives IMG_0001 to IMG_0003, of 2049 to
    // 2051 bytes.
    for (int i = 1; i <= count; ++i)
        card.write(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), QByteArray(2048 + i, 'p'));
}

void settleLayout()
{
    // Laying out one widget can post a layout request for its parent, so one turn may not reach
    // the outer rows.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

QAbstractButton *destructiveButton(const QMessageBox &question)
{
    for (QAbstractButton *button : question.buttons())
        if (question.buttonRole(button) == QMessageBox::DestructiveRole)
            return button;
    return nullptr;
}
