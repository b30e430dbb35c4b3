/*
 * Builds the contents of a used camera card in memory, as relative paths with their bytes.
 * Pictures and clips are encoded by running ffmpeg on a generated test pattern, while sidecars and
 * litter are short byte strings put together here. The list is built on the first call of files()
 * and shared from then on; media() filters that same list. If ffmpeg fails, the test program ends
 * at once, since no test could go on without the files.
 */
#include "support/CameraCard.h"

#include "support/SpawnedProgram.h"
#include "support/HangLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A picture or clip of the ffmpeg test pattern as it looks `at` seconds in, so each file differs from the others.
QByteArray encode(const QString &name, double at, double seconds)
{
    // The folder and the encoded file in it are deleted on return, so the bytes are read into
    // memory first.
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    // The name's ending picks the format, and the comparison is case-sensitive: ".JPG" gives one
    // 640x480 frame, any other name a 320x240 MPEG-4 clip of `seconds` length.
    const bool still = name.endsWith(QLatin1String(".JPG"));
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=%1:rate=25").arg(still ? QLatin1String("640x480")
                                                                               : QLatin1String("320x240")),
                          QStringLiteral("-ss"), QString::number(at)};
    if (still)
        arguments << QStringLiteral("-frames:v") << QStringLiteral("1") << QStringLiteral("-q:v") << QStringLiteral("4");
    else
        arguments << QStringLiteral("-t") << QString::number(seconds) << QStringLiteral("-c:v") << QStringLiteral("mpeg4")
                  << QStringLiteral("-f") << QStringLiteral("mp4");
    arguments << QStringLiteral("-y") << path;
    SpawnedProgram ffmpeg(QStringLiteral("ffmpeg"), arguments);
    QByteArray errors;
    if (ffmpeg.finish(QDeadlineTimer(HangLimit::msecs), &errors) != 0)
        qFatal("ffmpeg could not make %s: %s", qPrintable(name), errors.constData());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArray sonySidecar(const QString &clip)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<NonRealTimeMeta xmlns=\"urn:schemas-professionalDisc:nonRealTimeMeta:ver.2.00\">\n"
                          "  <TargetMaterial umidRef=\"%1\"/>\n  <Device manufacturer=\"Sony\" modelName=\"ILCE-7SM3\"/>\n"
                          "</NonRealTimeMeta>\n")
        .arg(clip)
        .toUtf8();
}

QList<CameraCardFile> make()
{
    QList<CameraCardFile> files;
    // Just the last part of the path goes to encode(), whose temporary folder has no subfolders:
    // "DCIM/100CANON/IMG_0001.JPG" is encoded as "IMG_0001.JPG". Stills leave `seconds` at 0, as
    // it is not used for them.
    const auto media = [&](const QString &relative, double at, double seconds = 0) {
        files.append({relative, encode(QDir(relative).dirName(), at, seconds), true});
    };
    const auto other = [&](const QString &relative, const QByteArray &bytes) { files.append({relative, bytes, false}); };

    // Sony: clips in the camera's private tree, each with its metadata sidecar.
    media(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4"), 0, 4);
    other(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001M01.XML"), sonySidecar(QStringLiteral("C0001")));
    // Start times are spaced so that no two media files show the same stretch of the pattern:
    // C0001 covers seconds 0 to 4, this one 5 to 10, the GoPro chapters 11 to 15 and 16 to 19. A
    // new file needs a stretch of its own.
    media(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0002.MP4"), 5, 5);
    other(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0002M01.XML"), sonySidecar(QStringLiteral("C0002")));
    // GoPro: two chapters of one recording, the camera's proxy and thumbnail beside the first.
    media(QStringLiteral("DCIM/100GOPRO/GX010001.MP4"), 11, 4);
    media(QStringLiteral("DCIM/100GOPRO/GX020001.MP4"), 16, 3);
    // The proxy and thumbnail start at second 11 like GX010001.MP4, so they show the same scene.
    // They are encoded under .MP4 and .JPG names because encode() goes by the ending, then stored
    // under the camera's own.
    other(QStringLiteral("DCIM/100GOPRO/GL010001.LRV"), encode(QStringLiteral("GL010001.MP4"), 11, 2));
    other(QStringLiteral("DCIM/100GOPRO/GX010001.THM"), encode(QStringLiteral("GX010001.JPG"), 11, 0));
    // Canon: stills and a movie.
    media(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), 21);
    media(QStringLiteral("DCIM/100CANON/IMG_0002.JPG"), 22);
    media(QStringLiteral("DCIM/100CANON/IMG_0003.JPG"), 23);
    media(QStringLiteral("DCIM/100CANON/MVI_0004.MP4"), 24, 4);
    // What desktops leave behind.
    other(QStringLiteral(".DS_Store"), QByteArray(4096, '\0'));
    // The length 4 is given because the literal begins with a zero byte, where a plain C string
    // would end. With the padding the file is 4 + 4092 = 4096 bytes.
    other(QStringLiteral("DCIM/100CANON/._IMG_0001.JPG"), QByteArray("\0\5\26\7", 4) + QByteArray(4092, '\0'));
    other(QStringLiteral(".Trashes/501/deleted.tmp"), QByteArray("x"));
    other(QStringLiteral("System Volume Information/IndexerVolumeGuid"), QByteArray("{0}"));
    return files;
}

} // namespace

namespace CameraCard {

const QList<CameraCardFile> &files()
{
    // Initialisation of a local static is thread-safe, and the returned reference stays valid
    // until the program exits.
    static const QList<CameraCardFile> made = make();
    return made;
}

QList<CameraCardFile> media()
{
    QList<CameraCardFile> result;
    for (const CameraCardFile &file : files())
        if (file.isMedia)
            result.append(file);
    return result;
}

} // namespace CameraCard
