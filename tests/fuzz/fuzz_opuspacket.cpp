// libFuzzer target: any bytes as one voice packet from the service, through
// the decoder the voice client uses. A packet decodes to at most the samples
// the buffer holds, or gives a negative error with a text.
#include "FuzzSupport.h"

#include "links/OpusVoiceCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static OpusVoiceCodec codec;
    static const bool ready = codec.createDecoder().isEmpty();
    fuzz::require(ready);
    static QByteArray pcm;
    const int samples = codec.decodePacket(fuzz::bytes(data, size), pcm);
    if (samples < 0)
        fuzz::require(!OpusVoiceCodec::errorText(samples).isEmpty());
    else
        fuzz::require(samples <= OpusVoiceCodec::MaxDecodedSamples && pcm.size() == qsizetype(samples) * 2);
    return 0;
}
