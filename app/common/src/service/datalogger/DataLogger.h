#pragma once

#include "core/PropertyMacros.h"
#include "core/BatchLayoutCache.h"
#include "core/KorvanId.h"
#include "platform/Clock.h"
#include "service/channels/ConversionValue.h"
#include "service/datalogger/Log22.h"
#include "service/datalogger/MemoryBlock.h"
#include "service/datalogger/SampleRing.h"
#include "service/datalogger/SeriesSink.h"
#include "service/datalogger/TimestampMs.h"
#include "service/datalogger/ValueRange.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ChannelManager;
class ChannelFilter;

// \brief In-memory store of the received channel values: one shared ring of
// sample times and, per channel, the raw and the low-pass filtered value.
//
// Threads and the lock: every mutating operation (logValues, clear, loading,
// the start of recording) runs on the GUI thread under the write lock. Every
// query is safe to call from any thread, notably Qt Quick's render thread
// during the scene graph's synchronisation: each takes the read lock for its
// whole run and releases it before returning. The lock is not recursive, so
// a caller never holds it; there is no way to take it from outside. The
// samples live in a SampleRing, which has no lock of its own: this one
// guards it.
//
// Signals are emitted only after the lock is released, so a receiver may
// call any operation of the logger. newValuesLogged is posted queued and
// arrives from the event loop once per stored batch.
//
// Times are on the logger clock: the input time of a batch minus an offset
// that grows by every pause of recording, so pauses are cut out. A new time
// base of the sender (a restart, a new connection) moves the offset so that
// the clock runs on through the gap.
class DataLogger : public QObject
{
    Q_OBJECT
    KV_PROPERTY(bool, recordNewData, true)
    KV_READONLY_PROPERTY(TimestampMs, oldestRecordedData, 0)
    KV_READONLY_PROPERTY(TimestampMs, newestRecordedData, 0)
    KV_READONLY_PROPERTY(TimestampMs, resumeTime, 0)
    KV_READONLY_PROPERTY(QString, lastOpenedLogPath, {})

public:
    using Batch = QList<std::pair<KorvanId, QVariant>>;

    static constexpr int RingCapacity = 60000;
    static constexpr int DefaultMaxChannels = 2048;
    // Most samples (channels times records) a device log may bring in, as
    // many as a data log file can carry.
    static constexpr qint64 MaxImportSamples = 100'000'000;
    // A sender's stamp this far behind the last sample, or before the first
    // stamp of its time base, means the sender counts afresh; a smaller
    // step back is a frame that arrived late.
    static constexpr TimestampMs SenderRestartStepBackMs = 5000;
    // What lastOpenedLogPath holds after a device log import.
    static inline const QString UnnamedLogPath = QStringLiteral("Unnamed Log");

    explicit DataLogger(ChannelManager* channelManager, QObject* parent = nullptr);
    ~DataLogger() override;

    /// Channels beyond this count (in order of first appearance) are dropped.
    void setMaxChannels(int maxChannels);
    [[nodiscard]] int maxChannels() const { return m_maxChannels; }
    /// Replaces the clock whose monotonic time the logger clock runs on by
    /// between batches (the default is the system's); not owned.
    void setClock(const Clock* clock);
    /// The same with a function returning monotonic milliseconds.
    void setClock(std::function<qint64()> monotonicMs);

    /// A batch stamped beyond MaxTimestampMs is refused (logged once). A
    /// stamp a little before the last sample's is logged at the last time.
    void logValues(qulonglong monotonicTimestampMs, Batch values);
    /// The sender's stamps start a new time base (a new connection): the
    /// next batch goes on from the logger clock's reading at its arrival, so
    /// the time since the last sample shows at its length.
    void startNewTimeBase();
    void clear();

    /// Newest sample time plus the time since it was stored, plus offsetMs.
    [[nodiscard]] TimestampMs currentTimeMs(int offsetMs) const;
    /// Values in displayed units; 0 when the channel has no value.
    [[nodiscard]] double getLatestValue(KorvanId id) const;
    /// The nearest sample in time with a value; the earlier wins a tie.
    [[nodiscard]] double getValueAtTime(KorvanId id, TimestampMs time) const;
    /// As the two above, but none when the channel has no value.
    [[nodiscard]] std::optional<double> latestValue(KorvanId id) const;
    [[nodiscard]] std::optional<double> valueAtTime(KorvanId id, TimestampMs time) const;
    /// Padded by 5 % of the width, in displayed units; {0, 100} when unknown.
    [[nodiscard]] ValueRange getValueRange(KorvanId id) const;
    /// Samples in start - margin .. end + margin, oldest first, as (time - end,
    /// value) pairs when withTime, else values only. With times and at most
    /// one sample found, a flat line across the window at the latest value.
    void getSeriesInWindow(KorvanId id, TimestampMs start, TimestampMs end, TimestampMs margin, QList<float>& out,
                           bool withTime) const;
    /// Samples from the newest back to end - span, newest first.
    void getRecentSeries(KorvanId id, TimestampMs end, TimestampMs span, QList<float>& out, bool withTime) const;
    /// The two series above with times, written through a sink and reduced
    /// to the columns where that keeps fewer points; return the number of
    /// points written.
    qsizetype writeSeriesInWindow(KorvanId id, TimestampMs start, TimestampMs end, TimestampMs margin,
                                  const SeriesColumns& columns, SeriesSink& sink) const;
    qsizetype writeRecentSeries(KorvanId id, TimestampMs end, TimestampMs span, const SeriesColumns& columns,
                                SeriesSink& sink) const;
    /// Changes whenever what the queries answer may have: samples stored,
    /// cleared or loaded, the channels' displayed units changed.
    [[nodiscard]] quint64 generation() const;
    /// What a reader that draws only the samples stored since it last
    /// looked (a live plot) needs to know. Between two states whose
    /// generation grew by exactly as much as `stored`, samples were only
    /// appended, the oldest dropped while the ring is full.
    struct AppendState
    {
        quint64 generation = 0;
        // Samples stored since construction.
        quint64 stored = 0;
        int held = 0;
        // Held samples at or after the time asked about; 0 when unordered.
        int since = 0;
        TimestampMs oldest = 0;
        // The next stored sample drops the oldest.
        bool full = false;
        bool ordered = true;
    };
    [[nodiscard]] AppendState appendState(TimestampMs since) const;
    /// The newest `count` held samples (all when there are fewer), oldest
    /// first, as (time - origin, value) pairs in displayed units through a
    /// sink; samples without a value are left out. Returns the points written.
    qsizetype writeNewestSeries(KorvanId id, int count, TimestampMs origin, SeriesSink& sink) const;
    enum class Order { OldestFirst, NewestFirst };
    /// Values of two channels from the samples in start..end where both have
    /// one, so that outX[k] and outY[k] belong to the same time.
    void getXYSeriesInWindow(KorvanId xId, KorvanId yId, TimestampMs start, TimestampMs end, QList<float>& outX,
                             QList<float>& outY, Order order = Order::OldestFirst) const;
    /// Emits historicValuesChanged with every channel's sample nearest in time.
    void updateHistoricValues(TimestampMs time);

    /// Data log files; see DataLogFile. A failed load changes nothing and
    /// gives the reason in error when one is passed.
    bool loadFromFile(const QString& path, QString* error = nullptr);
    [[nodiscard]] bool saveToFile(const QString& path) const;
    [[nodiscard]] bool saveWindowToFile(const QString& path, TimestampMs start, TimestampMs end) const;

    /// Number of samples held and allocated channels (for tests and tools).
    [[nodiscard]] int sampleCount() const;
    [[nodiscard]] int channelCount() const;

public slots:
    /// Imports a device log as a loaded file: the recording stops and the
    /// log's records become the samples. A log that is null, invalid, holds
    /// no records or too many samples changes nothing.
    void loadFromLog22(std::shared_ptr<log22::Log> log);

signals:
    void logFileOpened();
    void historicValuesChanged(TimestampMs monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> values);
    void newValuesLogged();

private slots:
    void reloadLogIfOpen();

private:
    using Conversion = std::optional<ConversionValue>;
    // Signals to emit once the write lock is gone: the path cleared, then the
    // path set, then the newest and oldest time (a load: oldest first).
    struct PendingSignals
    {
        bool clearedPath = false;
        std::optional<QString> path;
        std::optional<TimestampMs> newest;
        std::optional<TimestampMs> oldest;
        bool oldestFirst = false;
    };

    enum class Source { DataLogFile, DeviceLog };
    // filter(c, times, raw, filtered) writes the n filtered values of channel
    // c and returns the extremes of its finite raw values.
    using Filter =
        std::function<std::pair<float, float>(int channel, const TimestampMs* times, const float* raw, float* filtered)>;
    // Stops recording and replaces the samples by n (at least one) times and
    // the n raw values of each id, filtered by filter; path becomes
    // lastOpenedLogPath. With rawMemory, the raw arrays lie in it and the
    // ring takes it as SampleRing::load does.
    void install(const TimestampMs* times, int n, const QList<quint32>& ids, const QList<const float*>& raw,
                 const Filter& filter, const QString& path, Source source, MemoryBlock* rawMemory = nullptr);
    // Filters one channel's raw values into filtered; returns the extremes
    // of its finite raw values.
    std::pair<float, float> filterLocked(int channel, const TimestampMs* times, const float* raw, float* filtered,
                                         int n);
    void refilterDeviceLog();
    void onRecordNewDataChanged(bool recordNewData);
    void emitPending(const PendingSignals& pending);
    // The helpers below run with the lock held.
    // keepArrays leaves the ring's arrays for a load to write into.
    void clearLocked(PendingSignals& pending, bool keepArrays = false);
    [[nodiscard]] int channelIndexLocked(KorvanId id) const;
    [[nodiscard]] int allocateChannelLocked(KorvanId id);
    [[nodiscard]] QList<quint32> channelIdsLocked() const;
    [[nodiscard]] Conversion conversion(KorvanId id) const;
    qsizetype windowSeriesLocked(KorvanId id, TimestampMs start, TimestampMs end, TimestampMs margin,
                                 const SeriesColumns& columns, SeriesSink& sink, bool withTime) const;
    qsizetype recentSeriesLocked(KorvanId id, TimestampMs end, TimestampMs span, const SeriesColumns& columns,
                                 SeriesSink& sink, bool withTime) const;
    void bumpGeneration() { m_generation.fetch_add(1, std::memory_order_release); }
    [[nodiscard]] qint64 elapsedMs() const;

    TimestampMs m_lastLoggedTimeMs = 0;
    TimestampMs m_timeOffsetMs = 0;
    bool m_resumePending = false;
    bool m_newTimeBasePending = false;
    // The sender's first stamp of the current time base.
    TimestampMs m_baseFirstStampMs = 0;
    // Channel ids by their index in the ring; the ring has one channel each.
    QList<KorvanId> m_channelAllocations;
    QHash<KorvanId, int> m_channelIndex;
    // Channel indexes by place in the previous batch; -1 for a dropped channel.
    BatchLayoutCache m_channelLayout;
    SampleRing m_ring{RingCapacity};
    bool m_fileLoaded = false;
    // The loaded samples came from a device log: there is no file to reload.
    bool m_deviceLogLoaded = false;
    bool m_channelLimitWarned = false;
    bool m_timestampLimitWarned = false;
    int m_maxChannels = DefaultMaxChannels;
    const Clock* m_clock = Clock::system();
    std::unique_ptr<Clock> m_ownedClock;
    qint64 m_sampleTimerStart = 0;
    mutable QReadWriteLock m_lock;
    // What the next file unpacks into: the memory the ring gave back at the
    // last load.
    SpareMemory m_loadMemory;
    std::atomic<quint64> m_generation{0};
    quint64 m_storedSamples = 0;
    ChannelManager* m_channelManager = nullptr;
    std::unique_ptr<ChannelFilter> m_filter;
};
