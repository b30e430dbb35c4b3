// The quit as the user meets it: the real executable on an X server of its own (Xvfb) with a window manager, a new
// user's folders and the machine's cards, quit with Ctrl+Q pressed through the server's test extension, and timed
// until its process has ended.
#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "stores/DefaultsStore.h"
#include "stores/SettingKeys.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// After everything else: Xlib defines macros (None, Bool) that others use as names.
#include "orvel/XDesktop.h"
#include "orvel/XvfbServer.h"
#include "support/AccessibilityBus.h"
#include "support/CardImage.h"

#include <X11/keysym.h>

namespace {

constexpr int waitMsecs = 60000;

// A new user's folders under `home`, on `display`; the session bus at `bus`, or one that does not exist.
QProcessEnvironment newUser(const QString &display, const QString &home, const QString &bus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"config", "data", "state", "cache", "runtime"})
        QDir().mkpath(home + u'/' + QString::fromLatin1(folder));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       bus.isEmpty() ? QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus") : bus);
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    environment.remove(QStringLiteral("QT_ACCESSIBILITY"));
    return environment;
}

void press(Display *display, KeySym modifier, KeySym key)
{
    const KeyCode modifierCode = XKeysymToKeycode(display, modifier);
    const KeyCode keyCode = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, modifierCode, True, 0);
    XTestFakeKeyEvent(display, keyCode, True, 0);
    XTestFakeKeyEvent(display, keyCode, False, 0);
    XTestFakeKeyEvent(display, modifierCode, False, 0);
    // The timing starts once the server has the keys.
    XSync(display, False);
}

// The quit's own figure from the log ("Quit in 29 ms"), or -1 when the log has none.
double loggedQuitMsecs(const QString &home)
{
    QFile log(home + QStringLiteral("/state/Orvel/orvel.log"));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Quit in (\\d+) ms")).match(QString::fromUtf8(log.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// The mean and the longest of a figure over the iterations.
struct Figure
{
    double total = 0;
    double longest = 0;

    void add(double value)
    {
        total += value;
        longest = std::max(longest, value);
    }
    void report(benchmark::State &state, const std::string &name) const
    {
        state.counters[name + "_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
        state.counters[name + "_max_ms"] = longest;
    }
};

// A few different small photos, as JPEG: shapes in colour, so that each decodes to a picture of its own.
QList<QByteArray> smallPhotos()
{
    QList<QByteArray> photos;
    for (int seed = 0; seed < 8; ++seed) {
        QImage image(1024, 768, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(seed * 45, 90, 200));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 40; ++i) {
            painter.setBrush(QColor::fromHsv((seed * 45 + i * 37) % 360, 60 + i * 4, 120 + i * 3));
            painter.drawEllipse((i * 97 + seed * 31) % 1024 - 60, (i * 53 + seed * 17) % 768 - 60, 60 + i * 5, 50 + i * 4);
        }
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 85);
        photos.append(bytes);
    }
    return photos;
}

// The machine's cards for a run with a card on screen: a few small ones in other slots of the reader, then the card
// of `files` photos (inserted last, so the window shows it). Empty when a card could not be made.
std::vector<std::unique_ptr<CardImage>> insertCards(int files)
{
    std::vector<std::unique_ptr<CardImage>> cards;
    const QList<QByteArray> photos = smallPhotos();
    for (int other = 0; other < 4; ++other) {
        auto card = CardImage::create(64, QStringLiteral("SLOT%1").arg(other + 1));
        if (!card)
            return {};
        for (int i = 0; i < 20; ++i)
            if (card->write(QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')),
                            photos.at(i % photos.size())).isEmpty())
                return {};
        cards.push_back(std::move(card));
    }
    qint64 bytes = 0;
    for (const QByteArray &photo : photos)
        bytes = std::max<qint64>(bytes, photo.size());
    auto card = CardImage::create(64 + files * bytes / (1024 * 1024), QStringLiteral("BIGCARD"));
    if (!card)
        return {};
    for (int i = 0; i < files; ++i)
        if (card->write(QStringLiteral("DCIM/%1MSDCF/DSC%2.JPG").arg(100 + i / 999).arg(i + 1, 5, 10, QLatin1Char('0')),
                        photos.at(i % photos.size())).isEmpty())
            return {};
    cards.push_back(std::move(card));
    return cards;
}

// The processor time `pid` has used so far, in clock ticks; -1 once it is gone.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// Waits until `pid` has settled (less than a tenth of a core over a second: the card listed, its pictures drawn).
bool settled(qint64 pid)
{
    qint64 before = cpuTicks(pid);
    return QTest::qWaitFor(
        [&] {
            QTest::qWait(1000);
            const qint64 now = cpuTicks(pid);
            const bool quiet = now >= 0 && before >= 0 && now - before <= 10;
            before = now;
            return quiet;
        },
        waitMsecs * 2);
}

} // namespace

// From Ctrl+Q reaching the server to the end of the process, the window having idled for a second after it showed;
// with "accessibility" 1, the desktop's accessibility bus is on (a session bus that starts at-spi2-core's, Qt told to
// use it always, and a screen reader listening, as in a screen reader's session). With "card_files" above 0, the
// window shows a card of that many photos as a grid of pictures, four small cards beside it in the reader, and the
// screen reader reads the window's accessible objects just before the key; "settled" 1 waits for the window to go
// quiet first (the card listed, its pictures in view drawn), 0 quits while that is still under way. The iteration's
// time is the span alone (the X server's and the cards' making are not counted). Counters, each the mean over the
// iterations and its longest ("_max_ms"): "key_to_end_ms", the span; "logged_quit_ms", what the log says the quit
// took ("Quit in"); "start_to_window_ms", from starting the executable to its window being the active one;
// "objects_read", the accessible objects the screen reader read.
static void BM_QuitKeyToProcessEnd(benchmark::State &state)
{
    const bool accessibility = state.range(0) != 0;
    const int cardFiles = int(state.range(1));
    if (cardFiles > 0 && !CardImage::unavailableReason().isEmpty()) {
        state.SkipWithError(qPrintable(CardImage::unavailableReason()));
        return;
    }
    Figure keyToEnd;
    Figure logged;
    Figure startToWindow;
    for (auto _ : state) {
        XvfbServer server(QStringLiteral("1920x1080"));
        if (server.display().isEmpty() || !server.startWindowManager()) {
            state.SkipWithError("no X server with a window manager");
            return;
        }
        Display *display = server.connection();
        QTemporaryDir home;
        QProcessEnvironment environment = newUser(server.display(), home.path(), {});
        std::optional<AccessibilityBus> bus;
        if (accessibility) {
            bus.emplace(environment.value(QStringLiteral("XDG_RUNTIME_DIR")), environment);
            if (bus->address().isEmpty()) {
                state.SkipWithError("no session bus with an accessibility bus");
                return;
            }
            environment = newUser(server.display(), home.path(), bus->address());
            environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        }
        std::vector<std::unique_ptr<CardImage>> cards;
        if (cardFiles > 0) {
            cards = insertCards(cardFiles);
            if (cards.empty()) {
                state.SkipWithError("the cards could not be made");
                return;
            }
            // The card shows as a grid of pictures, without a question about it.
            const QString settings = environment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Orvel/Orvel.conf");
            QDir().mkpath(QFileInfo(settings).absolutePath());
            DefaultsStore defaults(settings);
            defaults.setObject(QString::fromLatin1(SettingKeys::mediaLayout), QStringLiteral("grid"));
            defaults.setObject(QString::fromLatin1(SettingKeys::askToImport), false);
            if (!defaults.waitForWrites(QDeadlineTimer(waitMsecs))) {
                state.SkipWithError("the settings could not be written");
                return;
            }
        }
        QProcess orvel;
        orvel.setProcessEnvironment(environment);
        orvel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer started;
        started.start();
        orvel.start(QStringLiteral(ORVEL_EXECUTABLE), {QStringLiteral("--no-onboarding")});
        std::optional<Window> window;
        if (!QTest::qWaitFor(
                [&] {
                    window = XDesktop::clientNamed(display, QStringLiteral("Orvel"));
                    return window && XDesktop::activeWindow(display) == *window;
                },
                waitMsecs)) {
            state.SkipWithError("the window never showed");
            return;
        }
        startToWindow.add(double(started.nsecsElapsed()) / 1e6);
        QTest::qWait(1000);
        if (cardFiles > 0 && state.range(2) != 0 && !settled(orvel.processId())) {
            state.SkipWithError("the window never settled with the card shown");
            return;
        }

        if (bus && cardFiles > 0)
            state.counters["objects_read"] = double(bus->tree().size());
        QElapsedTimer clock;
        clock.start();
        press(display, XK_Control_L, XK_q);
        const bool ended = orvel.waitForFinished(waitMsecs);
        const double took = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(took / 1000.0);
        keyToEnd.add(took);
        logged.add(loggedQuitMsecs(home.path()));
        if (!ended) {
            state.SkipWithError("the process did not end");
            orvel.kill();
            orvel.waitForFinished(waitMsecs);
            return;
        }
    }
    keyToEnd.report(state, "key_to_end");
    logged.report(state, "logged_quit");
    startToWindow.report(state, "start_to_window");
}
BENCHMARK(BM_QuitKeyToProcessEnd)
    ->ArgNames({"accessibility", "card_files", "settled"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1000, 1})
    ->Args({1, 1000, 1})
    ->Args({1, 1000, 0})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
