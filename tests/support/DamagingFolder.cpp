#include "support/DamagingFolder.h"

#include "support/SpawnedProgram.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/vfs.h>

namespace {

constexpr long fuseMagic = 0x65735546;

bool isFuseMount(const QString &path)
{
    struct statfs facts {};
    return ::statfs(QFile::encodeName(path).constData(), &facts) == 0 && facts.f_type == fuseMagic;
}

} // namespace

DamagingFolder::DamagingFolder(const QString &program, const QString &fragment)
{
    m_program = std::make_unique<SpawnedProgram>(program, QStringList{m_backing.path(), m_mountPoint.path(), fragment});
    if (!m_program->isRunning()) {
        m_error = QStringLiteral("%1 did not start").arg(program);
        return;
    }
    m_mounted = QTest::qWaitFor([&] { return isFuseMount(m_mountPoint.path()); }, 10000);
    if (!m_mounted) {
        QByteArray errors;
        m_program->finish(QDeadlineTimer(1000), &errors);
        m_error = QStringLiteral("the damaging file system did not mount: %1").arg(QString::fromLocal8Bit(errors));
    }
}

DamagingFolder::~DamagingFolder()
{
    if (m_mounted) {
        QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), m_mountPoint.path()});
        m_program->finish(QDeadlineTimer(10000));
    }
}
