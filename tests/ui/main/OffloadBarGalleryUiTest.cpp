// Pictures of the offload bar in its ready, running, complete and failed states, for people to look at: written only
// when ORVEL_SCREENSHOT_DIR names a folder (run under Xvfb with QT_QPA_PLATFORM=xcb for the real look).
#include "ui/main/OffloadBar.h"

#include "app/offload/OffloadBarModel.h"
#include "ui/main/CompletionRow.h"
#include "ui/main/Popover.h"
#include "ui/theme/ThemeBackground.h"
#include "ui/theme/ThemeTestSupport.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Phase = OffloadSession::Phase;

// Gives the values the four pictures have in common. What belongs to one phase, such as the start
// time, the summary or an eject error, is left for the caller to add.
OffloadBarState state(Phase phase)
{
    OffloadBarState s;
    s.hasSession = true;
    s.sessionID = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    s.phase = phase;
    s.newClipCount = 248;
    s.hasSelectedCard = true;
    s.destinationPath = QStringLiteral("/home/al/Footage");
    return s;
}

// Takes a model that is already filled in, shows it in a bar at the bottom of a fresh window, and
// saves the result under the given name. The bar refers to the model, which must outlive this
// call. With problems set, the list of failures is opened and pasted into the picture.
void shoot(const QString &folder, const QString &name, OffloadBarModel &model, bool problems = false)
{
    FrozenTheme frozen;
    ThemeBackground window;
    window.setWindowTitle(QStringLiteral("Orvel"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new OffloadBar(model, &window);
    layout->addStretch(1);
    layout->addWidget(bar);
    frozen.attach(window);
    window.resize(1080, bar->sizeHint().height() + 140);
    window.show();
    // A failed assertion leaves this function only; the caller goes on to its next picture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, HangLimit::msecs));
    // The strip, the check mark and the count line at rest, on the theme's clock.
    frozen.run(2.5);
    // The bar's preferred height may have changed while it settled, so the window is fitted again.
    // The posted events are then delivered so that the new layout is in place before the grab.
    window.resize(1080, bar->sizeHint().height() + 140);
    QCoreApplication::sendPostedEvents();
    frozen.run(0.3);
    QImage image = window.grab().toImage();
    if (problems && bar->completionRow()) {
        bar->completionRow()->showProblems();
        frozen.run(0.3);
        if (Popover *popover = bar->completionRow()->problemsPopover()) {
            const QImage list = popover->grab().toImage();
            // The popover's position is in screen coordinates and grabbing the window does not
            // capture it, so it is grabbed separately and placed by hand.
            const QPoint at = window.mapFromGlobal(popover->pos());
            // Grows only when the list reaches below the window: a 300 pixel image with a 200
            // pixel list at y = 250 becomes 460 high, including a margin of 10.
            QImage tall(image.width(), std::max(image.height(), at.y() + list.height() + 10), QImage::Format_ARGB32);
            // A new QImage has undefined pixels, so the part outside the window's own picture
            // needs a colour.
            tall.fill(window.palette().color(QPalette::Window));
            QPainter painter(&tall);
            painter.drawImage(0, 0, image);
            // A list that starts left of or above the window is moved to the edge, which keeps its
            // beginning visible.
            painter.drawImage(std::max(0, at.x()), std::max(0, at.y()), list);
            painter.end();
            image = tall;
            popover->close();
        }
    }
    EXPECT_TRUE(image.save(QDir(folder).filePath(name)));
}

} // namespace

TEST(OffloadBarGallery, ReadyRunningCompleteAndFailed)
{
    // Kept in ORVEL_SCREENSHOT_DIR when it names a folder; every run takes them all the same.
    const QTemporaryDir scratch;
    const QString chosen = qEnvironmentVariable("ORVEL_SCREENSHOT_DIR");
    // The scratch folder is deleted when the test ends, so pictures remain only in a chosen
    // folder.
    const QString folder = chosen.isEmpty() ? scratch.path() : chosen;
    QDir().mkpath(folder);

    OffloadBarModel ready;
    ready.setState(state(Phase::ready));
    shoot(folder, QStringLiteral("offload-bar-ready.png"), ready);

    OffloadBarModel running;
    OffloadBarState run = state(Phase::running);
    // Counted back from now, so the run appears to have been going for 95 seconds whenever the
    // test is run.
    run.startedAt = QDateTime::currentDateTime().addSecs(-95);
    running.setState(run);
    OffloadProgress progress;
    // Files and bytes tell nearly the same story: 103 of 248 is about 41.5 percent, and 21.4 of
    // 51.25 billion about 41.8.
    progress.filesDone = 103;
    progress.filesTotal = 248;
    progress.bytesDone = 21'400'000'000;
    progress.bytesTotal = 51'250'000'000;
    progress.currentFile = QStringLiteral("A001C104_240501_R3KD.MP4");
    progress.isVerifying = true;
    running.setProgress(progress);
    shoot(folder, QStringLiteral("offload-bar-running.png"), running);

    OffloadBarModel complete;
    OffloadBarState done = state(Phase::finished);
    done.summary = OffloadSummary{248, 12, 0, false, {}};
    complete.setState(done);
    // The progress from the running picture is reused, so the totals, the current file and the
    // verifying flag carry over unless set again.
    progress.filesDone = 248;
    progress.bytesDone = progress.bytesTotal;
    complete.setProgress(progress);
    shoot(folder, QStringLiteral("offload-bar-complete.png"), complete);

    OffloadBarModel failed;
    OffloadBarState problems = state(Phase::finished);
    // 246 and 2 add up to the 248 clips of the session, and the 2 matches the two messages listed.
    problems.summary = OffloadSummary{
        246, 12, 2, false,
        {QStringLiteral("DCIM/100EOSR5/IMG_0412.CR3: The copy’s checksum doesn’t match the card’s. The copy was "
                        "removed; offload again to retry."),
         QStringLiteral("PRIVATE/M4ROOT/CLIP/C0087.MP4: Couldn’t read the file on the card: Input/output error")}};
    problems.ejectError = QStringLiteral("Couldn’t eject EOS_DIGITAL: The device is busy");
    failed.setState(problems);
    progress.filesDone = 248;
    // Leaves the byte count 3 billion short of the total, at 48.25 billion, although the file
    // count is full.
    progress.bytesDone = progress.bytesTotal - 3'000'000'000;
    failed.setProgress(progress);
    // The only picture that asks for the list of problems.
    shoot(folder, QStringLiteral("offload-bar-failed.png"), failed, true);
}
