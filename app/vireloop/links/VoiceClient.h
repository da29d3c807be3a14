#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

#include "ConnectionAttempt.h"
#include "OpusVoiceCodec.h"
#include "VoiceAudio.h"
#include "core/PropertyMacros.h"

class QAudioFormat;
class QIODevice;
class QWebSocket;

// \brief Push-to-talk or open-microphone voice over the voice service's
// WebSocket: 16 kHz mono captured audio goes out as one Opus packet of 20 ms
// per binary message, every received message is decoded and played.
//
// A ring of the last 150 ms of captured audio is sent ahead of the live audio
// when push-to-talk starts; audio already sent is never sent again.
class VoiceClient : public QObject
{
    Q_OBJECT
    KV_PROPERTY(QString, voiceHost, {})
    KV_PROPERTY(QString, voiceUsername, {})
    KV_PROPERTY(QString, voicePassword, {})
    KV_READONLY_PROPERTY(bool, connected, false)
    KV_READONLY_PROPERTY(QString, statusMessage, {})
    KV_READONLY_PROPERTY(bool, voiceActivityDetected, false)
    // Written by hand, in its place among the others: switching the mode ends
    // talking that is under way.
    Q_PROPERTY(bool pushToTalkMode READ pushToTalkMode WRITE set_pushToTalkMode NOTIFY pushToTalkModeChanged)
public:
    [[nodiscard]] bool pushToTalkMode() const { return m_pushToTalkMode; }
    Q_SIGNAL void pushToTalkModeChanged(bool pushToTalkMode);
    Q_SLOT bool set_pushToTalkMode(bool pushToTalkMode);

private:
    bool m_pushToTalkMode = false;
    KV_PROPERTY(bool, voiceUseSSL, false)
    KV_PROPERTY(int, voicePriority, 0)
    // From connectToServer until the socket is connected, fails, is cancelled
    // or runs out of time.
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)

public:
    static constexpr int PreRollBytes = 4800;
    // One Opus packet per message: 120 ms at the codec's highest rate (48
    // frames of at most 1275 bytes) fits. A larger one closes the connection.
    static constexpr quint64 maxMessageBytes = 64u * 1024u;
    // An attempt not connected by then is given up as "Connection timed out".
    static constexpr int connectDeadlineMs = 10000;

    // Audio on the default devices through Qt Multimedia.
    explicit VoiceClient(QObject* parent = nullptr);
    // Audio through the given devices, which outlive the client.
    explicit VoiceClient(VoiceAudio* audio, QObject* parent = nullptr);
    ~VoiceClient() override;

    // Whether the push-to-talk key is held.
    [[nodiscard]] bool pushToTalkActive() const { return m_pushToTalkActive; }
    [[nodiscard]] bool connecting() const;
    // Applies from the next attempt on.
    void setConnectDeadlineMs(int deadlineMs);

    [[nodiscard]] static QAudioFormat audioFormat();

    Q_INVOKABLE void connectToServer();
    Q_INVOKABLE void disconnectFromServer();
    Q_INVOKABLE void startAudioCapture();
    Q_INVOKABLE void stopAudioCapture();
    Q_INVOKABLE void startAudioPlayback();
    Q_INVOKABLE void stopAudioPlayback();
    Q_INVOKABLE void setPushToTalkActive(bool active);
    Q_INVOKABLE QString keyToString(int keyCode);

signals:
    void audioFrameReceived(QByteArray pcmData);
    void errorOccurred(QString error);
    void connectionStatusChanged();
    void pushToTalkChanged(bool enabled);
    void connectingChanged(bool connecting);

private slots:
    void onConnected();
    void onDisconnected();
    void onBinaryMessageReceived(QByteArray message);
    void onWebSocketError(QAbstractSocket::SocketError error);

private:
    void createCodecs();
    void onCaptureReadyRead();
    void writeToRing(const QByteArray& chunk);
    [[nodiscard]] QByteArray newestRingBytes(qsizetype count) const;
    void encodeAndSend(const QByteArray& chunk);
    void flushPreRoll();
    bool sendFrame(const char* frame);
    void resetCaptureState();
    void onAttemptTimedOut();

    QWebSocket* m_socket = nullptr;
    ConnectionAttempt* m_attempt = nullptr;
    OpusVoiceCodec m_codec;
    VoiceAudio* m_audio = nullptr;
    bool m_captureOpen = false;
    QIODevice* m_captureDevice = nullptr;
    bool m_playbackOpen = false;
    QIODevice* m_playbackDevice = nullptr;
    QByteArray m_decodeBuffer;
    QByteArray m_captureBuffer;
    QByteArray m_preRoll;
    bool m_pushToTalkActive = false;
    bool m_preRollSent = false;
    qint32 m_ringWritePos = 0;
    // Bytes captured since capture started, and the position in that stream up
    // to which audio has been encoded. The untouched ring counts as unsent
    // silence, so the sent position starts one ring before the stream.
    qint64 m_capturedBytes = 0;
    qint64 m_sentEnd = -PreRollBytes;
};
