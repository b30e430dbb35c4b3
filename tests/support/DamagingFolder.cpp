/*
 * Runs a separate FUSE program that shows a backing folder at a mount point, and steers it from
 * the test. Each constructor turns its case into the program's arguments and hands them to
 * mount(), which starts it and waits for the mount. Afterwards the test signals the program by
 * touching reserved names inside the mounted folder. Whether it is mounted decides what path(),
 * the signals, kill(), mountAgain() and the destructor do.
 */
#include "support/DamagingFolder.h"

#include "support/SpawnedProgram.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sys/vfs.h>

namespace {

constexpr long fuseMagic = 0x65735546;

// Before the mount the path is an ordinary folder and statfs succeeds there too, so the file
// system type has to be compared.
bool isFuseMount(const QString &path)
{
    struct statfs facts {};
    return ::statfs(QFile::encodeName(path).constData(), &facts) == 0 && facts.f_type == fuseMagic;
}

} // namespace

DamagingFolder::DamagingFolder(const QString &program, const QString &fragment, bool stall, const QString &parent)
    : m_mountPoint(parent.isEmpty() ? QDir::tempPath() + QStringLiteral("/orvel-flip-XXXXXX")
                                    : parent + QStringLiteral("/orvel-flip-XXXXXX"))
{
    m_programPath = program;
    QStringList arguments{m_backing.path(), m_mountPoint.path(), fragment};
    if (stall)
        arguments << QStringLiteral("stall");
    (void)mount(arguments);
}

DamagingFolder::DamagingFolder(const QString &program, const QString &fragment, Hanging)
{
    m_programPath = program;
    (void)mount({m_backing.path(), m_mountPoint.path(), fragment, QStringLiteral("hang")});
}

DamagingFolder::DamagingFolder(const QString &program, const BadSector &badSector)
{
    m_programPath = program;
    // Written to the backing folder before the program starts, so the file is there from the first
    // look-up.
    QFile file(m_backing.filePath(badSector.name));
    // The flush brings out a write error still hidden in QFile's buffer.
    if (!file.open(QIODevice::WriteOnly) || file.write(badSector.bytes) != badSector.bytes.size() || !file.flush()) {
        m_error = QStringLiteral("couldn’t write %1: %2").arg(file.fileName(), file.errorString());
        return;
    }
    file.close();
    // The whole name stands where the others pass a fragment; an offset of 4096 gives
    // "unreadable-from=4096".
    QStringList arguments{m_backing.path(), m_mountPoint.path(), badSector.name,
                          QStringLiteral("unreadable-from=") + QString::number(badSector.offset)};
    if (badSector.directIo)
        arguments << QStringLiteral("direct-io");
    if (badSector.failing == BadSector::Failing::once)
        arguments << QStringLiteral("once");
    if (badSector.failing == BadSector::Failing::everyOther)
        arguments << QStringLiteral("every-other");
    if (badSector.failing == BadSector::Failing::openOnce)
        arguments << QStringLiteral("open-once");
    if (badSector.failing == BadSector::Failing::openAlways)
        arguments << QStringLiteral("open-always");
    (void)mount(arguments);
}

bool DamagingFolder::hangNow()
{
    return m_mounted && QDir().mkdir(m_mountPoint.path() + QStringLiteral("/orvel-hang-now"));
}

bool DamagingFolder::mount(const QStringList &arguments)
{
    m_program = std::make_unique<SpawnedProgram>(m_programPath, arguments);
    if (!m_program->isRunning()) {
        m_error = QStringLiteral("%1 did not start").arg(m_programPath);
        return false;
    }
    // A started program has not necessarily mounted yet, so the mount point itself is polled.
    m_mounted = waitUntil([&] { return isFuseMount(m_mountPoint.path()); });
    if (!m_mounted) {
        QByteArray errors;
        m_program->finish(QDeadlineTimer(1000), &errors);
        m_error = QStringLiteral("the damaging file system did not mount: %1").arg(QString::fromLocal8Bit(errors));
    }
    return m_mounted;
}

bool DamagingFolder::mountAgain()
{
    if (m_mounted)
        return true;
    // A fragment no path holds (FUSE never passes a doubled slash): nothing is damaged.
    return mount({m_backing.path(), m_mountPoint.path(), QStringLiteral("//")});
}

void DamagingFolder::stopAnswering()
{
    // The file system stops answering as it looks this name up, before the lookup returns.
    if (m_mounted)
        (void)QFileInfo::exists(m_mountPoint.path() + QStringLiteral("/.orvel-stop-answering"));
}

void DamagingFolder::kill()
{
    if (!m_mounted)
        return;
    m_program.reset(); // killed and reaped: the kernel fails every call still waiting on it
    // Lazy, because files still open on the mount would make a plain unmount fail as busy.
    QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint.path()});
    m_mounted = false;
}

DamagingFolder::~DamagingFolder()
{
    // The mount must go before the members do: QTemporaryDir deletes its folder's contents, and
    // would reach through a live mount. After kill() there is no program left to finish.
    if (m_mounted) {
        QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), m_mountPoint.path()});
        m_program->finish(QDeadlineTimer(HangLimit::msecs));
    }
}
