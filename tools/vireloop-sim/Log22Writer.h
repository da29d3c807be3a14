#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <utility>

namespace sim {

// \brief Writes device logs in the "log22" format, as a device records them:
// the magic 0xBE 0xEF 0xCA 0xFE, a version byte, the little-endian size of
// the record data and the record data as one raw LZ4 block. Each record is
// the marker 0xAA, a 32-bit time in milliseconds, a 16-bit value count n, n
// 32-bit channel ids and n doubles.
//
// Besides well-formed logs it forges damaged ones for the reader's tests.
class Log22Writer
{
public:
    using Values = QList<std::pair<quint32, double>>;

    static constexpr quint8 DefaultVersion = 1;

    void addRecord(quint32 timeMs, const Values& values);
    // A record whose count announces more values than it carries.
    void addTruncatedRecord(quint32 timeMs, quint16 announcedCount, const Values& present);
    // Bytes after the records (stray bytes, another marker).
    void addRaw(const QByteArray& bytes);

    [[nodiscard]] const QByteArray& recordData() const { return m_records; }
    [[nodiscard]] qsizetype recordCount() const { return m_count; }
    [[nodiscard]] QByteArray file(quint8 version = DefaultVersion) const;

    // The file of record data, compressed.
    [[nodiscard]] static QByteArray encode(const QByteArray& recordData, quint8 version = DefaultVersion);
    // A header announcing announcedSize, followed by block as it stands.
    [[nodiscard]] static QByteArray withBlock(quint32 announcedSize, const QByteArray& block,
                                              quint8 version = DefaultVersion);
    [[nodiscard]] static QByteArray withMagic(QByteArray file, const QByteArray& magic);
    [[nodiscard]] static QByteArray withAnnouncedSize(QByteArray file, quint32 size);

private:
    QByteArray m_records;
    qsizetype m_count = 0;
};

} // namespace sim
