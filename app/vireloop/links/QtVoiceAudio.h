#pragma once

#include <QObject>

#include "VoiceAudio.h"

class QAudioSink;
class QAudioSource;
class QSoundEffect;

// \brief The voice client's audio on Qt Multimedia: the default input and
// output devices, the cues as sound effects from "qrc:/assets".
class QtVoiceAudio : public QObject, public VoiceAudio
{
    Q_OBJECT

public:
    explicit QtVoiceAudio(QObject* parent = nullptr);
    ~QtVoiceAudio() override;

    QIODevice* openCapture(const QAudioFormat& format) override;
    void closeCapture() override;
    QIODevice* openPlayback(const QAudioFormat& format) override;
    void closePlayback() override;
    void playCue(Cue cue) override;

private:
    QAudioSource* m_source = nullptr;
    QAudioSink* m_sink = nullptr;
    QSoundEffect* m_startCue = nullptr;
    QSoundEffect* m_stopCue = nullptr;
    QSoundEffect* m_connectedCue = nullptr;
};
