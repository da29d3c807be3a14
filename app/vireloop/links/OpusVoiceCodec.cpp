/*
 * Wraps one Opus encoder and one Opus decoder behind calls that fill byte arrays. The matching
 * create call must have succeeded before encodeFrame or decodePacket, which check that their
 * handle exists, while inDtx and resetEncoder accept a missing encoder. Output arrays are first
 * sized for the largest result and then cut to what the library returned, so a failure leaves them
 * empty.
 */
#include "OpusVoiceCodec.h"

#include "core/InternalCheck.h"

#include <opus/opus.h>

void OpusVoiceCodec::EncoderDeleter::operator()(OpusEncoder* encoder) const
{
    opus_encoder_destroy(encoder);
}

void OpusVoiceCodec::DecoderDeleter::operator()(OpusDecoder* decoder) const
{
    opus_decoder_destroy(decoder);
}

OpusVoiceCodec::OpusVoiceCodec() = default;

OpusVoiceCodec::~OpusVoiceCodec()
{
    destroy();
}

QString OpusVoiceCodec::createEncoder(bool dtx)
{
    int error = OPUS_OK;
    OpusEncoder* encoder = opus_encoder_create(SampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK || !encoder) {
        if (encoder)
            opus_encoder_destroy(encoder);
        return errorText(error);
    }
    // Replaces an earlier encoder, if any, which the deleter then destroys.
    m_encoder.reset(encoder);
    opus_encoder_ctl(encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    opus_encoder_ctl(encoder, OPUS_SET_LSB_DEPTH(16));
    if (dtx)
        opus_encoder_ctl(encoder, OPUS_SET_DTX(1));
    // At 40000 bit/s a 20 ms frame takes about 800 bits, or 100 bytes, far below MaxPacketBytes.
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(Bitrate));
    return {};
}

QString OpusVoiceCodec::createDecoder()
{
    int error = OPUS_OK;
    OpusDecoder* decoder = opus_decoder_create(SampleRate, 1, &error);
    if (error != OPUS_OK || !decoder) {
        if (decoder)
            opus_decoder_destroy(decoder);
        return errorText(error);
    }
    m_decoder.reset(decoder);
    return {};
}

void OpusVoiceCodec::destroy()
{
    m_encoder.reset();
    m_decoder.reset();
}

bool OpusVoiceCodec::inDtx() const
{
    if (!m_encoder)
        return false;
    opus_int32 inDtx = 0;
    opus_encoder_ctl(m_encoder.get(), OPUS_GET_IN_DTX(&inDtx));
    return inDtx != 0;
}

// Clears what the encoder remembers of earlier audio; the settings made in createEncoder stay in
// force.
void OpusVoiceCodec::resetEncoder()
{
    if (m_encoder)
        opus_encoder_ctl(m_encoder.get(), OPUS_RESET_STATE);
}

int OpusVoiceCodec::encodeFrame(const qint16* samples, QByteArray& packet)
{
    KV_CHECK(m_encoder);
    packet.resize(MaxPacketBytes);
    const opus_int32 length = opus_encode(m_encoder.get(), samples, FrameSamples,
                                          reinterpret_cast<unsigned char*>(packet.data()), MaxPacketBytes);
    packet.resize(length < 0 ? 0 : length);
    return length;
}

int OpusVoiceCodec::decodePacket(const QByteArray& packet, QByteArray& pcm)
{
    KV_CHECK(m_decoder);
    // Two bytes per sample make 4000 bytes. The longest Opus packet lasts 120 ms, which is 1920
    // samples at 16 kHz and fits in 2000.
    constexpr int capacity = MaxDecodedSamples * 2;
    if (pcm.capacity() < capacity)
        pcm.reserve(capacity);
    pcm.resize(capacity);
    // The decoder writes at most MaxDecodedSamples samples, the size of pcm.
    const int samples =
        opus_decode(m_decoder.get(), reinterpret_cast<const unsigned char*>(packet.constData()),
                    opus_int32(packet.size()), reinterpret_cast<opus_int16*>(pcm.data()), MaxDecodedSamples, 0);
    pcm.resize(samples < 0 ? 0 : samples * 2);
    return samples;
}

QString OpusVoiceCodec::errorText(int code)
{
    return QString::fromUtf8(opus_strerror(code));
}
