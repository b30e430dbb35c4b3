/*
 * Plays the chime from memory. The first play() that finds a usable device renders the samples and
 * creates the sink; later calls reuse both and only restart them.
 */
#include "ui/main/CompletionSound.h"

#include "app/ChimeWave.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

CompletionSound::CompletionSound(QObject *parent) : QObject(parent)
{
}

CompletionSound::~CompletionSound()
{
    if (m_sink)
        m_sink->stop();
}

void CompletionSound::play()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    m_hadDevice = !device.isNull();
    if (!m_hadDevice)
        return;
    if (m_samples.isEmpty())
        m_samples = ChimeWave::samples();
    if (!m_sink) {
        QAudioFormat format;
        format.setSampleRate(ChimeWave::sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return;
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->setVolume(0.6);
    }
    // The sink reads from m_buffer, so it stops before the buffer closes. QBuffer takes new data
    // only while closed, and reopening it starts reading from the beginning.
    m_sink->stop();
    m_buffer.close();
    m_buffer.setData(m_samples);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink->start(&m_buffer);
}
