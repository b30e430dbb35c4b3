/*
 * Supplies media fixtures for scanning tests: one helper has ffmpeg synthesise a small
 * test-pattern clip on disk, the other reads a file back whole. Both end the process through
 * qFatal on failure, so callers have no error value to check.
 */
#pragma once

#include "support/SpawnedProgram.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// A real MP4 of a known length, encoded by the ffmpeg tool into the tree; returns its absolute path.
inline QString makeVideo(TestTree &tree, const QString &name, double seconds)
{
    const QString path = tree.path(name);
    // ffmpeg does not create missing directories, so a nested name needs its parent made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    SpawnedProgram ffmpeg(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                           QStringLiteral("-i"), QStringLiteral("testsrc=duration=%1:size=64x48:rate=10").arg(seconds),
                           QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-f"), QStringLiteral("mp4"),
                           QStringLiteral("-y"), path});
    QByteArray errors;
    if (ffmpeg.finish(QDeadlineTimer(HangLimit::msecs), &errors) != 0)
        qFatal("ffmpeg failed: %s", errors.constData());
    return path;
}

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}
