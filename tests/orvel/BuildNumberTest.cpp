#include "orvel/BuildNumber.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QProcess>

// The build names the version and, in a git checkout, the commit the executable was built from, never "?".
TEST(BuildNumber, NamesTheVersionAndTheCommitBuiltFrom)
{
    QProcess git;
    git.start(QStringLiteral("git"), {QStringLiteral("-C"), QStringLiteral(ORVEL_SOURCE_DIR), QStringLiteral("rev-parse"),
                                      QStringLiteral("--short"), QStringLiteral("HEAD")});
    const bool checkout = git.waitForFinished(HangLimit::msecs) && git.exitStatus() == QProcess::NormalExit
        && git.exitCode() == 0;
    const QString commit = QString::fromLatin1(git.readAllStandardOutput()).trimmed();
    const QString version = QStringLiteral(ORVEL_VERSION);
    ASSERT_FALSE(version.isEmpty());
    if (checkout)
        EXPECT_EQ(buildNumber(), version + u'+' + commit) << "built from another commit: build orvel again";
    else
        EXPECT_EQ(buildNumber(), version);
}
