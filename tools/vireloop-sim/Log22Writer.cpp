/*
 * Collects little-endian records and packs them into a file: a nine-byte header with four fixed
 * bytes, the version and the uncompressed size, then one LZ4 block. The add methods append to
 * m_records, and file() compresses the whole of it, leaving the records in place for another call.
 * The static functions work on bytes given by the caller, which allows headers, sizes and blocks
 * that do not match each other.
 */
#include "Log22Writer.h"

#include <QtEndian>

#include <lz4.h>

#include <cstring>

namespace sim {

namespace {

template <typename T>
void append(QByteArray& out, T value)
{
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

void appendDouble(QByteArray& out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    append(out, bits);
}

// The count is written as passed, so it can differ from the number of pairs that follow; all first
// members come before all second ones.
void appendRecord(QByteArray& out, quint32 timeMs, quint16 count, const Log22Writer::Values& values)
{
    out.append(char(0xAA));
    append(out, timeMs);
    append(out, count);
    for (const auto& value : values)
        append(out, value.first);
    for (const auto& value : values)
        appendDouble(out, value.second);
}

} // namespace

void Log22Writer::addRecord(quint32 timeMs, const Values& values)
{
    Q_ASSERT(values.size() <= 0xFFFF);
    appendRecord(m_records, timeMs, quint16(values.size()), values);
    ++m_count;
}

// Unlike addRecord(), this leaves m_count as it is.
void Log22Writer::addTruncatedRecord(quint32 timeMs, quint16 announcedCount, const Values& present)
{
    appendRecord(m_records, timeMs, announcedCount, present);
}

void Log22Writer::addRaw(const QByteArray& bytes)
{
    m_records.append(bytes);
}

QByteArray Log22Writer::file(quint8 version) const
{
    return encode(m_records, version);
}

QByteArray Log22Writer::encode(const QByteArray& recordData, quint8 version)
{
    // Sized for the worst case, so the compressor does not run out of room; the unused tail is cut
    // off below.
    QByteArray block(LZ4_compressBound(int(recordData.size())), Qt::Uninitialized);
    const int written =
        LZ4_compress_default(recordData.constData(), block.data(), int(recordData.size()), int(block.size()));
    Q_ASSERT(written > 0);
    block.resize(written);
    return withBlock(quint32(recordData.size()), block, version);
}

QByteArray Log22Writer::withBlock(quint32 announcedSize, const QByteArray& block, quint8 version)
{
    QByteArray out;
    out.reserve(9 + block.size());
    out.append("\xBE\xEF\xCA\xFE", 4);
    out.append(char(version));
    append(out, announcedSize);
    out.append(block);
    return out;
}

QByteArray Log22Writer::withMagic(QByteArray file, const QByteArray& magic)
{
    file.replace(0, 4, magic.left(4));
    return file;
}

QByteArray Log22Writer::withAnnouncedSize(QByteArray file, quint32 size)
{
    // The size sits at offset 5, after the four magic bytes and the version byte.
    const quint32 little = qToLittleEndian(size);
    file.replace(5, 4, reinterpret_cast<const char*>(&little), 4);
    return file;
}

} // namespace sim
