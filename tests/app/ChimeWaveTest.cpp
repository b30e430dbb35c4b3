/*
 * Checks a generated sound twice, as bare 16-bit little-endian samples and as a wave file around
 * them. The first test measures length, peak, silent ends and the fading tail; the second reads
 * header fields at fixed offsets and requires the same sample bytes after them.
 */
#include "app/ChimeWave.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

qint16 sampleAt(const QByteArray &samples, qsizetype index)
{
    // The index counts samples, not bytes: sample 3 is read from bytes 6 and 7. Nothing checks the
    // range here, so callers stay below half the array's size.
    return qFromLittleEndian<qint16>(samples.constData() + 2 * index);
}

} // namespace

TEST(ChimeWave, ASoftShortSoundThatStartsAndEndsInSilence)
{
    const QByteArray samples = ChimeWave::samples();
    const qsizetype count = samples.size() / 2;
    EXPECT_EQ(count, qsizetype(std::lround(ChimeWave::seconds * ChimeWave::sampleRate)));
    int loudest = 0;
    for (qsizetype i = 0; i < count; ++i)
        loudest = std::max(loudest, std::abs(int(sampleAt(samples, i))));
    EXPECT_NEAR(loudest, ChimeWave::peak * 32767, 2);
    EXPECT_EQ(sampleAt(samples, 0), 0);
    EXPECT_EQ(sampleAt(samples, count - 1), 0);
    // The second note really sounds: the last third is quieter than the first but not silent.
    int late = 0;
    // The last 2000 samples are left out, so the loudness found has to come from before the very
    // end.
    for (qsizetype i = count * 2 / 3; i < count - 2000; ++i)
        late = std::max(late, std::abs(int(sampleAt(samples, i))));
    EXPECT_GT(late, 100);
    EXPECT_LT(late, loudest / 2);
    EXPECT_EQ(ChimeWave::samples(), samples); // the same every time
}

TEST(ChimeWave, TheWaveFileDescribesItsSamples)
{
    const QByteArray file = ChimeWave::wav();
    const QByteArray samples = ChimeWave::samples();
    ASSERT_EQ(file.size(), 44 + samples.size());
    EXPECT_EQ(file.left(4), QByteArray("RIFF"));
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes, plus the
    // samples.
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 4), quint32(36 + samples.size()));
    EXPECT_EQ(file.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 20), 1);  // PCM
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 22), 1);  // mono
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 24), quint32(ChimeWave::sampleRate));
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 34), 16); // bits
    EXPECT_EQ(file.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(file.mid(44), samples);
}
