/*
 * Builds and parses multicast DNS packets as plain byte strings. Outgoing packets grow in one
 * QByteArray through the append helpers, so the order of the calls is the packet layout. Incoming
 * datagrams go through Reader, a cursor that moves only when a read succeeds; a failed read makes
 * the parse functions return an empty result. kindOf comes first and tells whether a datagram
 * belongs to questionFromQuery or to hostNameFromResponse and addressFromResponse.
 */
#include "MdnsPacket.h"

#include <QStringList>
#include <QtEndian>

namespace mdns {

namespace {

constexpr qsizetype HeaderBytes = 12;
constexpr int MaxNameBytes = 255;
// Needed besides the backwards rule: with a label "abc" at offset 12 and a pointer at 16 back to
// 12, each jump goes backwards and yet the name never ends. The 17th jump fails.
constexpr int MaxPointerJumps = 16;

void appendU16(QByteArray& out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

void appendU32(QByteArray& out, quint32 value)
{
    appendU16(out, quint16(value >> 16));
    appendU16(out, quint16(value & 0xFFFF));
}

// The length byte counts UTF-8 bytes, not characters, so "ü" counts 2. The caller must keep labels
// within MaxLabelBytes, as nothing is checked here.
void appendLabel(QByteArray& out, const QString& label)
{
    const QByteArray bytes = label.toUtf8();
    out.append(char(bytes.size()));
    out.append(bytes);
}

// "host" and "local" become 4 host 5 local 0, 12 bytes in total.
void appendName(QByteArray& out, const Labels& labels)
{
    appendLabel(out, labels.first);
    appendLabel(out, labels.last);
    out.append('\0');
}

void appendHeader(QByteArray& out, quint16 id, quint16 flags, quint16 questions, quint16 answers, quint16 additional)
{
    appendU16(out, id);
    appendU16(out, flags);
    appendU16(out, questions);
    appendU16(out, answers);
    appendU16(out, 0);
    appendU16(out, additional);
}

// The record's name must be written before this call, and exactly dataLength bytes of data must
// follow it.
void appendRecordHead(QByteArray& out, quint16 type, quint32 ttl, quint16 dataLength)
{
    appendU16(out, type);
    appendU16(out, CacheFlush | ClassIN);
    appendU32(out, ttl);
    appendU16(out, dataLength);
}

// Reads fields of a datagram from outside: every read checks the end first.
class Reader
{
public:
    explicit Reader(const QByteArray& data, qsizetype position = 0) : m_data(data), m_position(position) {}

    [[nodiscard]] qsizetype position() const { return m_position; }

    [[nodiscard]] bool has(qsizetype bytes) const
    {
        // Subtracts instead of adding, so a huge count cannot overflow. The position may start
        // past the end, as hostNameFromResponse sets it to 12 unchecked, hence the middle test.
        return bytes >= 0 && m_position <= m_data.size() && bytes <= m_data.size() - m_position;
    }

    bool u16(quint16& value)
    {
        if (!has(2))
            return false;
        value = qFromBigEndian<quint16>(m_data.constData() + m_position);
        m_position += 2;
        return true;
    }

    bool skip(qsizetype bytes)
    {
        if (!has(bytes))
            return false;
        m_position += bytes;
        return true;
    }

    bool bytes(qsizetype count, QByteArray& out)
    {
        if (!has(count))
            return false;
        out = m_data.mid(m_position, count);
        m_position += count;
        return true;
    }

    // A name of labels, following compression pointers backwards only and a
    // bounded number of times.
    bool name(QString& out)
    {
        QStringList labels;
        // Walks the name while m_position stays put, so a name that fails leaves the cursor where
        // it was.
        qsizetype at = m_position;
        qsizetype resume = -1;
        int jumps = 0;
        int nameBytes = 0;
        for (;;) {
            if (at < 0 || at >= m_data.size())
                return false;
            const auto length = quint8(m_data.at(at));
            if (length == 0) {
                // After a pointer, reading goes on behind the first pointer's two bytes, not where
                // the labels ended.
                m_position = resume >= 0 ? resume : at + 1;
                out = labels.join(QLatin1Char('.'));
                return true;
            }
            if ((length & 0xC0) == 0xC0) {
                if (at + 1 >= m_data.size())
                    return false;
                // The bytes C0 0C give (0 << 8) | 12, which is offset 12 from the start of the
                // datagram.
                const qsizetype target = (qsizetype(length & 0x3F) << 8) | quint8(m_data.at(at + 1));
                if (resume < 0)
                    resume = at + 2;
                if (target >= at || ++jumps > MaxPointerJumps)
                    return false;
                at = target;
                continue;
            }
            // Length bytes 64 to 191 end here: too long for a label and without both top bits of a
            // pointer.
            if (length > MaxLabelBytes || at + 1 + length > m_data.size())
                return false;
            nameBytes += length + 1;
            if (nameBytes > MaxNameBytes)
                return false;
            labels.append(QString::fromUtf8(m_data.constData() + at + 1, length));
            at += 1 + length;
        }
    }

private:
    const QByteArray& m_data;
    qsizetype m_position;
};

} // namespace

const QHostAddress& groupAddress()
{
    static const QHostAddress group(QStringLiteral("ff02::fb"));
    return group;
}

// An empty name becomes ".local", whose empty first label the resolver's labelsFit refuses.
QString normalizeName(const QString& name)
{
    if (!name.endsWith(QLatin1String(".local")) && !name.contains(QLatin1Char('.')))
        return name + QLatin1String(".local");
    if (name.endsWith(QLatin1Char('.')))
        return {};
    return name;
}

Labels labelsOf(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('.'));
    return {parts.first(), parts.last()};
}

QByteArray queryPacket(const Labels& labels)
{
    QByteArray out;
    appendHeader(out, 0, 0, 1, 0, 0);
    appendName(out, labels);
    appendU16(out, TypeAAAA);
    appendU16(out, ClassIN);
    return out;
}

QByteArray answerPacket(quint16 queryId, const Labels& labels, quint32 ttl, const QHostAddress& ipv4,
                        const QList<QHostAddress>& ipv6)
{
    QByteArray out;
    // The A record is the one answer; the AAAA records and the NSEC record count as additional, so
    // two IPv6 addresses make a count of 3.
    appendHeader(out, queryId, 0x8000, 0, 1, quint16(ipv6.size() + 1));
    appendName(out, labels);
    appendRecordHead(out, TypeA, ttl, 4);
    appendU32(out, ipv4.protocol() == QAbstractSocket::IPv4Protocol ? ipv4.toIPv4Address() : 0);
    constexpr quint16 NameAtOffset12 = 0xC00C;
    for (const QHostAddress& address : ipv6) {
        appendU16(out, NameAtOffset12);
        appendRecordHead(out, TypeAAAA, ttl, 16);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        out.append(reinterpret_cast<const char*>(bytes.c), 16);
    }
    appendU16(out, NameAtOffset12);
    appendRecordHead(out, TypeNSEC, ttl, 0);
    return out;
}

Kind kindOf(const QByteArray& datagram)
{
    if (datagram.size() <= 13)
        return Kind::Dropped;
    const auto flags = qFromBigEndian<quint16>(datagram.constData() + 2);
    // Query flags must be exactly 0, so 0x0100 matches neither test and is dropped.
    if (flags == 0)
        return Kind::Query;
    if (flags >= 0x8000)
        return Kind::Answer;
    return Kind::Dropped;
}

std::optional<Question> questionFromQuery(const QByteArray& datagram)
{
    Reader reader(datagram);
    Question question;
    // The ID took 2 of the 12 header bytes; skipping the other 10 puts the name at offset 12.
    if (!reader.u16(question.id) || !reader.skip(HeaderBytes - 2) || !reader.name(question.name))
        return std::nullopt;
    return question;
}

QString hostNameFromResponse(const QByteArray& datagram)
{
    Reader reader(datagram, HeaderBytes);
    QString name;
    if (!reader.name(name))
        return {};
    return name;
}

QHostAddress addressOfRecord(quint16 type, quint16 recordClass, const QByteArray& data)
{
    if ((recordClass & ~CacheFlush) != ClassIN)
        return {};
    if (type == TypeAAAA && data.size() == 16)
        return QHostAddress(reinterpret_cast<const quint8*>(data.constData()));
    if (type == TypeA && data.size() == 4) {
        const quint32 ipv4 = qFromBigEndian<quint32>(data.constData());
        // An answerer without an IPv4 address writes 0.0.0.0.
        return ipv4 != 0 ? QHostAddress(ipv4) : QHostAddress();
    }
    return {};
}

// Walks the datagram from its start, since a record's place is known only once the ones before it
// are read.
QHostAddress addressFromResponse(const QByteArray& datagram)
{
    Reader reader(datagram);
    quint16 counts[4] = {};
    if (!reader.skip(4))
        return {};
    for (quint16& count : counts) {
        if (!reader.u16(count))
            return {};
    }
    QString name;
    for (int i = 0; i < counts[0]; ++i) {
        if (!reader.name(name) || !reader.skip(4))
            return {};
    }
    QHostAddress last;
    // The sum fits an int (at most 3 * 65535), and a count larger than the datagram holds ends at
    // the first read that fails.
    const int records = counts[1] + counts[2] + counts[3];
    for (int i = 0; i < records; ++i) {
        quint16 type = 0;
        quint16 recordClass = 0;
        quint16 length = 0;
        QByteArray data;
        // The four skipped bytes are the TTL. A length of 0, as in the NSEC record of
        // answerPacket, passes with empty data and leaves the last address as it was.
        if (!reader.name(name) || !reader.u16(type) || !reader.u16(recordClass) || !reader.skip(4)
            || !reader.u16(length) || !reader.bytes(length, data))
            return {};
        const QHostAddress address = addressOfRecord(type, recordClass, data);
        if (!address.isNull())
            last = address;
    }
    return last;
}

} // namespace mdns
