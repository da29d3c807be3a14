#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QtGlobal>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace log22 {

// One record of a device log: a time and the values of some channels.
struct Record
{
    quint32 time = 0; // milliseconds
    std::vector<std::pair<quint32, double>> values; // (channel id, value) in file order
};

// \brief A device log in the "log22" format: the magic 0xBEEFCAFE, a version
// byte, the size of the record data and one raw LZ4 block of records.
//
// Decodes once, on the first nextRecord or seek, and can then be walked any
// number of times from any position. Not thread-safe: the decoding and the
// reused current record belong to one thread at a time.
class Log
{
public:
    // Largest record data accepted; larger announced sizes make the log
    // invalid before anything is allocated.
    static constexpr quint64 MaxDecompressedSize = quint64(1) << 30;
    static constexpr int HeaderBytes = 9;
    static constexpr int RecordHeaderBytes = 7;
    static constexpr quint8 RecordMarker = 0xAA;

    explicit Log(const QByteArray& bytes);
    explicit Log(std::vector<std::uint8_t>&& bytes);

    /// The next record, or null at the end of the data or when the log is
    /// not valid. The record is reused by the next call.
    const Record* nextRecord();
    /// Sets the offset in the record data of the next record.
    void seek(quint32 offset);
    /// From now on, channel id from is returned as to.
    void setChannelIdMapping(quint32 from, quint32 to);

    /// Byte 4 of the file, 255 when the file is shorter.
    [[nodiscard]] quint8 version() const;
    [[nodiscard]] bool isValid() const { return m_valid; }
    [[nodiscard]] quint32 decompressedSize() const { return quint32(m_recordData.size()); }
    [[nodiscard]] quint32 position() const { return m_readPosition; }

private:
    void decode();

    std::vector<std::uint8_t> m_fileBytes;
    QByteArray m_recordData;
    quint32 m_readPosition = 0;
    bool m_initialised = false;
    bool m_valid = false;
    Record m_current;
    std::map<quint32, quint32> m_idMapping;
};

} // namespace log22

Q_DECLARE_METATYPE(std::shared_ptr<log22::Log>)
