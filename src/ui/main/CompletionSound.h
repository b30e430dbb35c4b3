#pragma once

#include <QBuffer>
#include <QObject>

#include <memory>

class QAudioSink;

// Plays Orvel's own chime (ChimeWave) through the desktop's default audio output with Qt Multimedia. The audio back
// end starts only on the first play; without an audio device nothing is heard and nothing fails. Playing again while
// it sounds starts it over.
class CompletionSound : public QObject
{
    Q_OBJECT

public:
    explicit CompletionSound(QObject *parent = nullptr);
    ~CompletionSound() override;

    void play();
    // An output device was there to play on at the last play().
    bool hadDevice() const { return m_hadDevice; }

private:
    QByteArray m_samples;
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    bool m_hadDevice = false;
};
