#pragma once

#include "support/SpawnedProgram.h"
#include "support/TestTree.h"
#include "support/HangLimit.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QtEndian>

// Real media files made by the tests themselves: stills written by Qt, videos encoded by the ffmpeg tool.
namespace MediaFixtures {

// A still with a gradient and a mark in its top-left corner, so orientation and scaling show.
inline QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(20, 90, 200));
    gradient.setColorAt(1, QColor(240, 180, 40));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(0, 0, width / 4, height / 4), Qt::red);
    painter.end();
    return image;
}

inline QString still(TestTree &tree, const QString &name, int width, int height, const char *format)
{
    const QString path = tree.path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!picture(width, height).save(path, format, 90))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Encodes `seconds` of a test pattern with the ffmpeg tool; `extra` goes before the output (codec, filters, tags).
inline QString video(TestTree &tree, const QString &name, const QString &size, double seconds,
                     const QStringList &extra)
{
    const QString path = tree.path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("testsrc2=duration=%1:size=%2:rate=25").arg(seconds).arg(size)};
    arguments += extra;
    arguments += {QStringLiteral("-y"), path};
    SpawnedProgram ffmpeg(QStringLiteral("ffmpeg"), arguments);
    QByteArray errors;
    if (ffmpeg.finish(QDeadlineTimer(HangLimit::msecs), &errors) != 0)
        qFatal("ffmpeg failed: %s", errors.constData());
    return path;
}

inline QString h264(TestTree &tree, const QString &name, const QString &size, double seconds,
                    QStringList extra = {})
{
    extra += {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
              QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
              QStringLiteral("-g"), QStringLiteral("25")};
    return video(tree, name, size, seconds, extra);
}

// A clip made of a still that slowly pans, as a camera's clip of a view would look.
inline QString clipOf(TestTree &tree, const QString &name, const QString &still, double seconds,
                      const QStringList &codec)
{
    const QString path = tree.path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-loop"), QStringLiteral("1"),
                          QStringLiteral("-framerate"), QStringLiteral("25"), QStringLiteral("-i"), still,
                          QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-vf"),
                          QStringLiteral("crop=iw*0.8:ih*0.8:t*20:0,scale=640:360,setsar=1,format=yuv420p")};
    arguments += codec;
    arguments += {QStringLiteral("-y"), path};
    SpawnedProgram ffmpeg(QStringLiteral("ffmpeg"), arguments);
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

// An MP4 whose track says "turn me a quarter clockwise", as a phone records a portrait clip: the display matrix of
// its track header set to a rotation of 90 degrees.
inline QByteArray turnedQuarter(QByteArray mp4)
{
    const qsizetype box = mp4.indexOf("tkhd");
    if (box < 0)
        qFatal("no track header");
    const bool wide = mp4.at(box + 4) == 1;
    const qsizetype matrix = box + 4 + 4 + (wide ? 8 + 8 + 4 + 4 + 8 : 4 + 4 + 4 + 4 + 4) + 8 + 2 + 2 + 2 + 2;
    const qint32 values[9] = {0, 65536, 0, -65536, 0, 0, 0, 0, 1 << 30};
    for (int i = 0; i < 9; ++i)
        qToBigEndian<qint32>(values[i], mp4.data() + matrix + 4 * i);
    return mp4;
}

// The first `bytes` of `source` as a new file.
inline QString truncated(TestTree &tree, const QString &source, const QString &name, qint64 bytes)
{
    return tree.write(name, contents(source).left(bytes));
}

} // namespace MediaFixtures
