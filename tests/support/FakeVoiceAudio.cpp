/*
 * Stands in for sound hardware with in-memory devices: pushed PCM waits in a buffer until it is
 * read, and playback appends to a byte array that outlasts the playback device. Opening either
 * side first deletes its previous device, so pointers returned earlier dangle.
 */
#include "FakeVoiceAudio.h"

#include <cstring>

namespace vireloop::test {

FakeVoiceAudio::CaptureDevice::CaptureDevice()
{
    open(QIODevice::ReadOnly);
}

void FakeVoiceAudio::CaptureDevice::push(const QByteArray& pcm)
{
    m_pending.append(pcm);
    emit readyRead();
}

qint64 FakeVoiceAudio::CaptureDevice::bytesAvailable() const
{
    return m_pending.size() + QIODevice::bytesAvailable();
}

qint64 FakeVoiceAudio::CaptureDevice::readData(char* data, qint64 maxSize)
{
    // With 200 bytes pending, a read of 320 gives 200 and empties the buffer; the next gives 0.
    const qint64 count = std::min<qint64>(maxSize, m_pending.size());
    std::memcpy(data, m_pending.constData(), size_t(count));
    m_pending.remove(0, count);
    return count;
}

FakeVoiceAudio::FakeVoiceAudio() = default;

FakeVoiceAudio::~FakeVoiceAudio()
{
    closeCapture();
    closePlayback();
}

QIODevice* FakeVoiceAudio::openCapture(const QAudioFormat&)
{
    closeCapture();
    ++captureOpens;
    m_captureOpen = true;
    // A failed open still counts and leaves captureOpen() true until closeCapture(), while
    // capture() is null.
    if (failCapture)
        return nullptr;
    m_capture = new CaptureDevice;
    return m_capture;
}

void FakeVoiceAudio::closeCapture()
{
    delete m_capture;
    m_capture = nullptr;
    m_captureOpen = false;
}

QIODevice* FakeVoiceAudio::openPlayback(const QAudioFormat&)
{
    closePlayback();
    ++playbackOpens;
    if (failPlayback)
        return nullptr;
    m_playback = new QBuffer(&m_played);
    // Append starts at the end of m_played, so reopening keeps the earlier audio.
    m_playback->open(QIODevice::WriteOnly | QIODevice::Append);
    return m_playback;
}

void FakeVoiceAudio::closePlayback()
{
    delete m_playback;
    m_playback = nullptr;
}

} // namespace vireloop::test
