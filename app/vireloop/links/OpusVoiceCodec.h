#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

struct OpusEncoder;
struct OpusDecoder;

// \brief The Opus encoder and decoder of the voice link: 16 kHz mono, 20 ms
// frames of 16-bit samples, VoIP application, voice signal, 40 kbit/s.
//
// The two handles live independently: an encoder can exist without a decoder
// when the decoder failed to come up.
class OpusVoiceCodec
{
public:
    static constexpr int SampleRate = 16000;
    static constexpr int FrameSamples = 320;
    static constexpr int FrameBytes = FrameSamples * 2;
    static constexpr int MaxPacketBytes = 4000;
    static constexpr int MaxDecodedSamples = 2000;
    static constexpr int Bitrate = 40000;

    OpusVoiceCodec();
    ~OpusVoiceCodec();
    OpusVoiceCodec(const OpusVoiceCodec&) = delete;
    OpusVoiceCodec& operator=(const OpusVoiceCodec&) = delete;

    // Each returns the library's text for the error, or an empty string.
    // Discontinuous transmission is switched on only when dtx is true.
    [[nodiscard]] QString createEncoder(bool dtx);
    [[nodiscard]] QString createDecoder();
    // The encoder first, then the decoder.
    void destroy();

    [[nodiscard]] bool hasEncoder() const { return bool(m_encoder); }
    [[nodiscard]] bool hasDecoder() const { return bool(m_decoder); }

    // Whether the encoder is in discontinuous transmission (false without one).
    [[nodiscard]] bool inDtx() const;
    void resetEncoder();

    // Encodes one frame of FrameSamples samples into packet (cut to the
    // packet's length). Returns the packet length or a negative Opus error.
    int encodeFrame(const qint16* samples, QByteArray& packet);

    // Decodes one packet into pcm, whose capacity is reserved once and reused;
    // pcm is cut to the decoded samples. Returns the sample count or a negative
    // Opus error, in which case pcm holds nothing meaningful.
    int decodePacket(const QByteArray& packet, QByteArray& pcm);

    [[nodiscard]] static QString errorText(int code);

private:
    struct EncoderDeleter
    {
        void operator()(OpusEncoder* encoder) const;
    };
    struct DecoderDeleter
    {
        void operator()(OpusDecoder* decoder) const;
    };

    std::unique_ptr<OpusEncoder, EncoderDeleter> m_encoder;
    std::unique_ptr<OpusDecoder, DecoderDeleter> m_decoder;
};
