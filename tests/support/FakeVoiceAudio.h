#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QList>

#include "links/VoiceAudio.h"

namespace vireloop::test {

// \brief Voice audio devices that a test drives: the test pushes captured
// PCM, reads back what was played and which cues were asked for.
class FakeVoiceAudio : public VoiceAudio
{
public:
    // The capture device: push() makes bytes available and emits readyRead.
    class CaptureDevice : public QIODevice
    {
    public:
        CaptureDevice();
        void push(const QByteArray& pcm);
        [[nodiscard]] qint64 bytesAvailable() const override;
        [[nodiscard]] bool isSequential() const override { return true; }

    protected:
        qint64 readData(char* data, qint64 maxSize) override;
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        QByteArray m_pending;
    };

    FakeVoiceAudio();
    ~FakeVoiceAudio() override;

    QIODevice* openCapture(const QAudioFormat& format) override;
    void closeCapture() override;
    QIODevice* openPlayback(const QAudioFormat& format) override;
    void closePlayback() override;
    void playCue(Cue cue) override { m_cues.append(cue); }

    // Null while capture is closed or failed to start.
    [[nodiscard]] CaptureDevice* capture() const { return m_capture; }
    [[nodiscard]] bool captureOpen() const { return m_captureOpen; }
    [[nodiscard]] bool playbackOpen() const { return m_playback != nullptr; }
    [[nodiscard]] const QByteArray& played() const { return m_played; }
    [[nodiscard]] const QList<Cue>& cues() const { return m_cues; }
    void clearCues() { m_cues.clear(); }

    // Makes the next opens fail as a missing device does.
    bool failCapture = false;
    bool failPlayback = false;
    int captureOpens = 0;
    int playbackOpens = 0;

private:
    CaptureDevice* m_capture = nullptr;
    bool m_captureOpen = false;
    QBuffer* m_playback = nullptr;
    QByteArray m_played;
    QList<Cue> m_cues;
};

} // namespace vireloop::test
