/*
 * Exercises VoiceClient from end to end without sound hardware: PCM pushed into a fake capture
 * device is encoded by the client, received by a local voice service and, when echoed, decoded and
 * collected by the fake playback. Session bundles these parts, and its sync() lets a case count
 * packets once the service has read them. Packet counts show how much audio was sent, while
 * comparing waveforms shows that it is the right audio. The sound is 16 kHz mono in 16-bit
 * samples, so a 20 ms frame is 320 samples or 640 bytes.
 */
#include <QFile>
#include <QSignalSpy>
#include <QtEndian>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>

#include <opus/opus.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "FakeVoiceAudio.h"
#include "links/OpusVoiceCodec.h"
#include "SignalWait.h"
#include "TestEnvironment.h"
#include "links/VoiceClient.h"
#include "VoiceService.h"

using sim::VoiceService;
using vireloop::test::EventuallyMs;
using vireloop::test::FakeVoiceAudio;
using Cue = VoiceAudio::Cue;

namespace {

constexpr int Frame = OpusVoiceCodec::FrameSamples;

// A tone or a rising chirp, as 16-bit PCM, continuing from sample `first`.
QByteArray signal(qint64 first, int samples, double startHz, double hzPerSecond = 0, double amplitude = 8000)
{
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < samples; ++i) {
        // Time counts from the start of the whole signal, not of this chunk, so chunks made with a
        // rising `first` join without a jump in phase: first = 320 begins at 0.02 s.
        const double t = double(first + i) / OpusVoiceCodec::SampleRate;
        // The phase is the integral of the frequency startHz + hzPerSecond * t, hence the factor
        // 0.5. From 300 Hz at 1500 Hz per second the pitch reaches 1800 Hz after one second.
        const double phase = 2.0 * std::numbers::pi * (startHz * t + 0.5 * hzPerSecond * t * t);
        out[i] = qint16(amplitude * std::sin(phase));
    }
    return pcm;
}

std::vector<double> samplesOf(const QByteArray& pcm)
{
    const auto* in = reinterpret_cast<const qint16*>(pcm.constData());
    return std::vector<double>(in, in + pcm.size() / 2);
}

// Best normalised correlation of `decoded` against `original` over the codec's
// possible delays; 1 means the same waveform.
double bestCorrelation(const std::vector<double>& original, const std::vector<double>& decoded, size_t length)
{
    // The lowest possible score, which is also the result when the data is too short for even the
    // first lag.
    double best = -1;
    // Delays up to 599 samples are tried, about 37 ms at 16 kHz. A steady tone fits equally well
    // at lags one period apart, so a check for continuity needs the chirp instead.
    for (size_t lag = 0; lag < 600; ++lag) {
        if (lag + length > decoded.size() || length > original.size())
            break;
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < length; ++i) {
            xy += original[i] * decoded[i + lag];
            xx += original[i] * original[i];
            yy += decoded[i + lag] * decoded[i + lag];
        }
        // The small term keeps a silent stretch from dividing by zero; its score is then 0.
        best = std::max(best, xy / std::sqrt(xx * yy + 1e-9));
    }
    return best;
}

QByteArray decodeAll(const QList<QByteArray>& packets)
{
    // One decoder takes the packets in order, because Opus carries state from one packet to the
    // next. A packet that fails to decode adds nothing, so the result gets shorter.
    OpusVoiceCodec codec;
    [[maybe_unused]] const QString error = codec.createDecoder();
    QByteArray all;
    QByteArray pcm;
    for (const QByteArray& packet : packets) {
        if (codec.decodePacket(packet, pcm) >= 0)
            all += pcm;
    }
    return all;
}

QByteArray encodeTone(int samples)
{
    // A packet of the given duration, encoded apart from the client.
    int error = 0;
    // The sample count has to be a duration Opus can encode; the callers use 320 and 960, which
    // are 20 and 60 ms.
    OpusEncoder* encoder = opus_encoder_create(OpusVoiceCodec::SampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    const QByteArray pcm = signal(0, samples, 440);
    QByteArray packet(OpusVoiceCodec::MaxPacketBytes, '\0');
    const int length = opus_encode(encoder, reinterpret_cast<const opus_int16*>(pcm.constData()), samples,
                                   reinterpret_cast<unsigned char*>(packet.data()), int(packet.size()));
    opus_encoder_destroy(encoder);
    // opus_encode returns a negative code on failure, which becomes an empty packet here.
    packet.resize(std::max(length, 0));
    return packet;
}

// One client against one local voice service, audio through the fake.
struct Session
{
    // Members are destroyed in reverse order, so the client goes while the audio object it points
    // to still exists.
    VoiceService service;
    FakeVoiceAudio audio;
    VoiceClient client{&audio};
    // Samples captured so far, which is where the next chunk of the chirp begins.
    qint64 captured = 0;

    // Waits for the link and then opens both devices. True needs an open capture device as well:
    // when that fails, the link is up and the result is still false, which deviceFailures() relies
    // on.
    bool connect(bool pushToTalk)
    {
        if (!service.listen())
            return false;
        client.set_voiceHost(service.hostAndPort());
        client.set_voiceUsername(service.username());
        client.set_voicePassword(service.password());
        client.set_voiceUseSSL(false);
        client.set_pushToTalkMode(pushToTalk);
        QSignalSpy connected(&client, &VoiceClient::connectedChanged);
        client.connectToServer();
        if (!connected.wait(EventuallyMs))
            return false;
        // What the start-up does on a connection.
        client.startAudioCapture();
        client.startAudioPlayback();
        return audio.capture() != nullptr;
    }

    // Captures `frames` 20 ms chunks of the chirp that runs through the test.
    void capture(int frames, int samplesPerChunk = Frame)
    {
        for (int i = 0; i < frames; ++i) {
            // The fake has a capture object only while the device is open, so connect() must have
            // succeeded first.
            audio.capture()->push(signal(captured, samplesPerChunk, 300, 1500));
            captured += samplesPerChunk;
        }
    }

    // Returns once the service has handled everything the client sent so far.
    bool sync()
    {
        // A WebSocket keeps its frames in order, so the pong comes only after the audio sent ahead
        // of the ping has been read. The socket is found as a child of the client, so
        // connectToServer() must have run.
        auto* socket = client.findChild<QWebSocket*>();
        QSignalSpy pong(socket, &QWebSocket::pong);
        socket->ping();
        return pong.wait(EventuallyMs);
    }
};

} // namespace

class TstVoiceClient : public QObject
{
    Q_OBJECT

private slots:
    void handshake_data()
    {
        // The priority is limited to the range 0 to 10 before it is sent: 12 goes out as 10 and -3
        // as 0.
        QTest::addColumn<int>("priority");
        QTest::addColumn<QString>("sent");
        QTest::newRow("in range") << 4 << QStringLiteral("4");
        QTest::newRow("above") << 12 << QStringLiteral("10");
        QTest::newRow("below") << -3 << QStringLiteral("0");
    }

    void handshake()
    {
        QFETCH(int, priority);
        QFETCH(QString, sent);
        Session s;
        s.client.set_voicePriority(priority);
        QVERIFY(s.connect(true));
        const sim::HttpRequest request = s.service.lastRequest();
        QCOMPARE(request.url.path(), QStringLiteral("/voice"));
        QCOMPARE(QUrlQuery(request.url).queryItemValue(QStringLiteral("priority")), sent);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(request.header("X-Service-Type"), QByteArray("voice"));
        // User name and password travel together in one bearer token, joined by a colon.
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer vehicle:voice-secret"));
        QVERIFY(s.client.connected());
    }

    void url_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<QString>("url");
        // A port in the host wins; without one, TLS gives 443 and a plain link 80. A colon with
        // nothing after it counts as port 0, not as the default.
        QTest::newRow("port") << "voice.invalid:8443" << true << "wss://voice.invalid:8443/voice?priority=0";
        QTest::newRow("tls default") << "voice.invalid" << true << "wss://voice.invalid:443/voice?priority=0";
        QTest::newRow("plain default") << "voice.invalid" << false << "ws://voice.invalid:80/voice?priority=0";
        QTest::newRow("empty port") << "voice.invalid:" << false << "ws://voice.invalid:0/voice?priority=0";
    }

    void url()
    {
        QFETCH(QString, host);
        QFETCH(bool, ssl);
        QFETCH(QString, url);
        FakeVoiceAudio audio;
        VoiceClient client(&audio);
        client.set_voiceHost(host);
        client.set_voiceUsername(QStringLiteral("u"));
        client.set_voicePassword(QStringLiteral("p"));
        client.set_voiceUseSSL(ssl);
        client.connectToServer();
        // The URL is read right after the call, before the event loop runs, so it does not matter
        // that the name cannot be resolved.
        QCOMPARE(client.findChild<QWebSocket*>()->requestUrl().toString(QUrl::FullyEncoded), url);
    }

    void refusedConnections_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing user") << "127.0.0.1:1"
                                      << ""
                                      << "Missing host, username, or password";
        QTest::newRow("missing host") << ""
                                      << "vehicle"
                                      << "Missing host, username, or password";
        // The host "service" is a marker that the test replaces with the address of the running
        // service.
        QTest::newRow("wrong credentials") << "service"
                                           << "intruder"
                                           << "Connection refused \u2014 check credentials or server address";
        // The name goes into a request header, where a line break would begin a new header line,
        // so the client turns it down with a message of its own.
        QTest::newRow("line break") << "service"
                                    << "vehicle\nX-Service-Type: voice"
                                    << "User name and password must not contain line breaks";
        QTest::newRow("unknown host") << "voice.invalid:8443"
                                      << "vehicle"
                                      << "Host not found: voice.invalid:8443";
    }

    void refusedConnections()
    {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, error);
        VoiceService service;
        QVERIFY(service.listen());
        FakeVoiceAudio audio;
        VoiceClient client(&audio);
        client.set_voiceHost(host == QLatin1String("service") ? service.hostAndPort() : host);
        client.set_voiceUsername(user);
        client.set_voicePassword(QStringLiteral("voice-secret"));
        QSignalSpy errors(&client, &VoiceClient::errorOccurred);
        QSignalSpy connected(&client, &VoiceClient::connectedChanged);
        client.connectToServer();
        // An error may be raised inside connectToServer() itself. Waiting for a new signal would
        // miss it, while this looks at what the spy already holds.
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), EventuallyMs);
        QCOMPARE(errors.first().first().toString(), error);
        QTRY_COMPARE_WITH_TIMEOUT(client.findChild<QWebSocket*>()->state(), QAbstractSocket::UnconnectedState,
                                  EventuallyMs);
        // A refused attempt must not look like a link that came and went, so not even one change
        // is allowed.
        QVERIFY(connected.isEmpty());
        QCOMPARE(service.memberCount(), 0);
    }

    // Open microphone: every 20 ms chunk goes out as one packet, and the
    // echoed packets decode back to the tone that was captured.
    void toneRoundTrip()
    {
        Session s;
        QVERIFY(s.connect(false));
        // 50 frames are one second of sound, 32000 bytes each way.
        constexpr int frames = 50;
        const QByteArray tone = signal(0, frames * Frame, 440);
        for (int i = 0; i < frames; ++i)
            s.audio.capture()->push(tone.mid(i * Frame * 2, Frame * 2));
        QTRY_COMPARE_WITH_TIMEOUT(s.service.receivedPackets().size(), frames, EventuallyMs);
        // Every packet goes through a fresh decoder of its own and must give exactly one frame,
        // 640 bytes.
        for (const QByteArray& packet : s.service.receivedPackets())
            QCOMPARE(decodeAll({packet}).size(), Frame * 2);
        QTRY_COMPARE_WITH_TIMEOUT(s.audio.played().size(), tone.size(), EventuallyMs);
        const std::vector<double> original = samplesOf(tone);
        const std::vector<double> played = samplesOf(s.audio.played());
        // Skip the encoder's start-up; compare half a second.
        const std::vector<double> reference(original.begin() + 4 * Frame, original.end());
        const std::vector<double> heard(played.begin() + 4 * Frame, played.end());
        QVERIFY2(bestCorrelation(reference, heard, 25 * Frame) > 0.9, "decoded audio differs from the tone");
        QVERIFY(s.client.voiceActivityDetected());
    }

    void serviceToneIsHeard()
    {
        Session s;
        // In push-to-talk mode with the key up the client sends nothing, so what is played comes
        // from the service's own tone.
        QVERIFY(s.connect(true));
        s.service.setMode(VoiceService::Mode::Tone);
        QTRY_VERIFY_WITH_TIMEOUT(s.audio.played().size() >= 20 * Frame * 2, EventuallyMs);
        const std::vector<double> heard = samplesOf(s.audio.played());
        // 440 Hz crosses zero 880 times a second: 176 times in 0.2 s.
        int crossings = 0;
        // The first 10 frames are left out while the sound settles. Neighbours in the next 3200
        // samples are compared, and 166 to 186 sign changes pass.
        for (size_t i = 10 * Frame + 1; i < 20 * Frame; ++i)
            crossings += (heard[i - 1] < 0) != (heard[i] < 0);
        QVERIFY2(crossings > 165 && crossings < 187, qPrintable(QString::number(crossings)));
    }

    void pushToTalkSendsPreRollOnceThenLiveAudio()
    {
        Session s;
        QVERIFY(s.connect(true));
        // 400 ms of sound with the key up, more than the history holds, and none of it may be
        // sent.
        s.capture(20);
        QVERIFY(s.sync());
        QCOMPARE(s.service.receivedPackets().size(), 0);

        const qint64 pressedAt = s.captured;
        s.client.setPushToTalkActive(true);
        s.capture(1);
        QVERIFY(s.sync());
        // The 150 ms of history include the chunk just captured. They are 2400 samples or 7.5
        // frames, so 7 packets go out and half a frame is left over; 30 more chunks make 37.5,
        // hence 37 packets.
        QCOMPARE(s.service.receivedPackets().size(), 7);
        constexpr int live = 30;
        s.capture(live);
        QVERIFY(s.sync());
        // 150 ms of history and the chunks after the first, each frame once.
        QCOMPARE(s.service.receivedPackets().size(), 7 + live);

        // What went out is one unbroken stretch of the capture, starting
        // 150 ms before the end of the first chunk after the press.
        const qint64 start = pressedAt + Frame - VoiceClient::PreRollBytes / 2;
        const std::vector<double> original = samplesOf(signal(start, 36 * Frame, 300, 1500));
        const std::vector<double> decoded = samplesOf(decodeAll(s.service.receivedPackets()));
        // Both sides drop their first 20 frames, so that a settled stretch is compared. With a gap
        // or a repeated frame inside it, no single lag would fit the rising pitch throughout.
        const std::vector<double> tail(original.begin() + 20 * Frame, original.end());
        const std::vector<double> decodedTail(decoded.begin() + 20 * Frame, decoded.end());
        QVERIFY2(bestCorrelation(tail, decodedTail, 10 * Frame) > 0.9, "sent audio is not continuous");

        s.client.setPushToTalkActive(false);
        s.capture(10);
        s.client.setPushToTalkActive(true);
        s.capture(1);
        QVERIFY(s.sync());
        // The released key sent nothing; the new press sends the history of
        // 150 ms again, from a reset encoder.
        QCOMPARE(s.service.receivedPackets().size(), 7 + live + 7);
    }

    void quickRepressSendsNothingTwice()
    {
        Session s;
        QVERIFY(s.connect(true));
        s.capture(20);
        s.client.setPushToTalkActive(true);
        s.capture(5);
        s.client.setPushToTalkActive(false);
        s.capture(2);
        // Sending the full history again would give 7 packets here and repeat sound the service
        // already has.
        s.client.setPushToTalkActive(true);
        s.capture(1);
        QVERIFY(s.sync());
        // First press: 7.5 + 4 frames of audio, 11 whole ones. After 40 ms up,
        // the second press has only the 60 ms not yet sent to send.
        QCOMPARE(s.service.receivedPackets().size(), 11 + 3);
    }

    void pressRightAfterCaptureStartsSendsSilence()
    {
        Session s;
        QVERIFY(s.connect(true));
        s.client.setPushToTalkActive(true);
        s.capture(1);
        QVERIFY(s.sync());
        QCOMPARE(s.service.receivedPackets().size(), 7);
        // The history begins as silence: of its 150 ms, 130 are zeros and the last 20 the new
        // chunk. The first three packets cover 60 ms and so hold only zeros; the limit of 50
        // leaves room for coding noise.
        const QByteArray decoded = decodeAll(s.service.receivedPackets().mid(0, 3));
        const auto* samples = reinterpret_cast<const qint16*>(decoded.constData());
        QVERIFY(std::all_of(samples, samples + decoded.size() / 2, [](qint16 v) { return std::abs(v) < 50; }));
    }

    void openMicrophoneFollowsVoiceActivity()
    {
        Session s;
        QVERIFY(s.connect(false));
        QSignalSpy activity(&s.client, &VoiceClient::voiceActivityDetectedChanged);
        // One second of digital silence, after which the flag must be down although the microphone
        // is open.
        for (int i = 0; i < 50; ++i)
            s.audio.capture()->push(QByteArray(Frame * 2, '\0'));
        QVERIFY(!s.client.voiceActivityDetected());
        s.capture(5);
        QVERIFY(s.client.voiceActivityDetected());
        // A recorded change to false shows that the flag also fell along the way and did not just
        // rise at the end.
        QVERIFY(activity.contains(QVariantList{false}));
    }

    void receivedPackets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        // Size of the decoded PCM, or -1 when the packet must yield no frame. 60 ms are 960
        // samples, so 1920 bytes.
        QTest::addColumn<int>("pcmBytes");
        QTest::newRow("20 ms") << encodeTone(Frame) << Frame * 2;
        QTest::newRow("60 ms") << encodeTone(3 * Frame) << 1920;
        // Code 3 with 63 frames of 20 ms: longer than any packet may be.
        QTest::newRow("invalid") << QByteArray("\xff\xff\xff\xff", 4) << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }

    void receivedPackets()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, pcmBytes);
        Session s;
        QVERIFY(s.connect(true));
        QSignalSpy frames(&s.client, &VoiceClient::audioFrameReceived);
        // QTest fails a case whose expected message never comes, so the invalid packet must log a
        // decode error. No such message is expected for the empty one.
        if (pcmBytes < 0 && !packet.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Opus decode error:")));
        s.service.sendToAll(packet);
        // A good packet after it shows the bad one was handled and dropped.
        const QByteArray good = encodeTone(Frame);
        s.service.sendToAll(good);
        // wait() returns at the first frame, so the second is waited for separately. In the other
        // branch the single frame belongs to the good packet.
        QVERIFY(frames.wait(EventuallyMs));
        if (pcmBytes > 0) {
            QTRY_COMPARE_WITH_TIMEOUT(frames.count(), 2, EventuallyMs);
            QCOMPARE(frames.first().first().toByteArray().size(), pcmBytes);
            QCOMPARE(s.audio.played().size(), pcmBytes + Frame * 2);
        } else {
            QCOMPARE(frames.count(), 1);
            QCOMPARE(s.audio.played().size(), Frame * 2);
        }
    }

    void cuesStatusAndConnectionChanges()
    {
        Session s;
        QSignalSpy connected(&s.client, &VoiceClient::connectedChanged);
        QSignalSpy status(&s.client, &VoiceClient::statusMessageChanged);
        QVERIFY(s.connect(true));
        QCOMPARE(status,
                 (QList<QVariantList>{{QStringLiteral("Connected to voice server")},
                                      {QStringLiteral("Audio capture started")},
                                      {QStringLiteral("Audio playback started")}}));
        s.client.setPushToTalkActive(true);
        // Pressing a key that is already down plays the start cue again, hence two Start entries
        // below.
        s.client.setPushToTalkActive(true);
        s.client.setPushToTalkActive(false);
        QCOMPARE(s.audio.cues(), (QList<Cue>{Cue::Connected, Cue::Start, Cue::Start, Cue::Stop}));
        QVERIFY(!s.client.voiceActivityDetected());

        s.audio.clearCues();
        s.service.closeAll();
        QTRY_VERIFY_WITH_TIMEOUT(!s.client.connected(), EventuallyMs);
        QCOMPARE(s.client.statusMessage(), QStringLiteral("Disconnected from voice server"));
        QCOMPARE(s.audio.cues(), QList<Cue>{Cue::Stop});
        QCOMPARE(connected.count(), 2);
        QVERIFY(!s.audio.captureOpen());
        // Playback stays until it is stopped; capture went with the link, so
        // packets that still arrive are dropped.
        QVERIFY(s.audio.playbackOpen());
    }

    void modeSwitchEndsTalking()
    {
        Session s;
        QVERIFY(s.connect(true));
        s.client.setPushToTalkActive(true);
        QVERIFY(s.client.voiceActivityDetected());
        s.audio.clearCues();
        // Changing the mode with the key down counts as a release: the key state and the voice
        // activity fall and one stop cue plays.
        QVERIFY(s.client.set_pushToTalkMode(false));
        QVERIFY(!s.client.pushToTalkActive());
        QVERIFY(!s.client.voiceActivityDetected());
        QCOMPARE(s.audio.cues(), QList<Cue>{Cue::Stop});
        // Back in push-to-talk mode nothing is sent until the key goes down.
        QVERIFY(s.client.set_pushToTalkMode(true));
        s.capture(10);
        QVERIFY(s.sync());
        QCOMPARE(s.service.receivedPackets().size(), 0);
    }

    void deviceFailures()
    {
        Session s;
        s.audio.failCapture = true;
        s.audio.failPlayback = true;
        QSignalSpy errors(&s.client, &VoiceClient::errorOccurred);
        QVERIFY(!s.connect(true));
        QCOMPARE(errors.count(), 2);
        QCOMPARE(errors.at(0).first().toString(), QStringLiteral("Failed to start audio capture"));
        QCOMPARE(errors.at(1).first().toString(), QStringLiteral("Failed to start audio playback"));
        s.client.startAudioCapture();
        s.client.startAudioPlayback();
        // The counters include failed attempts. A failed capture is not tried again by a second
        // start, while playback is, which gives 1 against 2.
        QCOMPARE(s.audio.captureOpens, 1);
        QCOMPARE(s.audio.playbackOpens, 2);
        // Without a capture device the codecs still exist: received audio plays.
        s.audio.failPlayback = false;
        s.client.startAudioPlayback();
        QSignalSpy frames(&s.client, &VoiceClient::audioFrameReceived);
        s.service.sendToAll(encodeTone(Frame));
        QVERIFY(frames.wait(EventuallyMs));
        QCOMPARE(s.audio.played().size(), Frame * 2);
    }

    void cueResources_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("seconds");
        QTest::newRow("connected") << "speak-connected.wav" << 0.65;
        QTest::newRow("start") << "speak-start.wav" << 0.14;
        QTest::newRow("stop") << "speak-stop.wav" << 0.39;
    }

    void cueResources()
    {
        QFETCH(QString, name);
        QFETCH(double, seconds);
        // The path names a Qt resource, so the sound has to be built into the test program.
        QFile file(QStringLiteral(":/assets/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE");
        // In a plain 44-byte WAV header the sample rate is at offset 24 and the bytes per second
        // at 28, both little-endian.
        const auto rate = qFromLittleEndian<quint32>(wav.constData() + 24);
        const auto bytesPerSecond = qFromLittleEndian<quint32>(wav.constData() + 28);
        QVERIFY(rate > 0);
        // Playing time is the data after the header divided by the byte rate: 20800 bytes at 32000
        // per second would be 0.65 s.
        QVERIFY(std::abs(double(wav.size() - 44) / bytesPerSecond - seconds) < 0.01);
    }

    void keyToString()
    {
        // Through the fake: the real devices' sound cues load on a thread of
        // Qt Multimedia, and a client destroyed while they load leaks them.
        FakeVoiceAudio audio;
        QCOMPARE(VoiceClient(&audio).keyToString(Qt::Key_F1), QStringLiteral("F1"));
    }
};

VIRELOOP_TEST_MAIN(TstVoiceClient)
#include "tst_voiceclient.moc"
