#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

// The multicast DNS packets of the resolver as plain functions over bytes.
// Big-endian fields; names as length-prefixed labels ending in a zero byte.
// The readers take datagrams from the network and never read past their end.
namespace mdns {

inline constexpr quint16 Port = 5353;
inline constexpr quint16 TypeA = 1;
inline constexpr quint16 TypeAAAA = 28;
inline constexpr quint16 TypeNSEC = 47;
inline constexpr quint16 ClassIN = 1;
inline constexpr quint16 CacheFlush = 0x8000;
// Longest label a packet can carry: larger length bytes mean compression,
// so a longer label is malformed by the DNS rules.
inline constexpr int MaxLabelBytes = 63;

// The mDNS group FF02::FB.
[[nodiscard]] const QHostAddress& groupAddress();

// A name with no dot and not ending in ".local" gets ".local"; a name ending
// in "." gives the empty name; any other name stays. Case-sensitive.
[[nodiscard]] QString normalizeName(const QString& name);

// The first and the last label of a dotted name.
struct Labels
{
    QString first;
    QString last;
};
[[nodiscard]] Labels labelsOf(const QString& name);

// A query for the AAAA records of first.last, class IN, ID 0.
[[nodiscard]] QByteArray queryPacket(const Labels& labels);

// The answer for first.last: one A record (ipv4, 0.0.0.0 when null), an AAAA
// record per ipv6 address and an NSEC record, each with the given TTL and
// the cache-flush bit.
[[nodiscard]] QByteArray answerPacket(quint16 queryId, const Labels& labels, quint32 ttl, const QHostAddress& ipv4,
                                      const QList<QHostAddress>& ipv6);

enum class Kind { Dropped, Query, Answer };
// Datagrams of 13 bytes or fewer and flags other than 0 (query) or 0x8000
// and above (answer) are dropped.
[[nodiscard]] Kind kindOf(const QByteArray& datagram);

struct Question
{
    quint16 id = 0;
    QString name; // the labels joined by "."
};
// The ID and the name at offset 12 of a query, whatever its question
// count says; nothing when the name does not fit the datagram.
[[nodiscard]] std::optional<Question> questionFromQuery(const QByteArray& datagram);

// The name at offset 12: the first question's, or the first record's when
// the datagram asks nothing. Empty when it does not fit.
[[nodiscard]] QString hostNameFromResponse(const QByteArray& datagram);

// The address of one record: AAAA with 16 bytes or A with 4 bytes (but
// 0.0.0.0), of class IN with or without the cache-flush bit. Null otherwise.
[[nodiscard]] QHostAddress addressOfRecord(quint16 type, quint16 recordClass, const QByteArray& data);

// The address the answer names: that of its last A or AAAA record. Null
// when it has none or a record does not fit.
[[nodiscard]] QHostAddress addressFromResponse(const QByteArray& datagram);

} // namespace mdns
