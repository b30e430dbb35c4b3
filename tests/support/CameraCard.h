#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a card that went through three cameras holds: a Sony body's clips with their XML sidecars under
// PRIVATE/M4ROOT, a GoPro's chaptered clips with the camera's own low-resolution proxy and thumbnail, a Canon's stills
// and a movie under DCIM, and the litter other computers leave on a card. The pictures and clips are real, encoded by
// the ffmpeg tool, each one different, so a copy that lands on the wrong name is found out.
struct CameraCardFile
{
    QString relative;
    QByteArray bytes;
    bool isMedia = false; // a picture or a clip the user offloads, as opposed to a sidecar or litter
};

namespace CameraCard {

// Made once per test program (encoding takes a moment) and then handed out.
const QList<CameraCardFile> &files();
// The media files alone.
QList<CameraCardFile> media();

} // namespace CameraCard
