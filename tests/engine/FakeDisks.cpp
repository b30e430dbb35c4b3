/*
 * Stands in for a machine's disks and for a card eraser, so that tests need no real devices. A
 * command given to run() is logged, compared with the exact lsblk or findmnt arguments that
 * DiskFacts builds, and answered with JSON made from one tree of devices, so both commands
 * describe the same machine. The eraser touches no disk: it copies its arguments, asks the
 * caller's checks in a fixed order, notes its steps, and ends at the first check that objects.
 */
#include "FakeDisks.h"

#include "platform/DiskFacts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An empty text becomes JSON null, as lsblk writes a column that has no value; an empty string
// would reach the parser as a value.
QJsonValue orNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// The walk shares one `minor` and raises it for each device, a disk before its partitions, so no
// number comes twice in a listing. On the standard machine vda gets 8:0, sdb 8:1, sdb1 8:2, sdc
// 8:3 and sdc1 8:4.
QJsonObject toJson(const FakeDevice &device, const QString &parent, int &minor)
{
    QJsonObject object{
        {QStringLiteral("kname"), device.kname},
        {QStringLiteral("pkname"), orNull(parent)},
        {QStringLiteral("path"), QString(QStringLiteral("/dev/") + device.kname)},
        {QStringLiteral("maj:min"), QStringLiteral("8:%1").arg(minor++)},
        {QStringLiteral("type"), device.type},
        {QStringLiteral("mountpoint"), orNull(device.mountPoint)},
        {QStringLiteral("label"), orNull(device.label)},
        {QStringLiteral("fstype"), orNull(device.fstype)},
        {QStringLiteral("fsver"), orNull(device.fsver)},
        {QStringLiteral("rm"), device.rm},
        {QStringLiteral("hotplug"), device.hotplug},
        {QStringLiteral("tran"), orNull(device.tran)},
    };
    // A device without partitions gets no "children" key at all, rather than an empty array.
    if (!device.children.isEmpty()) {
        QJsonArray children;
        for (const FakeDevice &child : device.children)
            children.append(toJson(child, device.kname, minor));
        object.insert(QStringLiteral("children"), children);
    }
    return object;
}

// The list receives pointers into the tree, so the tree must stay alive and unchanged for as long
// as they are used.
void collectMounts(const FakeDevice &device, QList<const FakeDevice *> &mounted)
{
    if (!device.mountPoint.isEmpty())
        mounted.append(&device);
    for (const FakeDevice &child : device.children)
        collectMounts(child, mounted);
}

} // namespace

QByteArray FakeDiskRunner::lsblkJson() const
{
    QJsonArray devices;
    int minor = 0;
    for (const FakeDevice &disk : disks)
        devices.append(toJson(disk, QString(), minor));
    return QJsonDocument(QJsonObject{{QStringLiteral("blockdevices"), devices}}).toJson();
}

// The longest mount point that holds the path wins. For /media/u/CARD/a.jpg on the standard
// machine, "/" holds it with 1 character and /media/u/CARD with 13, so sdb1 is the answer.
QByteArray FakeDiskRunner::findmntJson(const QString &path) const
{
    QList<const FakeDevice *> mounted;
    for (const FakeDevice &disk : disks)
        collectMounts(disk, mounted);
    const FakeDevice *best = nullptr;
    for (const FakeDevice *device : mounted) {
        const QString root = device->mountPoint;
        // The added slash keeps /media/u/CARD2 from counting as inside /media/u/CARD. "/" needs
        // its own test, since with a slash added it would be "//", which ordinary paths do not
        // start with.
        const bool holds = root == u"/" || path == root || path.startsWith(root + u'/');
        if (holds && (!best || root.size() > best->mountPoint.size()))
            best = device;
    }
    // A tmpfs mount has to be longer than the best device's mount point, so the device wins a tie.
    for (const QString &root : tmpfsMounts) {
        const bool holds = path == root || path.startsWith(root + u'/');
        if (holds && (!best || root.size() > best->mountPoint.size())) {
            const QJsonObject mount{{QStringLiteral("target"), root},
                                    {QStringLiteral("source"), QStringLiteral("tmpfs")},
                                    {QStringLiteral("maj:min"), QStringLiteral("0:40")}};
            return QJsonDocument(QJsonObject{{QStringLiteral("filesystems"), QJsonArray{mount}}}).toJson();
        }
    }
    if (!best)
        return {};
    const QJsonObject mount{{QStringLiteral("target"), best->mountPoint},
                            {QStringLiteral("source"), QString(QStringLiteral("/dev/") + best->kname)},
                            {QStringLiteral("maj:min"), QStringLiteral("0:99")}};
    return QJsonDocument(QJsonObject{{QStringLiteral("filesystems"), QJsonArray{mount}}}).toJson();
}

CommandRun FakeDiskRunner::run(const QString &program, const QStringList &arguments) const
{
    {
        // The lock covers the log alone. The devices and the failure flags are read without it, so
        // set them before another thread starts running commands.
        std::lock_guard lock(m_mutex);
        m_calls.append(program + u' ' + arguments.join(u' '));
    }
    if (program == DiskFacts::lsblkProgram && arguments == DiskFacts::lsblkArguments()) {
        if (lsblkFails)
            return CommandRun::finished({1, {}, QStringLiteral("lsblk: failed")});
        return CommandRun::finished({0, lsblkJson(), {}});
    }
    // The size is tested first because last() needs a list that is not empty. The path is taken
    // from the end, and the whole list is then compared with the one built for that path.
    if (program == DiskFacts::findmntProgram && arguments.size() == 6
        && arguments == DiskFacts::findmntArguments(arguments.last())) {
        // A failure asked for by the test and a path that no mount holds give the same answer:
        // exit code 1 and no output.
        const QByteArray json = findmntFails ? QByteArray() : findmntJson(arguments.last());
        if (json.isEmpty())
            return CommandRun::finished({1, {}, {}});
        return CommandRun::finished({0, json, {}});
    }
    return CommandRun::notRun(QStringLiteral("unexpected command ") + program);
}

QStringList FakeDiskRunner::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// Replaces the runner's devices but leaves its failure flags and tmpfs mounts alone. The runner
// stays the caller's; the same pointer comes back so that the call can stand inside an expression.
FakeDiskRunner *standardMachine(FakeDiskRunner *runner)
{
    // Here the file system sits on the disk itself, with no partition below it.
    FakeDevice boot{.kname = QStringLiteral("vda"), .type = QStringLiteral("disk"), .mountPoint = QStringLiteral("/"),
                    .fstype = QStringLiteral("ext4"), .fsver = QStringLiteral("1.0")};
    // Partitions are built before their disks because `children` holds copies: a later change to
    // cardPartition would not reach the reader.
    FakeDevice cardPartition{.kname = QStringLiteral("sdb1"), .mountPoint = QStringLiteral("/media/u/CARD"),
                             .label = QStringLiteral("CARD"), .fstype = QStringLiteral("exfat"),
                             .fsver = QStringLiteral("1.0"), .rm = true, .hotplug = true};
    FakeDevice reader{.kname = QStringLiteral("sdb"), .type = QStringLiteral("disk"), .rm = true, .hotplug = true,
                      .tran = QStringLiteral("usb"), .children = {cardPartition}};
    FakeDevice backupPartition{.kname = QStringLiteral("sdc1"), .mountPoint = QStringLiteral("/media/u/Backup"),
                               .label = QStringLiteral("Backup"), .fstype = QStringLiteral("ext4"),
                               .fsver = QStringLiteral("1.0"), .hotplug = true};
    FakeDevice backup{.kname = QStringLiteral("sdc"), .type = QStringLiteral("disk"), .hotplug = true,
                      .tran = QStringLiteral("usb"), .children = {backupPartition}};
    runner->disks = {boot, reader, backup};
    return runner;
}

EraseResult FakeEraser::erase(const QString &device_, const CardFileSystem &fileSystem_, const QString &name_,
                              const QString &expectedMountPoint_, const EraseChecks &checks) const
{
    ++calls;
    device = device_;
    fileSystem = fileSystem_.udisksType();
    name = name_;
    expectedMountPoint = expectedMountPoint_;
    confirmed = checks.confirmed;
    steps.append(QStringLiteral("held"));
    if (checks.whileHeld) {
        steps.append(QStringLiteral("checked"));
        const std::optional<QString> why = checks.whileHeld(expectedMountPoint_);
        // Tested after the check has run but before its sentence is used, so anotherCard wins over
        // a refusal. Without a whileHeld check the flag has no effect.
        if (anotherAfterCheck)
            return {EraseResult::anotherCard, {}, std::nullopt};
        if (why)
            return {EraseResult::refused, *why, std::nullopt};
    }
    if (checks.beforeErase) {
        steps.append(QStringLiteral("looked"));
        if (std::optional<QString> why = checks.beforeErase())
            return {EraseResult::refused, *why, std::nullopt};
    }
    // The format is asked only when nothing stopped the erase until then.
    if (checks.stop.stop_requested() || (checks.goAhead && !checks.goAhead()))
        return {EraseResult::stopped, {}, std::nullopt};
    // Reached only when no stop was requested and goAhead, if there is one, said yes. After a stop
    // request goAhead is not even asked.
    steps.append(QStringLiteral("erased"));
    ++erasures;
    if (whileErasing)
        whileErasing();
    // Read after whileErasing has run, so that callback can still change the answer.
    return answer;
}

CardLeft FakeEraser::makeWritable(const QString &device_, const QString &heldAt, std::stop_token,
                                  std::function<void()>) const
{
    steps.append(QStringLiteral("made writable %1 %2").arg(device_, heldAt));
    return writable;
}
