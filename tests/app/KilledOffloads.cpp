#include "KilledOffloads.h"

#include "platform/Sha256.h"
#include "scanning/Ledger.h"
#include "support/HangLimit.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <signal.h>

namespace KilledOffloads {

namespace {

QString digestOf(const QString &path)
{
    const Expected<QString> digest = Sha256::ofFile(path);
    return digest ? *digest : QString();
}

QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// A run that goes this long without a word after its launch or its last step is stuck, not slow: the slowest step
// seen, the start of a child under ThreadSanitizer on 8 processors at a load of 100, took 25 s.
constexpr qint64 stepLimitMsecs = HangLimit::msecs;
// A killed child is gone once the kernel has taken back what it held, a FUSE request in flight included.
constexpr int goneLimitMsecs = HangLimit::msecs;

struct Run
{
    enum class End { finished, failed, killed, stuck };
    End end = End::failed;
    QString steps; // what it printed of its progress: when it reached each step and how it ended
    QString output;
    QString stuck; // stuck: how, naming its last step
    // Since its launch, when it reached these steps; -1 when it did not.
    qint64 startedMsecs = -1;
    qint64 readyMsecs = -1;
    qint64 copyingMsecs = -1;
    qint64 finishedMsecs = -1;
    qint64 endMsecs = -1;
    qint64 copyingSinceEpochMsecs = -1; // the wall clock's time of its copying step

    bool killedAfterCopyBegan() const { return end == End::killed && copyingMsecs >= 0; }
};

// When a child is killed: `afterMsecs` after it reached the step called `step`; never when `afterMsecs` is negative.
struct Kill
{
    qint64 afterMsecs = -1;
    QLatin1String step = QLatin1String("started");
};

// Starts a child and kills it as `kill` says, or lets it end. Prints on one line of standard output, as they happen,
// when it reached each of its steps and how it ended, so that a log cut short by a hang says in which run and step it
// stopped. A child that says nothing for a step's limit, or is still going at `finishBy`, is stuck: killed, and told.
Run runChild(const QStringList &arguments, Kill kill, const QString &name, const QDeadlineTimer &finishBy)
{
    Run run;
    QElapsedTimer clock;
    const auto say = [&](const QString &text) {
        run.steps += text;
        std::printf("%s", qPrintable(text));
        std::fflush(stdout);
    };
    QProcess child;
    // The kill counts from one of the child's steps, at the earliest its start, not its launch: starting a process
    // takes from a few to thousands of milliseconds on a busy machine, more under ThreadSanitizer, and a kill before
    // the start finds nothing to break.
    qint64 killAt = -1;
    QString lastStep = QStringLiteral("launched");
    qint64 lastStepMsecs = 0;
    const auto readSteps = [&] {
        while (child.canReadLine()) {
            const QString line = QString::fromLocal8Bit(child.readLine());
            run.output += line;
            if (!line.startsWith(QLatin1String("step ")))
                continue;
            const QString step = line.mid(5).trimmed();
            const qint64 now = clock.elapsed();
            say(QStringLiteral(", %1 %2 ms").arg(step).arg(now));
            lastStep = step;
            lastStepMsecs = now;
            if (step == QLatin1String("started")) {
                run.startedMsecs = now;
            } else if (step == QLatin1String("ready")) {
                run.readyMsecs = now;
            } else if (step == QLatin1String("copying")) {
                run.copyingMsecs = now;
                run.copyingSinceEpochMsecs = QDateTime::currentMSecsSinceEpoch();
            } else if (step == QLatin1String("finished")) {
                run.finishedMsecs = now;
            }
            if (kill.afterMsecs >= 0 && step == kill.step)
                killAt = now + kill.afterMsecs;
        }
    };
    say(kill.afterMsecs >= 0 ? QStringLiteral("%1, to be killed %2 ms after it %3: launched")
                                   .arg(name)
                                   .arg(kill.afterMsecs)
                                   .arg(kill.step)
                             : QStringLiteral("%1, to its end: launched").arg(name));
    child.setProcessChannelMode(QProcess::MergedChannels);
    clock.start();
    child.start(QStringLiteral(ORVEL_MODEL_OFFLOAD_CHILD), arguments);
    // The instant of the kill, of the step limit's end or of the test's end, whichever comes first.
    const auto end = [&] {
        qint64 at = lastStepMsecs + stepLimitMsecs;
        if (killAt >= 0)
            at = std::min(at, killAt);
        if (!finishBy.isForever())
            at = std::min(at, clock.elapsed() + finishBy.remainingTime());
        return at;
    };
    while (child.state() != QProcess::NotRunning && clock.elapsed() < end()) {
        (void)child.waitForReadyRead(int(std::max<qint64>(1, end() - clock.elapsed())));
        readSteps();
    }
    if (child.state() == QProcess::NotRunning) {
        readSteps();
        run.output += QString::fromLocal8Bit(child.readAll());
        const bool normal = child.exitStatus() == QProcess::NormalExit;
        run.end = normal && child.exitCode() == 0 ? Run::End::finished : Run::End::failed;
        run.endMsecs = clock.elapsed();
        say(QStringLiteral(", ended %1 ms with %2\n")
                .arg(clock.elapsed())
                .arg(normal ? QStringLiteral("status %1").arg(child.exitCode()) : QStringLiteral("a crash")));
        return run;
    }
    const qint64 killedAt = clock.elapsed();
    if (killAt >= 0 && killedAt >= killAt) {
        run.end = Run::End::killed;
    } else {
        run.end = Run::End::stuck;
        run.stuck = finishBy.hasExpired()
                        ? QStringLiteral("stuck: still going when the test's time was up, %1 ms after its last step, "
                                         "%2")
                              .arg(killedAt - lastStepMsecs)
                              .arg(lastStep)
                        : QStringLiteral("stuck: no word for %1 s after its last step, %2")
                              .arg(stepLimitMsecs / 1000)
                              .arg(lastStep);
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    if (!child.waitForFinished(goneLimitMsecs)) {
        run.end = Run::End::stuck;
        run.stuck = QStringLiteral("stuck: not gone %1 s after its kill, %2 ms after its last step, %3")
                        .arg(goneLimitMsecs / 1000)
                        .arg(killedAt - lastStepMsecs)
                        .arg(lastStep);
    }
    readSteps();
    run.output += QString::fromLocal8Bit(child.readAll());
    say(QStringLiteral(", killed %1 ms\n").arg(killedAt));
    return run;
}

// What is wrong with a run that should have ended as `expected`, in one sentence with its steps and its output. A
// ThreadSanitizer report counts in a killed run too, which would otherwise take it with it.
QString faultOf(const Run &run, Run::End expected)
{
    const QString steps = run.steps.trimmed();
    if (run.end == Run::End::stuck)
        return QStringLiteral("%1: %2\n%3").arg(run.stuck, steps, run.output);
    if (run.end == Run::End::failed || (run.end == Run::End::killed && expected == Run::End::finished))
        return QStringLiteral("did not finish: %1\n%2").arg(steps, run.output);
    if (run.output.contains(QLatin1String("WARNING: ThreadSanitizer:")))
        return QStringLiteral("reported a race: %1\n%2").arg(steps, run.output);
    return {};
}

} // namespace

using Digests = QHash<QString, QString>; // card-relative path → digest

// How long after `run` began copying its last copy at `destination` was made, as the copies' own change times tell:
// the child says it finished only once its main thread has heard of every copy, which can come long after.
std::optional<qint64> copyMsecs(const Run &run, const QString &destination)
{
    qint64 last = -1;
    for (const QString &file : filesBelow(destination))
        last = std::max(last, QFileInfo(file).metadataChangeTime().toMSecsSinceEpoch());
    if (run.copyingSinceEpochMsecs < 0 || last <= run.copyingSinceEpochMsecs)
        return std::nullopt;
    return last - run.copyingSinceEpochMsecs;
}

// Checks one finished offload against the card's files and their digests.
void check(const Digests &sourceDigests, const QString &destination, const QString &ledgerPath, QStringList &faults);

QString dataFolder(const QString &dataRoot, const QString &name)
{
    const QString folder = dataRoot + u'/' + name;
    QDir().mkpath(folder);
    return folder;
}

Outcome run(const QString &cardRoot, const QString &destinations, const QString &dataRoot, const Work &work,
            quint32 seed)
{
    Outcome outcome;
    QRandomGenerator random(seed);
    QElapsedTimer all;
    all.start();
    const auto failed = [&](const Run &run, Run::End expected) {
        const QString fault = faultOf(run, expected);
        if (!fault.isEmpty())
            outcome.faults.append(fault);
        return !fault.isEmpty();
    };
    // An undisturbed offload tells how long a whole one takes, so that the kills fall anywhere in it: in the copy,
    // the flush, the read-back, the journal, the rename and the ledger's save. Each round's first run tells again how
    // long the start takes, which the machine's load moves most: kills timed by a busy moment would mostly fall after
    // the end of a quieter one.
    const QString firstDestination = destinations + QStringLiteral("/undisturbed");
    QDir().mkpath(firstDestination);
    const Run first = runChild({cardRoot, firstDestination, dataFolder(dataRoot, QStringLiteral("undisturbed"))}, {},
                               QStringLiteral("undisturbed offload"), work.finishBy);
    if (failed(first, Run::End::finished))
        return outcome;
    if (first.copyingMsecs < 0 || first.finishedMsecs < 0) {
        outcome.faults.append(QStringLiteral("the undisturbed offload did not copy: ") + first.steps.trimmed());
        return outcome;
    }
    int span = std::max(20, int(first.endMsecs - first.startedMsecs));
    // Each round's first kill aims at the card while it is being copied, so that recovery meets a copy cut short,
    // wherever the other kills fall. It counts from the step that begins the copy, whose time the start's load
    // moves by seconds, and comes within the first quarter of the copy as the undisturbed one's copies tell it took, so
    // that a busy moment that makes the kill late still finds files to copy: the child's own word that it finished
    // comes later, after its main thread has heard of every copy.
    const qint64 copy = copyMsecs(first, firstDestination).value_or(first.finishedMsecs - first.copyingMsecs);
    // Where the first kill of a round aims: the undisturbed copy's first quarter, until a round shows the copy is
    // quicker now (a start under load makes the undisturbed one slow, and a quiet moment makes the rest fast); each
    // round that cut no copy aims again at the first quarter of what its own first run took, or at half as far.
    qint64 aim = std::max<qint64>(1, copy / 4);
    QString firstRoundSteps;
    int roundsCut = 0;
    const qint64 afterCopy = first.endMsecs - first.copyingMsecs;
    std::printf("the undisturbed offload's copies were made within %lld ms of its copying step\n", qlonglong(copy));
    std::fflush(stdout);
    QDir(firstDestination).removeRecursively();
    // Read once: the card does not change.
    Digests sourceDigests;
    for (const QString &file : filesBelow(cardRoot))
        sourceDigests.insert(QDir(cardRoot).relativeFilePath(file), digestOf(file));

    // More kills while the machine gives them time, and until the least that proves anything is made.
    const auto killsWanted = [&] {
        return outcome.kills < work.most &&
               (outcome.kills < work.least || roundsCut == 0 || all.elapsed() < work.killingMsecs);
    };
    while (killsWanted()) {
        const QString round = QString::number(++outcome.offloads);
        const QString destination = destinations + QStringLiteral("/offload") + round;
        const QString data = dataFolder(dataRoot, QStringLiteral("offload") + round);
        QDir().mkpath(destination);
        const QStringList arguments{cardRoot, destination, data};
        QElapsedTimer roundClock;
        roundClock.start();
        const int killsBefore = outcome.kills;
        int runs = 0;
        const auto name = [&] { return QStringLiteral("offload %1 run %2").arg(round).arg(++runs); };
        // A kill cut the card's copy short when it came after the copy began and the next run that got as far as
        // the card's files still found some to copy (a run killed before it could tell, tells nothing).
        bool copyCut = false;
        bool cutPending = false;
        QString firstSteps;
        const auto cutShort = [&](const Run &run) {
            const bool copied = run.copyingMsecs >= 0;
            copyCut = copyCut || (cutPending && copied);
            if (copied || run.end == Run::End::finished)
                cutPending = run.killedAfterCopyBegan();
        };
        // Killed until one ends before its instant comes, then one more to its end, which has nothing left to do or
        // the rest of the card.
        for (bool ended = false; !ended && killsWanted();) {
            const Kill kill = runs == 0 ? Kill{random.bounded(aim), QLatin1String("copying")}
                                        : Kill{random.bounded(span)};
            const Run run = runChild(arguments, kill, name(), work.finishBy);
            if (failed(run, Run::End::killed))
                return outcome;
            ended = run.end == Run::End::finished;
            outcome.kills += ended ? 0 : 1;
            cutShort(run);
            if (runs == 1) {
                firstSteps = run.steps.trimmed();
                if (ended && run.copyingMsecs >= 0 && run.finishedMsecs > run.copyingMsecs)
                    aim = std::min(aim, std::max<qint64>(1, (run.finishedMsecs - run.copyingMsecs) / 4));
                if (run.copyingMsecs >= 0)
                    span = std::max(20, int(run.copyingMsecs - run.startedMsecs + afterCopy));
            }
        }
        const Run last = runChild(arguments, {}, name(), work.finishBy);
        if (failed(last, Run::End::finished))
            return outcome;
        cutShort(last);
        const qint64 checkedFrom = roundClock.elapsed();
        check(sourceDigests, destination, data + QStringLiteral("/ledger.json"), outcome.faults);
        if (firstRoundSteps.isEmpty())
            firstRoundSteps = firstSteps;
        if (copyCut)
            ++roundsCut;
        else
            aim = std::max<qint64>(1, aim / 2);
        if (!CopyJournal(data + QStringLiteral("/ledger.journal")).leftovers().isEmpty())
            outcome.faults.append(QStringLiteral("the journal still holds copies of earlier runs"));
        std::printf("offload %s: %d kills in %d runs, checked in %lld ms, the round took %lld ms\n", qPrintable(round),
                    outcome.kills - killsBefore, runs, qlonglong(roundClock.elapsed() - checkedFrom),
                    qlonglong(roundClock.elapsed()));
        std::fflush(stdout);
        if (!outcome.faults.isEmpty())
            return outcome;
        // Checked: its room goes to the next offload, as a small drive has only so much.
        QDir(destination).removeRecursively();
    }
    // Kills that all fell outside the copy would leave recovery untried: such a run proves nothing.
    if (roundsCut == 0)
        outcome.faults.append(QStringLiteral("none of the kills cut a copy short, so recovery never met one; the first "
                                             "offload's first run: %1")
                                  .arg(firstRoundSteps));
    std::printf("%d kills (of %d to %d, the machine's speed telling) in %d offloads, %d of them with a copy cut short, "
                "in %lld ms\n",
                outcome.kills, work.least, work.most, outcome.offloads, roundsCut, qlonglong(all.elapsed()));
    std::fflush(stdout);
    return outcome;
}

void check(const Digests &sourceDigests, const QString &destination, const QString &ledgerPath, QStringList &faults)
{
    const QList<LedgerEntry> entries = Ledger(ledgerPath).entries();
    QHash<QString, int> recordedFor;
    QSet<QString> recordedCopies;
    for (const LedgerEntry &entry : entries) {
        ++recordedFor[entry.sourceRelativePath];
        recordedCopies.insert(entry.destinationPath);
        if (entry.sha256 != sourceDigests.value(entry.sourceRelativePath))
            faults.append(entry.sourceRelativePath + QStringLiteral(": recorded with the wrong digest"));
        if (digestOf(entry.destinationPath) != entry.sha256)
            faults.append(entry.destinationPath + QStringLiteral(": the recorded copy is not whole"));
    }
    for (auto source = sourceDigests.cbegin(); source != sourceDigests.cend(); ++source) {
        if (recordedFor.value(source.key()) != 1)
            faults.append(source.key() + QStringLiteral(": recorded ") +
                                  QString::number(recordedFor.value(source.key())) + QStringLiteral(" times"));
    }
    for (const QString &file : filesBelow(destination)) {
        if (!recordedCopies.contains(file))
            faults.append(file + QStringLiteral(": at the destination but not recorded"));
    }
}

} // namespace KilledOffloads
