/*
 * Decompresses a device log held in memory and walks its records one by one. The first nextRecord
 * or seek triggers decode; after a failed decode nextRecord keeps returning null. Each record is
 * checked against the data left before it is read, and one that does not fit ends the walk without
 * moving the position.
 */
#include "service/datalogger/Log22.h"

#include <QDebug>
#include <QtEndian>

#include <lz4.h>

#include <climits>
#include <cstring>

namespace log22 {

namespace {

constexpr std::uint8_t Magic[4] = {0xBE, 0xEF, 0xCA, 0xFE};

template <typename T>
T readLittleEndian(const char* p)
{
    T value;
    // Copied because the fields lie at odd offsets, where a direct read could be misaligned.
    std::memcpy(&value, p, sizeof value);
    return qFromLittleEndian(value);
}

} // namespace

Log::Log(const QByteArray& bytes) : m_fileBytes(bytes.cbegin(), bytes.cend())
{}

Log::Log(std::vector<std::uint8_t>&& bytes) : m_fileBytes(std::move(bytes))
{}

quint8 Log::version() const
{
    return m_fileBytes.size() < 5 ? 255 : m_fileBytes[4];
}

void Log::setChannelIdMapping(quint32 from, quint32 to)
{
    // Applied once for each id, not chained: with 1 to 2 and 2 to 3, id 1 is returned as 2.
    m_idMapping.insert_or_assign(from, to);
}

void Log::decode()
{
    // Set before the checks, so that a failed decode is not tried again.
    m_initialised = true;
    const quint64 fileSize = m_fileBytes.size();
    if (fileSize < quint64(HeaderBytes) || std::memcmp(m_fileBytes.data(), Magic, sizeof Magic) != 0)
        return;
    const char* file = reinterpret_cast<const char*>(m_fileBytes.data());
    const quint64 announced = readLittleEndian<quint32>(file + 5);
    // Ten block bytes, for example, allow an announced size of at most 2566.
    const quint64 blockBytes = fileSize - HeaderBytes;
    // LZ4 takes int sizes, and a block expands at most 255 times (plus a
    // few bytes of its last literals): anything else is forged or damaged.
    if (blockBytes > quint64(INT_MAX) || announced > quint64(INT_MAX) || announced > MaxDecompressedSize
        || announced > 255 * blockBytes + 16) {
        qInfo() << "log22: announced size" << announced << "for a block of" << blockBytes << "bytes is invalid";
        return;
    }
    QByteArray data(qsizetype(announced), Qt::Uninitialized);
    // Gives LZ4 a real address when the announced size is 0.
    char empty = 0;
    const int produced =
        LZ4_decompress_safe(file + HeaderBytes, data.isEmpty() ? &empty : data.data(), int(blockBytes), int(announced));
    if (produced < 0 || quint64(produced) != announced) {
        qInfo() << "decompression failure";
        return;
    }
    m_recordData = std::move(data);
    m_valid = true;
}

void Log::seek(quint32 offset)
{
    if (!m_initialised)
        decode();
    // Not checked here; an offset past the end makes nextRecord return null.
    m_readPosition = offset;
}

const Record* Log::nextRecord()
{
    if (!m_initialised)
        decode();
    if (!m_valid)
        return nullptr;
    const quint64 size = quint64(m_recordData.size());
    const quint64 p = m_readPosition;
    // The first test keeps size - p from wrapping below zero.
    if (p >= size || size - p < quint64(RecordHeaderBytes))
        return nullptr;
    const char* record = m_recordData.constData() + p;
    if (quint8(record[0]) != RecordMarker)
        return nullptr;
    const quint32 time = readLittleEndian<quint32>(record + 1);
    const quint64 n = readLittleEndian<quint16>(record + 5);
    // Each value takes 12 bytes, 4 of id and 8 of number.
    if (12 * n > size - p - RecordHeaderBytes)
        return nullptr;

    m_current.time = time;
    m_current.values.resize(n);
    const char* ids = record + RecordHeaderBytes;
    // All ids come first: with two values, the numbers begin at byte 15 of the record.
    const char* values = ids + 4 * n;
    const bool mapped = !m_idMapping.empty();
    for (quint64 i = 0; i < n; ++i) {
        quint32 id = readLittleEndian<quint32>(ids + 4 * i);
        if (mapped) {
            const auto found = m_idMapping.find(id);
            if (found != m_idMapping.end())
                id = found->second;
        }
        quint64 bits = readLittleEndian<quint64>(values + 8 * i);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        m_current.values[i] = {id, value};
    }
    m_readPosition = quint32(p + RecordHeaderBytes + 12 * n);
    return &m_current;
}

} // namespace log22
