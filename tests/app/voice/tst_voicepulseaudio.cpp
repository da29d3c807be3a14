/*
 * Runs VoiceClient on real audio devices and checks the sound at the far end by its pitch and
 * loudness. The environment names the fifo that acts as the microphone; without it the whole test
 * is skipped. A timer keeps the fifo supplied while the test waits in the event loop, so writing
 * must not block. The packets kept by the service are then decoded separately from the client.
 */
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <fcntl.h>
#include <numbers>
#include <unistd.h>

#include "links/OpusVoiceCodec.h"
#include "SignalWait.h"
#include "TestEnvironment.h"
#include "links/VoiceClient.h"
#include "VoiceService.h"

using vireloop::test::EventuallyMs;

// The voice client on the default devices of Qt Multimedia: a tone written
// into the microphone's fifo goes out as Opus packets, comes back from the
// echoing service and is played.
class TstVoicePulseAudio : public QObject
{
    Q_OBJECT

    int m_fifo = -1;
    // Runs on across calls, so each chunk continues the sine where the last one stopped.
    qint64 m_written = 0;

    // Keeps the pipe source fed with a 440 Hz tone, 20 ms at a time.
    void feed()
    {
        QByteArray pcm(OpusVoiceCodec::FrameBytes, Qt::Uninitialized);
        auto* samples = reinterpret_cast<qint16*>(pcm.data());
        for (int i = 0; i < OpusVoiceCodec::FrameSamples; ++i, ++m_written)
            samples[i] = qint16(8000 * std::sin(2 * std::numbers::pi * 440 * double(m_written) / 16000));
        // The fifo does not block: when it is full the write fails at once and this chunk is lost,
        // but the event loop keeps running.
        [[maybe_unused]] const ssize_t n = ::write(m_fifo, pcm.constData(), size_t(pcm.size()));
    }

private slots:
    void initTestCase()
    {
        const QByteArray error = qgetenv("VIRELOOP_TEST_PULSEAUDIO_ERROR");
        const QByteArray fifo = qgetenv("VIRELOOP_TEST_MICROPHONE_FIFO");
        // A skip in initTestCase() skips the test functions too. The error variable only supplies
        // the reason that is shown.
        if (fifo.isEmpty())
            QSKIP(qPrintable(QStringLiteral("No private PulseAudio: %1")
                                 .arg(error.isEmpty() ? QStringLiteral("run through run_with_pulseaudio.sh")
                                                      : QString::fromLocal8Bit(error))));
        // On Linux, opening for both reading and writing succeeds even while nobody reads the
        // fifo, where a non-blocking open for writing alone would fail.
        m_fifo = ::open(fifo.constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(m_fifo >= 0);
        QVERIFY2(!QMediaDevices::defaultAudioInput().isNull(), "PulseAudio runs but Qt sees no input");
        QVERIFY2(!QMediaDevices::defaultAudioOutput().isNull(), "PulseAudio runs but Qt sees no output");
    }

    void cleanupTestCase()
    {
        if (m_fifo >= 0)
            ::close(m_fifo);
    }

    void toneTravelsThroughTheDevices()
    {
        sim::VoiceService service;
        service.setEchoDelayMs(0);
        QVERIFY(service.listen());
        VoiceClient client;
        client.set_voiceHost(service.hostAndPort());
        client.set_voiceUsername(service.username());
        client.set_voicePassword(service.password());
        client.set_pushToTalkMode(false);
        QSignalSpy errors(&client, &VoiceClient::errorOccurred);
        QSignalSpy connected(&client, &VoiceClient::connectedChanged);
        QTimer feeder;
        connect(&feeder, &QTimer::timeout, this, &TstVoicePulseAudio::feed);
        // Started before the connection, so that sound is on its way when capture begins. 20 ms of
        // tone every 20 ms keeps pace with real time.
        feeder.start(20);

        client.connectToServer();
        QVERIFY(connected.wait(EventuallyMs));
        client.startAudioCapture();
        client.startAudioPlayback();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QCOMPARE(client.statusMessage(), QStringLiteral("Audio playback started"));

        QSignalSpy frames(&client, &VoiceClient::audioFrameReceived);
        // At least one second of sound has to make it in each direction.
        QTRY_VERIFY_WITH_TIMEOUT(service.receivedPackets().size() >= 50 && frames.size() >= 50, EventuallyMs);

        // The last packets carry the tone: count zero crossings of 0.2 s.
        OpusVoiceCodec decoder;
        QVERIFY(decoder.createDecoder().isEmpty());
        QByteArray all;
        QByteArray pcm;
        // The decoder joins in the middle of the stream, so it is given 20 packets and only the
        // last 10 frames are measured.
        for (const QByteArray& packet : service.receivedPackets().mid(service.receivedPackets().size() - 20)) {
            QVERIFY(decoder.decodePacket(packet, pcm) == OpusVoiceCodec::FrameSamples);
            all += pcm;
        }
        const auto* samples = reinterpret_cast<const qint16*>(all.constData());
        int crossings = 0;
        int peak = 0;
        for (int i = 10 * OpusVoiceCodec::FrameSamples + 1; i < 20 * OpusVoiceCodec::FrameSamples; ++i) {
            crossings += (samples[i - 1] < 0) != (samples[i] < 0);
            peak = std::max(peak, std::abs(int(samples[i])));
        }
        QVERIFY2(crossings > 165 && crossings < 187, qPrintable(QString::number(crossings)));
        // Crossings say nothing about loudness, so the peak must also pass half of the 8000 that
        // feed() writes.
        QVERIFY2(peak > 4000, qPrintable(QString::number(peak)));
        QCOMPARE(frames.last().first().toByteArray().size(), OpusVoiceCodec::FrameBytes);

        client.disconnectFromServer();
        // The link may close only once the event loop runs, so the state is polled.
        QTRY_VERIFY_WITH_TIMEOUT(!client.connected(), EventuallyMs);
    }
};

VIRELOOP_TEST_MAIN(TstVoicePulseAudio)
#include "tst_voicepulseaudio.moc"
