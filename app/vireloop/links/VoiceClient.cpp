/*
 * Carries voice both ways over one WebSocket. Captured bytes go into a ring and, while talking,
 * through a frame buffer and the Opus encoder to the socket; received packets are decoded, written
 * to the playback device and emitted. Connecting is a timed attempt that ends on connection,
 * failure, cancellation or deadline. Capture needs an established connection, and starting it
 * creates both codecs, so messages that arrive before that are dropped. The ring, the frame buffer
 * and two byte counters together decide which audio is still unsent when push-to-talk begins.
 */
#include "VoiceClient.h"

#include <QAudioFormat>
#include <QIODevice>
#include <QKeySequence>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <cstring>

#include "QtVoiceAudio.h"
#include "WebSocketConventions.h"
#include "core/InternalCheck.h"

VoiceClient::VoiceClient(QObject* parent) : VoiceClient(nullptr, parent)
{
    // The delegated constructor only stores the audio pointer, so passing null until here is
    // harmless. Nothing in it may start using m_audio.
    m_audio = new QtVoiceAudio(this);
}

// The ring gets its full size here and must keep it: writeToRing copies to raw offsets below
// PreRollBytes without checking the array's length.
VoiceClient::VoiceClient(VoiceAudio* audio, QObject* parent)
    : QObject(parent)
    , m_socket(websocket::createSocket(this))
    , m_attempt(new ConnectionAttempt(connectDeadlineMs, this))
    , m_audio(audio)
    , m_preRoll(PreRollBytes, '\0')
{
    // Each socket connection names this object as receiver or context, which lets the destructor
    // cut them all with one disconnect.
    connect(m_socket, &QWebSocket::connected, this, &VoiceClient::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &VoiceClient::onDisconnected);
    connect(m_socket, websocket::errorSignal(), this, &VoiceClient::onWebSocketError);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &VoiceClient::onBinaryMessageReceived);
    websocket::limitIncoming(*m_socket, maxMessageBytes, this,
                             [this] { emit errorOccurred(websocket::oversizedMessageText()); });
    connect(m_attempt, &ConnectionAttempt::inProgressChanged, this, &VoiceClient::connectingChanged);
    connect(m_attempt, &ConnectionAttempt::timedOut, this, &VoiceClient::onAttemptTimedOut);
}

VoiceClient::~VoiceClient()
{
    // The socket is a child and dies in the QObject destructor, after this class's members are
    // gone. Cutting its signals first keeps a late disconnected or error from reaching them.
    m_socket->disconnect(this);
    stopAudioCapture();
    stopAudioPlayback();
    m_codec.destroy();
}

// Capture and playback share this format. Int16 has to match the qint16 samples in sendFrame; at
// 16 kHz mono it gives 32000 bytes per second, so the 4800-byte ring holds 150 ms.
QAudioFormat VoiceClient::audioFormat()
{
    QAudioFormat format;
    format.setSampleRate(OpusVoiceCodec::SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

bool VoiceClient::set_pushToTalkMode(bool pushToTalkMode)
{
    if (m_pushToTalkMode == pushToTalkMode)
        return false;
    // Talking must end before the mode changes, because setPushToTalkActive ignores calls outside
    // push-to-talk mode and the key would stay marked as held.
    if (!pushToTalkMode && m_pushToTalkActive)
        setPushToTalkActive(false);
    m_pushToTalkMode = pushToTalkMode;
    emit pushToTalkModeChanged(m_pushToTalkMode);
    return true;
}

void VoiceClient::connectToServer()
{
    if (voiceHost().isEmpty() || voiceUsername().isEmpty() || voicePassword().isEmpty()) {
        emit errorOccurred(QStringLiteral("Missing host, username, or password"));
        return;
    }
    if (const QString error = websocket::credentialsError(voiceUsername(), voicePassword()); !error.isEmpty()) {
        emit errorOccurred(error);
        return;
    }
    // Keeping empty parts guarantees that first() exists. "example:8080" gives host "example" and
    // port 8080; without a colon the port follows the scheme, 443 or 80.
    const QStringList parts = voiceHost().split(QLatin1Char(':'), Qt::KeepEmptyParts);
    QUrl url;
    url.setScheme(voiceUseSSL() ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(parts.first(), QUrl::DecodedMode);
    if (parts.size() > 1)
        url.setPort(parts.last().toInt());
    else
        url.setPort(voiceUseSSL() ? 443 : 80);
    url.setPath(QStringLiteral("/voice"));
    QUrlQuery query;
    // Priorities outside 0 to 10 are pulled to the nearest end: 15 is sent as 10, -3 as 0.
    query.addQueryItem(QStringLiteral("priority"), QString::number(std::clamp(voicePriority(), 0, 10)));
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream"));
    request.setRawHeader(QByteArrayLiteral("X-Service-Type"), QByteArrayLiteral("voice"));
    websocket::setAuthorization(request, voiceUsername(), voicePassword());
    m_socket->open(request);
    // A URL that cannot be opened has failed already.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_attempt->begin();
}

bool VoiceClient::connecting() const
{
    return m_attempt->inProgress();
}

void VoiceClient::setConnectDeadlineMs(int deadlineMs)
{
    m_attempt->setDeadlineMs(deadlineMs);
}

// Audio stops first in either case. A socket still opening is aborted, an established one gets a
// normal close.
void VoiceClient::disconnectFromServer()
{
    stopAudioCapture();
    stopAudioPlayback();
    if (m_attempt->inProgress()) {
        // Ending the attempt first stops the deadline from reporting a timeout for a connection
        // the user cancelled.
        m_attempt->end();
        websocket::abortOpening(*m_socket);
    } else {
        websocket::closeNormally(*m_socket);
    }
}

void VoiceClient::onAttemptTimedOut()
{
    websocket::abortOpening(*m_socket);
    qInfo() << "Voice WebSocket error: connection attempt timed out after" << m_attempt->deadlineMs() << "ms";
    // Borrowing the socket's timeout code gives the same wording as a timeout reported by Qt; that
    // case ignores the error string, so an empty one will do.
    emit errorOccurred(websocket::socketErrorText(QAbstractSocket::SocketTimeoutError, voiceHost(), {}));
}

void VoiceClient::createCodecs()
{
    // One existing codec is enough to return, so a repeated start keeps the encoder and its state.
    // stopAudioCapture destroys both, which makes the next start build them anew.
    if (m_codec.hasEncoder() || m_codec.hasDecoder())
        return;
    // The flag is true for the open microphone, the mode in which encodeAndSend reads voice
    // activity from inDtx.
    QString error = m_codec.createEncoder(!m_pushToTalkMode);
    if (!error.isEmpty()) {
        emit errorOccurred(QStringLiteral("Failed to create Opus encoder: %1").arg(error));
        return;
    }
    error = m_codec.createDecoder();
    if (!error.isEmpty())
        emit errorOccurred(QStringLiteral("Failed to create Opus decoder: %1").arg(error));
}

void VoiceClient::startAudioCapture()
{
    if (m_captureOpen || !connected())
        return;
    createCodecs();
    // Set before the result is known, so that stopAudioCapture still calls closeCapture after a
    // failed open. Until then another start does nothing.
    m_captureOpen = true;
    m_captureDevice = m_audio->openCapture(audioFormat());
    if (!m_captureDevice) {
        emit errorOccurred(QStringLiteral("Failed to start audio capture"));
        return;
    }
    connect(m_captureDevice, &QIODevice::readyRead, this, &VoiceClient::onCaptureReadyRead);
    set_statusMessage(QStringLiteral("Audio capture started"));
    emit connectionStatusChanged();
}

void VoiceClient::stopAudioCapture()
{
    if (m_captureOpen) {
        // Disconnected before closeCapture, while the device pointer is still usable.
        if (m_captureDevice)
            m_captureDevice->disconnect(this);
        m_audio->closeCapture();
        m_captureOpen = false;
        m_captureDevice = nullptr;
    }
    // From here on the cleanup runs even if capture was not open, leaving no codec, activity flag
    // or buffered audio behind.
    m_codec.destroy();
    set_voiceActivityDetected(false);
    resetCaptureState();
}

void VoiceClient::resetCaptureState()
{
    m_captureBuffer.clear();
    m_preRoll.fill('\0', PreRollBytes);
    m_ringWritePos = 0;
    m_preRollSent = false;
    m_capturedBytes = 0;
    m_sentEnd = -PreRollBytes;
}

void VoiceClient::startAudioPlayback()
{
    if (m_playbackOpen)
        return;
    m_playbackOpen = true;
    m_playbackDevice = m_audio->openPlayback(audioFormat());
    if (!m_playbackDevice) {
        emit errorOccurred(QStringLiteral("Failed to start audio playback"));
        // Unlike capture, a failed playback is closed at once, so the next call can try again.
        m_audio->closePlayback();
        m_playbackOpen = false;
        return;
    }
    set_statusMessage(QStringLiteral("Audio playback started"));
    emit connectionStatusChanged();
}

void VoiceClient::stopAudioPlayback()
{
    if (!m_playbackOpen)
        return;
    m_audio->closePlayback();
    m_playbackOpen = false;
    m_playbackDevice = nullptr;
}

void VoiceClient::setPushToTalkActive(bool active)
{
    if (!m_pushToTalkMode)
        return;
    m_pushToTalkActive = active;
    if (active) {
        m_audio->playCue(VoiceAudio::Cue::Start);
    } else {
        m_audio->playCue(VoiceAudio::Cue::Stop);
        // Makes the next press flush the ring again. The encoder is reset as well, so the next
        // talk does not continue from the state of this one.
        m_preRollSent = false;
        m_codec.resetEncoder();
    }
    set_voiceActivityDetected(active);
}

QString VoiceClient::keyToString(int keyCode)
{
    return QKeySequence(keyCode).toString(QKeySequence::NativeText);
}

void VoiceClient::onConnected()
{
    m_attempt->end();
    // Set before the signals below, so a listener that starts capture in response passes the
    // connected() check.
    set_connected(true);
    set_statusMessage(QStringLiteral("Connected to voice server"));
    emit connectionStatusChanged();
    m_audio->playCue(VoiceAudio::Cue::Connected);
}

void VoiceClient::onDisconnected()
{
    m_attempt->end();
    set_connected(false);
    set_statusMessage(QStringLiteral("Disconnected from voice server"));
    emit connectionStatusChanged();
    // Only capture stops here. Playback stays open for a later connection until stopAudioPlayback
    // is called.
    stopAudioCapture();
    m_audio->playCue(VoiceAudio::Cue::Stop);
}

void VoiceClient::onWebSocketError(QAbstractSocket::SocketError error)
{
    qInfo() << "Voice WebSocket error:" << error << m_socket->errorString();
    // An error raised while the socket is in another state leaves the attempt running; a later
    // disconnect or the deadline ends it.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_attempt->end();
    emit errorOccurred(websocket::socketErrorText(error, voiceHost(), m_socket->errorString()));
}

void VoiceClient::onCaptureReadyRead()
{
    if (!m_captureDevice)
        return;
    const QByteArray chunk = m_captureDevice->readAll();
    if (chunk.isEmpty())
        return;
    // The ring and the byte count must be updated before encoding, since flushPreRoll expects the
    // ring to end with this chunk. They also advance while the key is up, which is what provides
    // the pre-roll.
    writeToRing(chunk);
    m_capturedBytes += chunk.size();
    if (!m_pushToTalkMode || m_pushToTalkActive)
        encodeAndSend(chunk);
}

void VoiceClient::writeToRing(const QByteArray& chunk)
{
    // Only the newest ring's worth of a long chunk survives.
    const qsizetype count = std::min<qsizetype>(chunk.size(), PreRollBytes);
    // With the write position at 0, a 6000-byte chunk skips its first 1200 bytes, puts 3600 at
    // offset 1200 and the last 1200 at offset 0. The position becomes 1200, where the oldest byte
    // lies.
    const char* source = chunk.constData() + (chunk.size() - count);
    qsizetype position = (m_ringWritePos + (chunk.size() - count)) % PreRollBytes;
    const qsizetype first = std::min<qsizetype>(count, PreRollBytes - position);
    std::memcpy(m_preRoll.data() + position, source, size_t(first));
    std::memcpy(m_preRoll.data(), source + first, size_t(count - first));
    m_ringWritePos = qint32((m_ringWritePos + chunk.size()) % PreRollBytes);
}

QByteArray VoiceClient::newestRingBytes(qsizetype count) const
{
    KV_CHECK(count >= 0 && count <= PreRollBytes);
    // Adding the ring size keeps the remainder from going negative. For 1000 bytes with the write
    // position at 320, start is 4120: 680 bytes come from the end and 320 from the front.
    const qsizetype start = (m_ringWritePos - count + PreRollBytes) % PreRollBytes;
    const qsizetype first = std::min<qsizetype>(count, PreRollBytes - start);
    QByteArray bytes = m_preRoll.mid(start, first);
    bytes.append(m_preRoll.constData(), count - first);
    return bytes;
}

void VoiceClient::encodeAndSend(const QByteArray& chunk)
{
    if (!m_codec.hasEncoder() || !m_socket || !connected())
        return;
    bool flush = false;
    if (!m_pushToTalkMode) {
        // Read before this chunk is encoded, so it reflects the frames encoded earlier.
        set_voiceActivityDetected(!m_codec.inDtx());
    } else {
        flush = !m_preRollSent;
        m_preRollSent = true;
    }
    m_captureBuffer.append(chunk);
    if (flush)
        flushPreRoll();

    qsizetype handled = 0;
    // A 320-byte remainder plus a 1280-byte chunk yields two 640-byte frames and leaves 320. A
    // frame that fails to encode stays in the buffer for the next chunk.
    while (m_captureBuffer.size() - handled >= OpusVoiceCodec::FrameBytes) {
        if (!sendFrame(m_captureBuffer.constData() + handled))
            break;
        handled += OpusVoiceCodec::FrameBytes;
    }
    m_captureBuffer.remove(0, handled);
    // Bytes still waiting in the buffer count as unsent, so a remainder left at key release can
    // come back through the ring at the next press.
    m_sentEnd = m_capturedBytes - m_captureBuffer.size();
}

void VoiceClient::flushPreRoll()
{
    // The ring ends with the chunk in hand. Send its unsent part, oldest
    // first, in whole frames; the newest partial frame starts the live audio,
    // so no sample goes out twice.
    const qsizetype unsent = qsizetype(std::min<qint64>(PreRollBytes, m_capturedBytes - m_sentEnd));
    const QByteArray history = newestRingBytes(unsent);
    // A full ring of 4800 bytes gives seven frames, 4480 bytes, and leaves 320 for the live audio.
    const qsizetype whole = history.size() - history.size() % OpusVoiceCodec::FrameBytes;
    for (qsizetype offset = 0; offset < whole; offset += OpusVoiceCodec::FrameBytes) {
        if (!sendFrame(history.constData() + offset))
            break;
    }
    // Replaces the buffer, the chunk just appended included, because the history already contains
    // that chunk.
    m_captureBuffer = history.mid(whole);
}

// Returns false only when encoding fails; the result of the socket write is not examined.
bool VoiceClient::sendFrame(const char* frame)
{
    // Frames are copied out so the encoder reads aligned samples.
    qint16 samples[OpusVoiceCodec::FrameSamples];
    std::memcpy(samples, frame, sizeof samples);
    QByteArray packet;
    const int length = m_codec.encodeFrame(samples, packet);
    if (length < 0) {
        qWarning() << "Opus encode error:" << OpusVoiceCodec::errorText(length);
        return false;
    }
    m_socket->sendBinaryMessage(packet);
    return true;
}

void VoiceClient::onBinaryMessageReceived(QByteArray message)
{
    if (!m_codec.hasDecoder() || message.isEmpty())
        return;
    const int samples = m_codec.decodePacket(message, m_decodeBuffer);
    if (samples < 0) {
        qWarning() << "Opus decode error:" << OpusVoiceCodec::errorText(samples);
        return;
    }
    // Decoded audio is emitted below even when playback is closed.
    if (m_playbackOpen && m_playbackDevice)
        m_playbackDevice->write(m_decodeBuffer);
    emit audioFrameReceived(m_decodeBuffer);
}
