/*
 * Computes the chime as floating-point samples and packs them as 16-bit PCM, bare or inside a WAVE
 * file. Each sample sums the notes sounding at that moment, the end is faded, and only when the
 * loudest value is known is the whole wave scaled to the wanted peak. Nothing is cached, so each
 * call computes the sound again.
 */
#include "app/ChimeWave.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ChimeWave {

namespace {

struct Note
{
    double start;     // seconds
    double frequency; // hertz
    double gain;
};

constexpr Note notes[] = {{0.0, 1318.51, 1.0}, {0.08, 1975.53, 0.8}};
constexpr double partialRatio = 2.76; // a struck bar's second mode
constexpr double partialGain = 0.18;
constexpr double attack = 0.010;
constexpr double decay = 0.16; // time constant
constexpr double tailFade = 0.030;

double bell(const Note &note, double t)
{
    const double local = t - note.start;
    if (local < 0)
        return 0;
    // Rises linearly to full over the attack while the exponential already falls; the minimum
    // holds the rise at 1 afterwards.
    const double envelope = std::min(1.0, local / attack) * std::exp(-local / decay);
    const double phase = 2.0 * std::numbers::pi * note.frequency * local;
    // The partial has an extra decay of half the time constant on top of the envelope, so it fades
    // sooner than the fundamental and colours mainly the strike.
    return note.gain * envelope
           * (std::sin(phase) + partialGain * std::exp(-local / (decay / 2)) * std::sin(partialRatio * phase));
}

} // namespace

QByteArray samples()
{
    const int count = int(std::lround(seconds * sampleRate));
    std::vector<double> wave(size_t(count), 0.0);
    double loudest = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / sampleRate;
        double value = 0;
        for (const Note &note : notes)
            value += bell(note, t);
        // The last few milliseconds fade to nothing so the sound ends without a click.
        const double left = seconds - t;
        // The subtracted term is one sample's share of the fade. At the last sample, left is 1 /
        // sampleRate, so the factor comes to zero and the wave ends on silence.
        if (left < tailFade)
            value *= std::max(0.0, left / tailFade - 1.0 / (tailFade * sampleRate));
        wave[size_t(i)] = value;
        loudest = std::max(loudest, std::abs(value));
    }
    QByteArray bytes(count * 2, Qt::Uninitialized);
    // The loudest sample lands on about 14745, which is 0.45 of 32767, whatever the gains add up
    // to. A silent wave gets scale 0 instead of a division by zero.
    const double scale = loudest > 0 ? peak * 32767.0 / loudest : 0.0;
    for (int i = 0; i < count; ++i) {
        const auto sample = qint16(std::lround(wave[size_t(i)] * scale));
        qToLittleEndian(sample, bytes.data() + 2 * i);
    }
    return bytes;
}

QByteArray wav()
{
    const QByteArray data = samples();
    QByteArray file;
    const auto u32 = [&file](quint32 value) {
        char b[4];
        qToLittleEndian(value, b);
        file.append(b, 4);
    };
    const auto u16 = [&file](quint16 value) {
        char b[2];
        qToLittleEndian(value, b);
        file.append(b, 2);
    };
    file.append("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36, plus the samples.
    u32(quint32(36 + data.size()));
    file.append("WAVE");
    file.append("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(sampleRate);
    // Bytes per second, then bytes per frame, then bits per sample. All three follow from 16-bit
    // mono and must change together with the sample format.
    u32(sampleRate * 2);
    u16(2);
    u16(16);
    file.append("data");
    u32(quint32(data.size()));
    file.append(data);
    return file;
}

} // namespace ChimeWave
