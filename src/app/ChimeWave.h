#pragma once

#include <QByteArray>

// The chime played after a clean offload, synthesised here rather than taken from anywhere: two soft bell notes a
// fifth apart (E6, then B6 80 milliseconds later), each a sine with a quieter inharmonic partial, a 10-millisecond
// attack and an exponential decay, 0.6 seconds in all, ending in silence. Mono, 16-bit signed little-endian samples.
namespace ChimeWave {

inline constexpr int sampleRate = 44100;
inline constexpr double seconds = 0.6;
// The loudest sample, as a fraction of full scale: a notification, not an alarm.
inline constexpr double peak = 0.45;

// The raw samples.
QByteArray samples();
// The same samples as a RIFF WAVE file.
QByteArray wav();

} // namespace ChimeWave
