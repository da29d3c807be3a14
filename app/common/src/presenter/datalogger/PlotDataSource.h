#pragma once

#include "presenter/datalogger/PlotSeriesData.h"
#include "core/KorvanId.h"
#include "service/datalogger/TimestampMs.h"
#include "service/datalogger/ValueRange.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// \brief What every plot reads its data from: time and XY series, value
// ranges, values at a time or at the cursor, the cursor, channel metadata.
//
// Threads: updated and cursorTimeMsChanged are emitted on the GUI thread.
// getTimeSeries, getXYSeries, getValueRange, getValueAtTime, getValueAtValue,
// getCursorValue, availableDataIndexes, getTraceColors, channelName,
// channelUnits and decPlaces may be called on Qt Quick's render thread while
// the GUI thread is blocked in the scene graph's synchronisation; an
// implementation that holds shared data makes them safe there. The cursor
// setters are called on the GUI thread only.
class PlotDataSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double cursorTimeMs READ cursorTimeMs NOTIFY cursorTimeMsChanged)

public:
    enum DataIndex {
        INDEX_REALTIME_FIXED_WINDOW = 0,
        INDEX_REFERENCE = 1,
        INDEX_ADDITIONAL_REFERENCE_FIRST = 2,
        INDEX_ADDITIONAL_REFERENCE_0 = 2,
        INDEX_ADDITIONAL_REFERENCE_1 = 3,
        INDEX_ADDITIONAL_REFERENCE_2 = 4,
        INDEX_ADDITIONAL_REFERENCE_3 = 5,
        INDEX_ADDITIONAL_REFERENCE_4 = 6,
        INDEX_ADDITIONAL_REFERENCE_5 = 7,
        INDEX_ADDITIONAL_REFERENCE_6 = 8,
        INDEX_ADDITIONAL_REFERENCE_7 = 9,
        INDEX_ADDITIONAL_REFERENCE_8 = 10,
        INDEX_ADDITIONAL_REFERENCE_9 = 11,
        INDEX_ADDITIONAL_REFERENCE_10 = 12,
        INDEX_ADDITIONAL_REFERENCE_11 = 13,
        INDEX_ADDITIONAL_REFERENCE_12 = 14,
        INDEX_ADDITIONAL_REFERENCE_LAST = 14,
        INDEX_ADDITIONAL_REFERENCE_BEST = 15,
        INDEX_UNKNOWN = 16,
        INDEX_COUNT = 17,
        INDEX_ADDITIONAL_REFERENCE_COUNT = 13,
    };
    Q_ENUM(DataIndex)

    enum PlotUpdateReason {
        UPDATE_CLEARED = 0,
        UPDATE_CURSOR = 1,
        UPDATE_STATIC_DATA = 4,
        UPDATE_WINDOW = 5,
        UPDATE_NEW_DATA = 6,
        UPDATE_PAN_ZOOM = 8,
    };
    Q_ENUM(PlotUpdateReason)

    using DataIndexFlags = std::array<bool, INDEX_COUNT>;
    /// Trace colours on a dark and on a light background.
    using TraceColors = std::optional<std::pair<QColor, QColor>>;

    explicit PlotDataSource(QObject* parent = nullptr);

    [[nodiscard]] double cursorTimeMs() const { return m_cursorTimeMs; }

    /// (time, value) pairs of the channel into out.y, times in ms relative to
    /// the end of the visible window (0 = window end, negative = earlier).
    virtual void getTimeSeries(DataIndex index, KorvanId::Raw id, PlotSeriesData& out) const = 0;
    /// Values of xId into out.x and of yId into out.y, pair by pair.
    virtual void getXYSeries(DataIndex index, KorvanId::Raw xId, KorvanId::Raw yId, PlotSeriesData& out) const = 0;
    /// The channel's range for autoscaling, in displayed units.
    [[nodiscard]] virtual ValueRange getValueRange(DataIndex index, KorvanId::Raw id) const = 0;
    [[nodiscard]] virtual double getValueAtTime(DataIndex index, KorvanId::Raw id, TimestampMs time) const = 0;
    [[nodiscard]] virtual double getValueAtValue(DataIndex index, KorvanId::Raw id, KorvanId::Raw valueId,
                                                 double value) const = 0;
    [[nodiscard]] virtual double getCursorValue(DataIndex index, KorvanId::Raw id) const = 0;
    /// One flag per DataIndex below INDEX_COUNT: whether the source holds it.
    [[nodiscard]] virtual DataIndexFlags availableDataIndexes() const = 0;
    /// None: the plot draws each series in its own colour.
    [[nodiscard]] virtual TraceColors getTraceColors(DataIndex index) const;
    virtual void setCursorFromTimeValue(DataIndex index, double time) = 0;
    virtual void setCursorFromValue(DataIndex index, KorvanId::Raw id, double value) = 0;
    virtual void offsetCursorLogPosition(DataIndex index, KorvanId::Raw id, int offset) = 0;
    [[nodiscard]] virtual QString channelName(KorvanId::Raw id) const = 0;
    [[nodiscard]] virtual QString channelUnits(KorvanId::Raw id) const = 0;
    [[nodiscard]] virtual int decPlaces(KorvanId::Raw id) const = 0;

signals:
    void cursorTimeMsChanged(double cursorTimeMs);
    void updated(PlotDataSource::PlotUpdateReason reason);

protected:
    /// Stores and emits cursorTimeMsChanged when the value differs.
    bool set_cursorTimeMs(double cursorTimeMs);

private:
    double m_cursorTimeMs = 0.0;
};
