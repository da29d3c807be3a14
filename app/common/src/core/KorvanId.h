#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <QMetaType>
#include <QObject>

#include <compare>
#include <cstdint>

// \brief 32-bit identifier of a channel or an event.
//
// Bits 0-15 base id, 16-23 index, 24 version, 25-27 device, 28 user,
// 29 event, 30 string-valued, 31 reserved. Compared, ordered and hashed on
// the raw value; QML sees the gadget's constant `raw` property.
class KorvanId
{
    Q_GADGET
    Q_PROPERTY(uint raw READ raw CONSTANT)

public:
    using Raw = std::uint32_t;

    constexpr KorvanId() = default;
    constexpr explicit KorvanId(Raw raw) : m_raw(raw) {}

    [[nodiscard]] constexpr Raw raw() const { return m_raw; }

    [[nodiscard]] constexpr std::uint16_t baseId() const { return std::uint16_t(m_raw & 0xFFFFu); }
    [[nodiscard]] constexpr unsigned index() const { return (m_raw >> 16) & 0xFFu; }
    [[nodiscard]] constexpr unsigned version() const { return (m_raw >> 24) & 0x1u; }
    [[nodiscard]] constexpr unsigned device() const { return (m_raw >> 25) & 0x7u; }
    [[nodiscard]] constexpr bool user() const { return (m_raw >> 28) & 0x1u; }
    [[nodiscard]] constexpr bool event() const { return (m_raw >> 29) & 0x1u; }
    [[nodiscard]] constexpr bool string() const { return (m_raw >> 30) & 0x1u; }

    friend constexpr bool operator==(KorvanId, KorvanId) = default;
    friend constexpr std::strong_ordering operator<=>(KorvanId, KorvanId) = default;

private:
    Raw m_raw = 0;
};

// The same hash as that of the raw number.
[[nodiscard]] inline size_t qHash(KorvanId id, size_t seed = 0) noexcept
{
    return qHash(id.raw(), seed);
}

// "(baseID=100, index=0, user=false, version=1)"; the stream's spacing mode is
// restored afterwards.
QDebug operator<<(QDebug debug, KorvanId id);

Q_DECLARE_METATYPE(KorvanId)
