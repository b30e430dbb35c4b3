#include "KilledOffloads.h"

#include "platform/Sha256.h"
#include "scanning/Ledger.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>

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

// Starts a child and kills it after `afterMsecs`, or lets it finish when that is negative; true when it finished.
bool runChild(const QStringList &arguments, int afterMsecs, QString *output)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(ORVEL_MODEL_OFFLOAD_CHILD), arguments);
    if (!child.waitForStarted(30000))
        return false;
    if (afterMsecs >= 0 && !child.waitForFinished(afterMsecs)) {
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(30000);
        return false;
    }
    child.waitForFinished(300000);
    *output = QString::fromLocal8Bit(child.readAll());
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace

// Checks one finished offload against the card.
void check(const QString &cardRoot, const QString &destination, const QString &ledgerPath, QStringList &faults);

QString dataFolder(const QString &dataRoot, const QString &name)
{
    const QString folder = dataRoot + u'/' + name;
    QDir().mkpath(folder);
    return folder;
}

Outcome run(const QString &cardRoot, const QString &destinations, const QString &dataRoot, int kills, quint32 seed)
{
    Outcome outcome;
    QRandomGenerator random(seed);
    QString output;
    // An undisturbed offload tells how long a whole one takes, so that the kills fall anywhere in it: in the copy,
    // the flush, the read-back, the journal, the rename and the ledger's save.
    const QString firstDestination = destinations + QStringLiteral("/undisturbed");
    QDir().mkpath(firstDestination);
    QElapsedTimer timer;
    timer.start();
    if (!runChild({cardRoot, firstDestination, dataFolder(dataRoot, QStringLiteral("undisturbed"))}, -1, &output)) {
        outcome.faults.append(QStringLiteral("an undisturbed offload failed: ") + output);
        return outcome;
    }
    const int span = std::max(20, int(timer.elapsed()));
    QDir(firstDestination).removeRecursively();

    while (outcome.kills < kills && outcome.faults.isEmpty()) {
        const QString round = QString::number(++outcome.offloads);
        const QString destination = destinations + QStringLiteral("/offload") + round;
        const QString data = dataFolder(dataRoot, QStringLiteral("offload") + round);
        QDir().mkpath(destination);
        const QStringList arguments{cardRoot, destination, data};
        while (outcome.kills < kills && !runChild(arguments, int(random.bounded(span)), &output))
            ++outcome.kills;
        if (!runChild(arguments, -1, &output)) {
            outcome.faults.append(QStringLiteral("the last run did not finish: ") + output);
            return outcome;
        }
        check(cardRoot, destination, data + QStringLiteral("/ledger.json"), outcome.faults);
        if (!CopyJournal(data + QStringLiteral("/ledger.journal")).leftovers().isEmpty())
            outcome.faults.append(QStringLiteral("the journal still holds copies of earlier runs"));
        // Checked: its room goes to the next offload, as a small drive has only so much.
        QDir(destination).removeRecursively();
    }
    return outcome;
}

void check(const QString &cardRoot, const QString &destination, const QString &ledgerPath, QStringList &faults)
{
    const QList<LedgerEntry> entries = Ledger(ledgerPath).entries();
    QHash<QString, QString> sourceDigests; // card-relative path → digest
    for (const QString &file : filesBelow(cardRoot))
        sourceDigests.insert(QDir(cardRoot).relativeFilePath(file), digestOf(file));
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
