/*
 * Turns a payload into a package and back: compress with LZ4, encrypt the block in counter mode,
 * then tag everything written so far. packageBuffer lays down the front part first, because the
 * cipher takes its counter block from the output buffer and the tag covers both. For reading,
 * verifyPackage and unpackedBufferSize belong before unpackBuffer, which decrypts inside the
 * package and so leaves bytes the tag no longer matches. The functions keep no state between
 * calls, and all buffers belong to the caller.
 */
#include "ConfigPackageCodec.h"

#include <lz4.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace configcodec {

namespace {

// Byte by byte, so neither the host's byte order nor the alignment of p matters: kMagic 0x1564B
// comes out as 4B 56 01 00.
void writeLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t readLe32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

// The most an LZ4 block of n bytes can expand to: a match length byte of 255
// adds at most 255 output bytes, and every block ends in literals.
std::uint64_t maxExpansion(std::uint32_t blockLength)
{
    // Widened before multiplying: in 32 bits the product would wrap for blocks above about 16.8
    // million bytes. A 4-byte block gives 4 * 255 + 16 = 1036.
    return static_cast<std::uint64_t>(blockLength) * 255u + 16u;
}

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

std::int32_t packagedBufferBound(std::uint32_t payloadLength)
{
    if (payloadLength > static_cast<std::uint32_t>(LZ4_MAX_INPUT_SIZE))
        return kOverhead;
    // For 1000 bytes LZ4 allows 1000 + 1000 / 255 + 16 = 1019, so the bound is 1075.
    return LZ4_compressBound(static_cast<int>(payloadLength)) + kOverhead;
}

// Counter mode XORs the data with a key stream, so this one function both encrypts and decrypts;
// running it twice with the same key and counter block restores the input.
bool ctrCrypt(const std::uint8_t* key16, const std::uint8_t* iv16, std::uint8_t* data, std::uint32_t length)
{
    if (length == 0)
        return true;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ctr(), nullptr, key16, iv16) != 1)
        return false;
    int written = 0;
    if (EVP_EncryptUpdate(ctx.get(), data, &written, data, static_cast<int>(length)) != 1)
        return false;
    int tail = 0;
    // A stream mode has no padding, so the final step adds nothing and the output must be exactly
    // as long as the input.
    return EVP_EncryptFinal_ex(ctx.get(), data + written, &tail) == 1
        && static_cast<std::uint32_t>(written + tail) == length;
}

void hmacSha256(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* data, std::uint32_t length,
                std::uint8_t* tag32)
{
    unsigned int tagLength = 0;
    // Gives HMAC a readable address when there is no data, so data may be null for a length of 0.
    static const std::uint8_t empty = 0;
    HMAC(EVP_sha256(), key, static_cast<int>(keyLength), length ? data : &empty, length, tag32, &tagLength);
}

std::int32_t packageBuffer(const Keys& keys, const std::uint8_t* payload, std::uint32_t payloadLength,
                           std::uint8_t* out, std::uint32_t capacity, const std::uint8_t* iv)
{
    // Also keeps capacity - kOverhead below from wrapping. Even an empty payload compresses to a
    // block of one byte, hence the minimum of 57.
    if (capacity < static_cast<std::uint32_t>(kMinPackageSize))
        return kErrorCapacity;
    if (payloadLength > static_cast<std::uint32_t>(LZ4_MAX_INPUT_SIZE) || payloadLength > kMaxPlainLength)
        return kErrorCompress;

    // From here on out is being written, so a later failure leaves a partial package in it. The
    // payload must not overlap out.
    writeLe32(out, kMagic);
    writeLe32(out + 4, payloadLength);
    if (iv)
        std::memcpy(out + 8, iv, kIvSize);
    else if (RAND_bytes(out + 8, kIvSize) != 1)
        return kErrorRandom;

    static const char empty = 0;
    const std::uint32_t blockCapacity = capacity - kOverhead;
    const int n = LZ4_compress_default(payloadLength ? reinterpret_cast<const char*>(payload) : &empty,
                                       reinterpret_cast<char*>(out + kFrontSize), static_cast<int>(payloadLength),
                                       static_cast<int>(std::min<std::uint32_t>(blockCapacity, 0x7fffffffu)));
    // LZ4 returns 0 when the block does not fit, so an output that passes the minimum but is too
    // small for this payload ends here, not as kErrorCapacity.
    if (n <= 0)
        return kErrorCompress;

    const auto blockLength = static_cast<std::uint32_t>(n);
    if (!ctrCrypt(keys.cipher.data(), out + 8, out + kFrontSize, blockLength))
        return kErrorCipher;
    // Tagging comes last, over the front part and the encrypted block; a block of 100 bytes is
    // tagged over 124 and makes a package of 156.
    hmacSha256(keys.tag.data(), static_cast<std::uint32_t>(keys.tag.size()), out, kFrontSize + blockLength,
               out + kFrontSize + blockLength);
    return static_cast<std::int32_t>(blockLength + kOverhead);
}

bool verifyPackage(const Keys& keys, const std::uint8_t* package, std::uint32_t length)
{
    if (length < static_cast<std::uint32_t>(kMinPackageSize))
        return false;
    std::uint8_t tag[kTagSize];
    hmacSha256(keys.tag.data(), static_cast<std::uint32_t>(keys.tag.size()), package, length - kTagSize, tag);
    return CRYPTO_memcmp(tag, package + length - kTagSize, kTagSize) == 0;
}

std::int32_t unpackedBufferSize(const std::uint8_t* package, std::uint32_t length)
{
    if (length <= static_cast<std::uint32_t>(kOverhead) || readLe32(package) != kMagic)
        return kErrorMagic;
    const std::uint32_t plain = readLe32(package + 4);
    // Bounds the size a caller would allocate from this field: with a 4-byte block, 1036 passes
    // and 1037 is refused. Zero is a valid result, the length of an empty payload.
    if (plain > kMaxPlainLength || plain > maxExpansion(length - kOverhead))
        return kErrorLength;
    return static_cast<std::int32_t>(plain);
}

// Checks neither the tag nor the plain length field. The package is changed in place, so a second
// call on the same bytes would encrypt the block again instead of decrypting it.
std::int32_t unpackBuffer(const Keys& keys, std::uint8_t* package, std::uint32_t length, std::uint8_t* out,
                          std::uint32_t capacity)
{
    if (length <= static_cast<std::uint32_t>(kOverhead) || readLe32(package) != kMagic)
        return kErrorMagic;
    const std::uint32_t blockLength = length - kOverhead;
    if (!ctrCrypt(keys.cipher.data(), package + 8, package + kFrontSize, blockLength))
        return kErrorCipher;
    // Stands in as the destination for a capacity of 0, so out may be null when the payload is
    // empty.
    char sink = 0;
    return LZ4_decompress_safe(reinterpret_cast<const char*>(package + kFrontSize),
                               capacity ? reinterpret_cast<char*>(out) : &sink, static_cast<int>(blockLength),
                               static_cast<int>(std::min<std::uint32_t>(capacity, 0x7fffffffu)));
}

} // namespace configcodec
