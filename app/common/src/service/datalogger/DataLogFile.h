#pragma once

#include "service/datalogger/MemoryBlock.h"
#include "service/datalogger/TimestampMs.h"

#include <QList>
#include <QString>

#include <functional>

// Reads and writes data log files ("*.dlf"): one packed Cap'n Proto message
// of sample times and per-channel raw values (schema in datalog.capnp).
//
// Writing goes to a temporary file beside the target that replaces it only
// when the whole message was written, so a failed save never destroys the
// previous file. Reading validates the whole message before anything is
// handed out: a damaged, truncated or inconsistent file gives nothing.
class DataLogFile
{
public:
    // Samples to write, in the layout of the logger's ring: the k-th sample
    // (k from 0 to count - 1) lives at array index first + k, wrapped at
    // ringLength. raw may hold fewer arrays than ids; those channels are
    // written as missing (NaN).
    // Per-channel arrays of raw values: lists, or arrays of one length.
    class Columns
    {
    public:
        Columns(const QList<QList<float>>& lists) : m_lists(&lists) {}
        Columns(const float* const* arrays, qsizetype count, qsizetype length)
            : m_arrays(arrays), m_count(count), m_length(length)
        {}
        [[nodiscard]] qsizetype size() const { return m_lists ? m_lists->size() : m_count; }
        [[nodiscard]] const float* data(qsizetype c) const
        {
            return m_lists ? m_lists->at(c).constData() : m_arrays[c];
        }
        [[nodiscard]] qsizetype length(qsizetype c) const { return m_lists ? m_lists->at(c).size() : m_length; }

    private:
        const QList<QList<float>>* m_lists = nullptr;
        const float* const* m_arrays = nullptr;
        qsizetype m_count = 0;
        qsizetype m_length = 0;
    };

    struct Samples
    {
        const QList<TimestampMs>& timestamps;
        Columns raw;
        const QList<quint32>& ids;
        int first = 0;
        int count = 0;
        int ringLength = 0;
    };

    // What a file holds: one raw array per id, each as long as timestamps.
    struct Content
    {
        QList<TimestampMs> timestamps;
        QList<quint32> ids;
        QList<QList<float>> raw;
    };

    // A read file as it lies in the reader's memory, valid during the call
    // it is handed to: count times and, per id, count raw values.
    struct View
    {
        const TimestampMs* timestamps = nullptr;
        int count = 0;
        QList<quint32> ids;
        QList<const float*> raw;
        // Whether every raw array lies in the memory the read was given.
        bool rawInMemory = false;
    };

    // Largest message the reader accepts, in 64-bit words (400 MiB).
    static constexpr quint64 TraversalLimitWords = 52428800;

    // False when the file cannot be created or written; the previous file at
    // path is then left as it was.
    [[nodiscard]] static bool write(const QString& path, const Samples& samples);

    // False when the file cannot be opened or its message is rejected; error
    // then holds the reason. Channels beyond maxChannels are dropped.
    [[nodiscard]] static bool read(const QString& path, int maxChannels, Content& content, QString& error);
    // The same without copies: use gets the whole validated file once, or is
    // not called at all when read returns false. The message unpacks into
    // memory, which a new block replaces when it is too small; when the raw
    // arrays lie in it, use may take it, leaving another block in its place.
    [[nodiscard]] static bool read(const QString& path, int maxChannels, MemoryBlock& memory,
                                   const std::function<void(const View&)>& use, QString& error);
};
