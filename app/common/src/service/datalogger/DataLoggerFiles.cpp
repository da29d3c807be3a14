/*
 * Saves the ring's samples to a data log file and loads such a file back into the ring. Saving
 * holds the read lock for the whole write, because the writer gets pointers into the ring's own
 * arrays. Loading reads with the help of a reusable block and passes the samples to install, which
 * replaces channels and samples under the write lock and emits its signals after releasing it.
 */
#include "service/datalogger/DataLogger.h"

#include "service/ChannelFilter.h"
#include "core/InternalCheck.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/DataLogFile.h"

#include <QDebug>
#include <QReadLocker>
#include <QWriteLocker>

namespace {

[[nodiscard]] DataLogFile::Columns rawColumns(const SampleRing& ring)
{
    return {ring.rawValues(), ring.storedChannelCount(), ring.capacity()};
}

} // namespace

bool DataLogger::saveToFile(const QString& path) const
{
    QReadLocker locker(&m_lock);
    m_ring.checkRing();
    const int n = m_ring.size();
    return DataLogFile::write(path,
                              {m_ring.timestamps(), rawColumns(m_ring), channelIdsLocked(), m_ring.startIndex(), n, n});
}

bool DataLogger::saveWindowToFile(const QString& path, TimestampMs start, TimestampMs end) const
{
    QReadLocker locker(&m_lock);
    m_ring.checkRing();
    // first is an array index, not a position by age, so the samples counted from there may wrap
    // past the end of the arrays. A window without samples gives a count of 0.
    const auto [first, count] = m_ring.contiguousWindow(kv::clampTimestamp(start), kv::clampTimestamp(end));
    return DataLogFile::write(
        path, {m_ring.timestamps(), rawColumns(m_ring), channelIdsLocked(), first, count, m_ring.size()});
}

bool DataLogger::loadFromFile(const QString& path, QString* error)
{
    MemoryBlock memory = m_loadMemory.take();
    bool empty = false;
    QString reason;
    // A file without samples does not reach install: the samples held now stay, and install's
    // check for n > 0 is met.
    const auto use = [&](const DataLogFile::View& view) {
        empty = view.count == 0;
        if (!empty)
            install(
                view.timestamps, view.count, view.ids, view.raw,
                [&](int c, const TimestampMs* times, const float* raw, float* filtered) {
                    return filterLocked(c, times, raw, filtered, view.count);
                },
                path, Source::DataLogFile, view.rawInMemory ? &memory : nullptr);
    };
    const bool readable = DataLogFile::read(path, m_maxChannels, memory, use, reason);
    // Kept after a failed read too, so that the next load can reuse the memory whatever became of
    // this one.
    m_loadMemory.keep(std::move(memory));
    if (!readable) {
        qInfo() << "Cannot load data log file" << path << reason;
    } else if (empty) {
        reason = QStringLiteral("the file holds no samples");
        qInfo() << "Data log file holds no samples" << path;
    } else {
        return true;
    }
    if (error)
        *error = reason;
    return false;
}

QList<quint32> DataLogger::channelIdsLocked() const
{
    QList<quint32> ids;
    ids.reserve(m_channelAllocations.size());
    for (const KorvanId id : m_channelAllocations)
        ids.append(id.raw());
    return ids;
}

std::pair<float, float> DataLogger::filterLocked(int channel, const TimestampMs* times, const float* raw,
                                                 float* filtered, int n)
{
    const KorvanId id = m_channelAllocations.at(channel);
    const double rc = m_channelManager ? m_channelManager->lowpassTimeConstant(id) : 0.0;
    return m_filter->filterSeries(id, times, raw, filtered, n, rc);
}

void DataLogger::install(const TimestampMs* times, int n, const QList<quint32>& ids, const QList<const float*>& raw,
                         const Filter& filter, const QString& path, Source source, MemoryBlock* rawMemory)
{
    KV_CHECK(n > 0 && raw.size() == ids.size());
    set_recordNewData(false);
    PendingSignals pending;
    {
        QWriteLocker locker(&m_lock);
        // The load below replaces every sample; it writes into the arrays
        // held until now.
        clearLocked(pending, true);
        m_fileLoaded = true;
        m_deviceLogLoaded = source == Source::DeviceLog;
        // The last time in file order, which need not be the newest when the times are unsorted.
        m_lastLoggedTimeMs = times[n - 1];

        // The channel lists are rebuilt before the ring's load, because filterLocked finds the id
        // of its column in m_channelAllocations.
        m_channelAllocations.clear();
        m_channelIndex.clear();
        m_channelLayout.clear();
        // Ids 7, 9, 7 give three allocations, one for each column, while the index maps 7 to 0 and
        // 9 to 1.
        for (const quint32 rawId : ids) {
            const KorvanId id(rawId);
            if (!m_channelIndex.contains(id)) // the first of duplicates answers queries
                m_channelIndex.insert(id, int(m_channelAllocations.size()));
            m_channelAllocations.append(id);
        }
        m_channelLimitWarned = false;
        m_ring.load(times, n, int(ids.size()), [&](int c) { return raw.at(c); }, filter, rawMemory);
        // Done while the write lock is held, so that appendState cannot pair the new samples with
        // the old generation.
        bumpGeneration();
        KV_CHECK(m_ring.channelCount() == m_channelAllocations.size());

        if (kv::assignIfChanged(m_lastOpenedLogPath, path))
            pending.path = path;
        pending.oldestFirst = true;
        if (kv::assignIfChanged(m_oldestRecordedData, m_ring.oldestTime()))
            pending.oldest = m_oldestRecordedData;
        if (kv::assignIfChanged(m_newestRecordedData, m_ring.newestTime()))
            pending.newest = m_newestRecordedData;
    }
    // Emitted without the lock: a directly connected slot may query the logger, which takes the
    // read lock.
    emitPending(pending);
    emit logFileOpened();
}

void DataLogger::reloadLogIfOpen()
{
    const QString path = lastOpenedLogPath();
    if (path.isEmpty())
        return;
    // A device log has no file behind it: its held raw values are filtered
    // again with the new time constants.
    bool deviceLog = false;
    {
        // Held only to read the flag, since loadFromFile ends in install, which takes the write
        // lock.
        QReadLocker locker(&m_lock);
        deviceLog = m_deviceLogLoaded;
    }
    if (deviceLog)
        refilterDeviceLog();
    else
        loadFromFile(path);
}
