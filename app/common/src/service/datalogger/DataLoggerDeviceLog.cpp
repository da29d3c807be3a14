/*
 * Imports a device log into the logger and filters it again when asked. The import reads the log
 * twice: the first pass collects channel ids and counts records, the second fills one raw and one
 * filtered column per channel. The finished columns then go to install, which replaces the
 * logger's samples. Refiltering works on the raw values held in the ring and does not need the log
 * any more.
 */
#include "service/datalogger/DataLogger.h"

#include "service/ChannelFilter.h"
#include "core/InternalCheck.h"
#include "service/channels/ChannelManager.h"

#include <QDebug>
#include <QWriteLocker>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

void DataLogger::loadFromLog22(std::shared_ptr<log22::Log> log)
{
    qInfo() << "Loading log22 file";
    // Everything is read and checked before the logger changes, so a log
    // that yields nothing leaves the recording as it was.
    if (!log) {
        qInfo() << "Cannot import log22 file: no log";
        return;
    }
    std::set<quint32> idSet;
    qint64 records = 0;
    // The log keeps a read position, so both passes have to rewind it first.
    log->seek(0);
    while (const log22::Record* record = log->nextRecord()) {
        ++records;
        for (const auto& value : record->values)
            idSet.insert(value.first);
    }
    if (!log->isValid()) {
        qInfo() << "Cannot import log22 file: not a valid log";
        return;
    }
    if (records == 0) {
        qInfo() << "Cannot import log22 file: it holds no records";
        return;
    }
    // The set yields the ids in ascending order, which the binary search in channelOf relies on.
    // Cutting the list at the limit therefore keeps the lowest ids.
    std::vector<quint32> ids(idSet.cbegin(), idSet.cend());
    const int maxChannels = this->maxChannels();
    if (ids.size() > size_t(maxChannels)) {
        qWarning() << "log22 file holds" << ids.size() << "channels; keeping the first" << maxChannels;
        ids.resize(size_t(maxChannels));
    }
    const qint64 channels = qint64(ids.size());
    // Counting at least one channel also bounds a log whose records carry no values, so the record
    // count fits an int below. Example: with 2048 channels, at most 48828 records are accepted.
    if (records * std::max<qint64>(channels, 1) > MaxImportSamples) {
        qInfo() << "Cannot import log22 file:" << records << "records of" << channels << "channels are more than"
                << MaxImportSamples << "samples";
        return;
    }

    const int n = int(records);
    QList<TimestampMs> times(n);
    // Prefilled as missing, so a channel absent from a record needs no handling in the second
    // pass.
    QList<QList<float>> raw(channels, QList<float>(n, SampleRing::MissingSample));
    QList<QList<float>> filtered(channels, QList<float>(n, SampleRing::MissingSample));
    constexpr float Inf = std::numeric_limits<float>::infinity();
    // Inverted extremes let the first finite value set both ends; a channel without one keeps them
    // inverted.
    std::vector<std::pair<float, float>> ranges(size_t(channels), {Inf, -Inf});
    std::vector<double> rc(size_t(channels), 0.0);
    QList<float*> rawColumns(channels);
    QList<float*> filteredColumns(channels);
    for (qint64 c = 0; c < channels; ++c) {
        rc[size_t(c)] = m_channelManager ? m_channelManager->lowpassTimeConstant(KorvanId(ids[size_t(c)])) : 0.0;
        rawColumns[c] = raw[c].data();
        filteredColumns[c] = filtered[c].data();
    }
    // Records mostly repeat the ids of the one before at the same places, so
    // the previous record's channel at each place is tried first.
    std::vector<std::pair<quint32, int>> previous;
    // Gives the column of id, or -1 for a channel cut by the limit. With ids 3, 8, 12, id 8 gives
    // 1 and id 9 gives -1; the -1 is remembered too, so dropped channels also skip the search.
    const auto channelOf = [&](size_t place, quint32 id) {
        if (place < previous.size() && previous[place].first == id)
            return previous[place].second;
        const auto found = std::lower_bound(ids.cbegin(), ids.cend(), id);
        const int c = found != ids.cend() && *found == id ? int(found - ids.cbegin()) : -1;
        if (place >= previous.size())
            previous.resize(place + 1, {0, -1});
        previous[place] = {id, c};
        return c;
    };
    // The filter takes the log's doubles: large values (a distance counter,
    // a time of day) keep their low digits until the result is stored.
    ChannelFilter filter;
    log->seek(0);
    for (int k = 0; k < n; ++k) {
        const log22::Record* record = log->nextRecord();
        KV_CHECK(record);
        times[k] = TimestampMs(record->time);
        for (size_t place = 0; place < record->values.size(); ++place) {
            const auto& [id, value] = record->values[place];
            const int c = channelOf(place, id);
            if (c < 0)
                continue;
            const float v = float(value);
            rawColumns[c][k] = v;
            // A non-finite value stays in the raw column only: it touches neither the range nor
            // the filter, and its filtered value remains missing.
            if (!std::isfinite(value))
                continue;
            auto& [lo, hi] = ranges[size_t(c)];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            const double r = rc[size_t(c)];
            // A time constant of 0 means no filtering, so the raw value is copied.
            filteredColumns[c][k] =
                r > 0.0 ? float(filter.filterInBatch(qsizetype(place), KorvanId(id), quint64(times[k]), value, r)) : v;
        }
    }
    QList<const float*> rawData(channels);
    for (qint64 c = 0; c < channels; ++c)
        rawData[c] = raw.at(c).constData();
    // The filter passed here only copies the columns computed above. It refers to local variables,
    // so it must not be kept beyond this call.
    install(
        times.constData(), n, QList<quint32>(ids.cbegin(), ids.cend()), rawData,
        [&](int c, const TimestampMs*, const float*, float* filteredOut) {
            std::copy(filtered.at(c).cbegin(), filtered.at(c).cend(), filteredOut);
            return ranges[size_t(c)];
        },
        UnnamedLogPath, Source::DeviceLog);
}

void DataLogger::refilterDeviceLog()
{
    {
        QWriteLocker locker(&m_lock);
        // Nothing is emitted when no device log is loaded or it has no samples.
        if (!m_deviceLogLoaded || m_ring.size() == 0)
            return;
        // Filter state left from an earlier run must not leak into the oldest samples.
        m_filter->clear();
        m_ring.refilter([&](int c, const TimestampMs* times, const float* raw, float* filtered) {
            (void)filterLocked(c, times, raw, filtered, m_ring.size());
        });
        bumpGeneration();
    }
    // Emitted outside the block that holds the write lock, so receivers can query the logger at
    // once.
    emit logFileOpened();
}
