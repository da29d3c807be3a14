#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <QMetaType>
#include <QObject>

#include <compare>
#include <cstdint>

// \brief 32-bit identifier of an enumeration (a value-to-text table).
//
// Bits 0-19 enumeration id, bit 20 user-defined, bits 21-31 reserved;
// raw 0 means no enumeration.
class KorvanEnum
{
    Q_GADGET
    Q_PROPERTY(uint raw READ raw CONSTANT)

public:
    using Raw = std::uint32_t;

    constexpr KorvanEnum() = default;
    constexpr explicit KorvanEnum(Raw raw) : m_raw(raw) {}

    [[nodiscard]] constexpr Raw raw() const { return m_raw; }

    [[nodiscard]] constexpr std::uint32_t enumId() const { return m_raw & 0xFFFFFu; }
    [[nodiscard]] constexpr bool user() const { return (m_raw >> 20) & 0x1u; }

    friend constexpr bool operator==(KorvanEnum, KorvanEnum) = default;
    friend constexpr std::strong_ordering operator<=>(KorvanEnum, KorvanEnum) = default;

private:
    Raw m_raw = 0;
};

[[nodiscard]] inline size_t qHash(KorvanEnum id, size_t seed = 0) noexcept
{
    return qHash(id.raw(), seed);
}

// "KorvanEnum(id=12, user=true)"; the stream's spacing mode is restored afterwards.
QDebug operator<<(QDebug debug, KorvanEnum id);

Q_DECLARE_METATYPE(KorvanEnum)
