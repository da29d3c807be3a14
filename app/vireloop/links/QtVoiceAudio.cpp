/*
 * Opens the default audio input and output on demand and plays short cue sounds. Each open call
 * first closes the previous stream of its kind and returns the QIODevice that Qt provides for
 * reading or writing the samples. That device belongs to the source or sink, so the pointer is
 * dead after the matching close call or a reopening.
 */
#include "QtVoiceAudio.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

// The source is set at construction, so loading begins then rather than at the first play.
QSoundEffect* createCue(const char* source, QObject* parent)
{
    auto* cue = new QSoundEffect(parent);
    cue->setSource(QUrl(QString::fromLatin1(source)));
    return cue;
}

} // namespace

QtVoiceAudio::QtVoiceAudio(QObject* parent)
    : QObject(parent)
    , m_startCue(createCue("qrc:/assets/speak-start.wav", this))
    , m_stopCue(createCue("qrc:/assets/speak-stop.wav", this))
    , m_connectedCue(createCue("qrc:/assets/speak-connected.wav", this))
{}

QtVoiceAudio::~QtVoiceAudio()
{
    closeCapture();
    closePlayback();
}

QIODevice* QtVoiceAudio::openCapture(const QAudioFormat& format)
{
    closeCapture();
    m_source = new QAudioSource(QMediaDevices::defaultAudioInput(), format, this);
    return m_source->start();
}

void QtVoiceAudio::closeCapture()
{
    if (!m_source)
        return;
    m_source->stop();
    delete m_source;
    m_source = nullptr;
}

QIODevice* QtVoiceAudio::openPlayback(const QAudioFormat& format)
{
    closePlayback();
    m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
    return m_sink->start();
}

void QtVoiceAudio::closePlayback()
{
    if (!m_sink)
        return;
    m_sink->stop();
    delete m_sink;
    m_sink = nullptr;
}

void QtVoiceAudio::playCue(Cue cue)
{
    switch (cue) {
    case Cue::Connected: m_connectedCue->play(); break;
    case Cue::Start: m_startCue->play(); break;
    case Cue::Stop: m_stopCue->play(); break;
    }
}
