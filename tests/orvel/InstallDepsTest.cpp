#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &text, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

struct Case
{
    const char *name;
    QByteArray database; // what the package database answers, one "<package> <status>" a line
    QStringList installs; // what apt-get is asked to install; empty: apt-get is never run
};

} // namespace

// The script every start goes through asks the package database once, however many packages the list holds, and
// still installs exactly what is missing on a machine that lacks some: one the database has never heard of, and one
// that was removed with its configuration kept.
TEST(InstallDeps, AsksThePackageDatabaseOnceAndInstallsExactlyWhatIsMissing)
{
    const Case cases[] = {
        {"everything installed",
         "cmake install ok installed\nninja-build install ok installed\ng++ install ok installed\n"
         "qt6-base-dev install ok installed\nlibraw-dev install ok installed\n",
         {}},
        {"two missing",
         "cmake install ok installed\nninja-build install ok installed\ng++ install ok installed\n"
         "qt6-base-dev deinstall ok config-files\n",
         {QStringLiteral("qt6-base-dev"), QStringLiteral("libraw-dev")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir checkout;
        ASSERT_TRUE(checkout.isValid());
        const QString root = checkout.path();
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("scripts")));
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEL_SOURCE_DIR "/scripts/install-deps.sh"),
                                root + QStringLiteral("/scripts/install-deps.sh")));
        writeFile(root + QStringLiteral("/packages.txt"),
                  "# Build tools\ncmake\nninja-build  \ng++ # the compiler\n\n# Qt\nqt6-base-dev\nlibraw-dev\n");
        writeFile(root + QStringLiteral("/database"), c.database);
        // Stand-ins for the package tools, which note each call. The database answers only for the packages asked
        // about, in the format asked for (its package and status fields), as dpkg-query does, and fails when one of
        // them is unknown.
        writeFile(root + QStringLiteral("/bin/dpkg-query"),
                  "#!/bin/bash\n"
                  "echo \"$*\" >> \"$STUB_LOG/dpkg-query\"\n"
                  "rc=0\n"
                  "format='${Package} ${Status}\\n'\n"
                  "for a in \"$@\"; do\n"
                  "  [[ $a == -f=* ]] && format=${a#-f=}\n"
                  "  [[ $a == -* ]] && continue\n"
                  "  line=$(grep \"^$a \" \"$STUB_LOG/database\") || { echo \"no packages found matching $a\" >&2; rc=1; continue; }\n"
                  "  out=${format//'${Package}'/${line%% *}}\n"
                  "  out=${out//'${Status}'/${line#* }}\n"
                  "  printf '%b' \"$out\"\n"
                  "done\n"
                  "exit $rc\n",
                  true);
        writeFile(root + QStringLiteral("/bin/apt-get"), "#!/bin/bash\necho \"$*\" >> \"$STUB_LOG/apt-get\"\n", true);
        writeFile(root + QStringLiteral("/bin/sudo"), "#!/bin/bash\n\"$@\"\n", true);

        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), root + QStringLiteral("/bin:/usr/bin:/bin"));
        environment.insert(QStringLiteral("STUB_LOG"), root);
        script.setProcessEnvironment(environment);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"), {root + QStringLiteral("/scripts/install-deps.sh")});
        ASSERT_TRUE(script.waitForFinished(HangLimit::msecs));
        EXPECT_EQ(script.exitCode(), 0) << script.readAll().toStdString();

        EXPECT_EQ(linesOf(root + QStringLiteral("/dpkg-query")).size(), 1);
        const QStringList aptCalls = linesOf(root + QStringLiteral("/apt-get"));
        if (c.installs.isEmpty()) {
            EXPECT_TRUE(aptCalls.isEmpty()) << aptCalls.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(aptCalls.size(), 2) << aptCalls.join(u'\n').toStdString();
            // Each call gives up at once on a lock another package run holds, so that the script itself waits for
            // it and says so, instead of apt waiting without a word.
            const QString noWait = QStringLiteral("-o DPkg::Lock::Timeout=0 ");
            EXPECT_EQ(aptCalls[0], noWait + QStringLiteral("update -qq"));
            EXPECT_EQ(aptCalls[1],
                      noWait + QStringLiteral("install -y -qq --no-install-recommends ") + c.installs.join(u' '));
        }
    }
}
