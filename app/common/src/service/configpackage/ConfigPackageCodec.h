#pragma once

// The configuration package container over caller-owned buffers:
//
//   offset 0       4 bytes   magic 0x4B 0x56 0x01 0x00
//   offset 4       4 bytes   plain length (little-endian)
//   offset 8      16 bytes   initial counter block
//   offset 24      n bytes   LZ4 block, encrypted with AES-128-CTR
//   offset 24 + n 32 bytes   HMAC-SHA-256 of everything before it
//
// No Qt here; the keys come from the caller (ConfigPackageKeys).

#include <array>
#include <cstdint>

namespace configcodec {

inline constexpr std::uint32_t kMagic = 0x1564B;
inline constexpr int kFrontSize = 24;
inline constexpr int kTagSize = 32;
inline constexpr int kOverhead = kFrontSize + kTagSize;
inline constexpr int kMinPackageSize = kOverhead + 1;
inline constexpr int kIvSize = 16;
// Packages carry configuration parts; a plain length above this is refused
// before anything is allocated.
inline constexpr std::uint32_t kMaxPlainLength = 256u * 1024u * 1024u;

// Result codes besides the LZ4 ones.
inline constexpr int kErrorCapacity = -1; // output too small, or no package
inline constexpr int kErrorMagic = -1;
inline constexpr int kErrorRandom = -2; // no IV could be drawn
inline constexpr int kErrorCompress = -3;
inline constexpr int kErrorCipher = -4;
inline constexpr int kErrorLength = -5; // plain length field out of range

struct Keys
{
    std::array<std::uint8_t, 16> cipher{}; // first 16 characters of the cipher key text
    std::array<std::uint8_t, 32> tag{};
};

// LZ4_compressBound(length) + 56; 56 when LZ4 cannot take the length.
[[nodiscard]] std::int32_t packagedBufferBound(std::uint32_t payloadLength);

// Writes a package of the payload; returns its length or a negative code.
// `iv` is drawn from RAND_bytes when null.
[[nodiscard]] std::int32_t packageBuffer(const Keys& keys, const std::uint8_t* payload, std::uint32_t payloadLength,
                                         std::uint8_t* out, std::uint32_t capacity, const std::uint8_t* iv = nullptr);

// True when the last 32 bytes are the tag of all bytes before them (compared in
// constant time); false for fewer than 57 bytes.
[[nodiscard]] bool verifyPackage(const Keys& keys, const std::uint8_t* package, std::uint32_t length);

// The plain length field; kErrorMagic for no package, kErrorLength when the
// field exceeds kMaxPlainLength or what the LZ4 block could possibly expand to.
[[nodiscard]] std::int32_t unpackedBufferSize(const std::uint8_t* package, std::uint32_t length);

// Decrypts the block in place and decompresses it into `out`; returns the
// number of payload bytes, kErrorMagic, or the negative LZ4 code.
[[nodiscard]] std::int32_t unpackBuffer(const Keys& keys, std::uint8_t* package, std::uint32_t length,
                                        std::uint8_t* out, std::uint32_t capacity);

// AES-128 in counter mode over the whole 128-bit counter block (in place).
[[nodiscard]] bool ctrCrypt(const std::uint8_t* key16, const std::uint8_t* iv16, std::uint8_t* data,
                            std::uint32_t length);

// HMAC-SHA-256 of data under key.
void hmacSha256(const std::uint8_t* key, std::uint32_t keyLength, const std::uint8_t* data, std::uint32_t length,
                std::uint8_t* tag32);

} // namespace configcodec
