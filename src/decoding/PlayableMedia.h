#pragma once

#include "platform/Descriptor.h"
#include "platform/Expected.h"

#include <QString>

#include <chrono>
#include <memory>
#include <stop_token>

// A card file checked before the preview's player may have it. The player's demuxers follow what a file names
// (playlists, manifests, image sequences, concatenation lists, session descriptions), so a card file could make it
// read other files on the computer or reach out to the network. The check opens the file once, refuses anything that
// is not a regular file, and reads it with the very guess the player will make — the same bytes, the same name, the
// same probe — through an input that can open nothing else; only a container cameras and recorders write, one file
// holding its own sound and pictures, passes. The player is then handed these bytes through the same descriptor, never
// the path, so the file cannot be swapped between the check and the playing. Blocking: run it off the main thread.
namespace PlayableMedia {

struct Checked
{
    // The file as opened and checked; the player reads these bytes and no others.
    std::shared_ptr<Descriptor> file;
    // libavformat's name for the container, e.g. "mov,mp4,m4a,3gp,3g2,mj2".
    QString container;
    bool hasVideo = false;
    bool hasAudio = false;
};

// `name` is what the player is told the file is called (it weighs the extension when it guesses the container).
Expected<Checked> check(const QString &path, const QString &name, std::chrono::milliseconds timeLimit,
                        std::stop_token stop = {});

// Whether libavformat's demuxer of that name reads one self-contained media file.
bool isSingleFileContainer(const QString &demuxer);

} // namespace PlayableMedia
