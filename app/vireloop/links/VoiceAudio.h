#pragma once

class QAudioFormat;
class QIODevice;

// \brief The audio devices of the voice client: capture, playback and the
// three sound cues.
//
// The client owns no device itself; it asks this seam. Capture counts as
// running from openCapture until closeCapture, even when openCapture returned
// no device; playback likewise from openPlayback until closePlayback.
class VoiceAudio
{
public:
    enum class Cue { Connected, Start, Stop };

    virtual ~VoiceAudio() = default;

    // Starts capture on the default input; the device to read from, or null
    // when the input did not start.
    virtual QIODevice* openCapture(const QAudioFormat& format) = 0;
    virtual void closeCapture() = 0;

    // Starts playback on the default output; the device to write to, or null.
    virtual QIODevice* openPlayback(const QAudioFormat& format) = 0;
    virtual void closePlayback() = 0;

    virtual void playCue(Cue cue) = 0;
};
