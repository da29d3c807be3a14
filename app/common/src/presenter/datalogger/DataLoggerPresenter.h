#pragma once

#include "core/PropertyMacros.h"
#include "presenter/datalogger/PlotDataSource.h"

#include <QString>
#include <QVariant>
#include <QUrl>

class ChannelManagerCommon;
class DataLogger;
class SeriesSink;

// \brief QML-facing controller of the logged data and the plot data source
// over the DataLogger: the visible time window (following the logger clock
// or manual while paused), the cursor, pan and zoom, the time-axis grid step
// and the data log file commands.
//
// Threads: slots and handlers run on the GUI thread. The plot renderers call
// the series, range and value queries on Qt Quick's render thread while the
// GUI thread is blocked in synchronisation; there they read this object's
// window fields without a lock, and every logger call takes the logger's
// read lock.
class DataLoggerPresenter : public PlotDataSource
{
    Q_OBJECT
    KV_PROPERTY(bool, followNewData, true)
    KV_PROPERTY(bool, recordNewData, true)
    KV_PROPERTY(bool, paused, false)
    KV_READONLY_PROPERTY(double, resumeTimeMs, 0.0)
    KV_PROPERTY(double, defaultRealTimeWindowMs, 10000.0)
    KV_READONLY_PROPERTY(double, loggedStartTimeMs, 0.0)
    KV_READONLY_PROPERTY(double, windowStartTimeMs, 0.0)
    KV_READONLY_PROPERTY(double, windowEndTimeMs, 0.0)
    KV_READONLY_PROPERTY(double, loggedEndTimeMs, 0.0)
    KV_READONLY_PROPERTY(double, loggedTotalTimeMs, 0.0)
    KV_READONLY_PROPERTY(double, windowTotalTimeMs, 0.0)
    KV_READONLY_PROPERTY(double, timePerDivisionMs, 1000.0)
    KV_PROPERTY(bool, globalRenderDisable, false)
    KV_READONLY_PROPERTY(QString, lastOpenedLogName, {})

public:
    /// The time series reach this far beyond the window start (and, paused,
    /// its end), so that the traces enter at the edges.
    static constexpr TimestampMs SeriesMarginMs = 1000;

    DataLoggerPresenter(DataLogger* dataLogger, ChannelManagerCommon* channelManager, QObject* parent = nullptr);

    /// Whether ms can be the default real-time window: finite, above 0 and at
    /// most 2147483647 ms, the widest window the logger clock follows.
    [[nodiscard]] Q_INVOKABLE static bool isValidRealTimeWindowMs(double ms);

    void getTimeSeries(DataIndex index, KorvanId::Raw id, PlotSeriesData& out) const override;
    void getXYSeries(DataIndex index, KorvanId::Raw xId, KorvanId::Raw yId, PlotSeriesData& out) const override;
    [[nodiscard]] ValueRange getValueRange(DataIndex index, KorvanId::Raw id) const override;
    [[nodiscard]] DataIndexFlags availableDataIndexes() const override;
    /// The series of getTimeSeries written through a sink, reduced to
    /// `columns` columns over the window where that keeps fewer points;
    /// returns the number of points written.
    qsizetype writeTimeSeries(DataIndex index, KorvanId::Raw id, int columns, SeriesSink& sink) const;
    /// Changes whenever the logged data that the series come from may have.
    [[nodiscard]] quint64 dataGeneration() const;
    /// The logger the series come from, for plots that read only what was
    /// appended since their last frame.
    [[nodiscard]] const DataLogger& dataLogger() const { return *m_dataLogger; }

public slots:
    void pinWindowStartToNow();
    void pinWindowEndToNow();
    void unpinWindow();

    void setCursorFromTimeValue(PlotDataSource::DataIndex index, double time) override;
    void setCursorFromValue(PlotDataSource::DataIndex index, KorvanId::Raw id, double value) override;
    void offsetCursorLogPosition(PlotDataSource::DataIndex index, KorvanId::Raw id, int offset) override;
    [[nodiscard]] double getValueAtTime(PlotDataSource::DataIndex index, KorvanId::Raw id,
                                        TimestampMs time) const override;
    [[nodiscard]] double getValueAtValue(PlotDataSource::DataIndex index, KorvanId::Raw id, KorvanId::Raw valueId,
                                         double value) const override;
    [[nodiscard]] double getCursorValue(PlotDataSource::DataIndex index, KorvanId::Raw id) const override;
    /// What a plot legend shows for id: the value at the cursor while the
    /// cursor is drawn inside the visible window, else the latest value;
    /// undefined when the channel has no such value.
    [[nodiscard]] QVariant legendValue(KorvanId::Raw id) const;
    /// The cursor is drawn: not following, and inside the visible window.
    [[nodiscard]] bool cursorShown() const;
    [[nodiscard]] QString channelName(KorvanId::Raw id) const override;
    [[nodiscard]] QString channelUnits(KorvanId::Raw id) const override;
    [[nodiscard]] int decPlaces(KorvanId::Raw id) const override;

    void clearDataLogger();
    void setWindow(TimestampMs startTime, TimestampMs endTime);
    /// Moves the window by factor / 200 of its width (100 = half a window).
    void pan(double factor);
    void panCursor(double factor);
    /// Narrows the window by factor percent of its width (negative widens).
    void zoom(double factor);
    bool loadFromFile(QUrl filepath);
    bool saveToFile(QUrl filepath);
    bool saveVisibleWindowToFile(QUrl filepath);

signals:
    /// A log file did not load, with its name and the reason; the log shown
    /// before, its name and window stay as they were.
    void logLoadFailed(const QString& fileName, const QString& reason);

private slots:
    void onLogFileOpened();

private:
    void onPausedChanged(bool paused);
    void updateWindow();
    // Sets start, end and total in this order; end is at least start + 1 ms.
    void setVisibleWindow(double start, double end);
    void updateTimePerDivision();
    void clampWindow();

    DataLogger* m_dataLogger = nullptr;
    TimestampMs m_manualStartMs = 0;
    TimestampMs m_manualEndMs = 0;
    bool m_windowStartPinned = false;
    bool m_windowEndPinned = false;
    ChannelManagerCommon* m_channelManager = nullptr;
};
