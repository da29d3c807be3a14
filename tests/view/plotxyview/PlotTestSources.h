#pragma once

#include <QHash>
#include <QList>
#include <QThread>

#include <utility>

#include "presenter/datalogger/PlotDataSource.h"
#include "service/channels/ChannelManagerCommon.h"

// A data source that serves fixed XY lists per data index and y channel and
// records the calls the plot makes.
class RecordingSource : public PlotDataSource
{
    Q_OBJECT

public:
    // One setCursorFromValue() call, with the thread it came in on, so a test can check where the
    // plot makes it.
    struct CursorCall
    {
        DataIndex index;
        KorvanId::Raw id;
        double value;
        QThread* thread;
    };

    using PlotDataSource::PlotDataSource;

    DataIndexFlags flags{};
    // Keyed by data index and y channel. The x channel is not part of the key, so a list is served
    // whichever x is asked for.
    QHash<QPair<int, KorvanId::Raw>, PlotSeriesData> series;
    QHash<KorvanId::Raw, QString> names;
    QHash<KorvanId::Raw, int> places;
    // Returned for every data index and channel alike.
    double cursorValue = 0.0;
    // Looked up by the first channel id alone; index, second id and value are ignored. An unset id
    // gives 0.
    QHash<KorvanId::Raw, double> valuesAtCursor;
    QList<CursorCall> cursorCalls;
    QList<std::pair<DataIndex, int>> offsets;
    QHash<int, std::pair<QColor, QColor>> traceColors;
    // Mutable because getXYSeries() is const; it also counts requests that find no list.
    mutable int xyCalls = 0;

    // Replaces the whole set: after offer({0, 2}) only 0 and 2 are available, whatever was offered
    // before. The numbers index the flags directly without a range check, so they must be valid
    // data indexes.
    void offer(std::initializer_list<int> indexes)
    {
        flags.fill(false);
        for (int k : indexes)
            flags[std::size_t(k)] = true;
    }

    void getTimeSeries(DataIndex, KorvanId::Raw, PlotSeriesData&) const override {}
    void getXYSeries(DataIndex index, KorvanId::Raw, KorvanId::Raw yId, PlotSeriesData& out) const override
    {
        ++xyCalls;
        const auto it = series.constFind({int(index), yId});
        // Without a matching list, out is left as the caller passed it; it is not cleared.
        if (it != series.constEnd())
            out = *it;
    }
    [[nodiscard]] ValueRange getValueRange(DataIndex, KorvanId::Raw) const override { return {}; }
    [[nodiscard]] double getValueAtTime(DataIndex, KorvanId::Raw, TimestampMs) const override { return 0.0; }
    [[nodiscard]] double getValueAtValue(DataIndex, KorvanId::Raw id, KorvanId::Raw, double) const override
    {
        return valuesAtCursor.value(id);
    }
    [[nodiscard]] double getCursorValue(DataIndex, KorvanId::Raw) const override { return cursorValue; }
    [[nodiscard]] DataIndexFlags availableDataIndexes() const override { return flags; }
    [[nodiscard]] TraceColors getTraceColors(DataIndex index) const override
    {
        const auto it = traceColors.constFind(int(index));
        // An index without an entry gets default-constructed colours.
        return it == traceColors.constEnd() ? TraceColors() : TraceColors(*it);
    }
    void setCursorFromTimeValue(DataIndex, double) override {}
    void setCursorFromValue(DataIndex index, KorvanId::Raw id, double value) override
    {
        cursorCalls.append({index, id, value, QThread::currentThread()});
    }
    void offsetCursorLogPosition(DataIndex index, KorvanId::Raw, int offset) override
    {
        offsets.append({index, offset});
    }
    [[nodiscard]] QString channelName(KorvanId::Raw id) const override { return names.value(id); }
    [[nodiscard]] QString channelUnits(KorvanId::Raw) const override { return QStringLiteral("u"); }
    // Falls back to 2 places while FakeCatalogue falls back to 1, so the number shows which of the
    // two was asked.
    [[nodiscard]] int decPlaces(KorvanId::Raw id) const override { return places.value(id, 2); }

    // Emits in the calling thread, with the reason chosen by the test.
    void announce(PlotUpdateReason reason) { emit updated(reason); }
};

// A channel catalogue that knows only decimal places, and counts the asks.
class FakeCatalogue : public ChannelManagerCommon
{
    Q_OBJECT

public:
    QHash<KorvanId::Raw, int> places;
    // Counts decPlaces() calls only, including those for ids not in places.
    int asked = 0;

    QString name(KorvanId::Raw) override { return {}; }
    QString variableName(KorvanId::Raw) override { return {}; }
    QString displayValue(KorvanId::Raw, QVariant, bool) override { return {}; }
    QString units(KorvanId::Raw) override { return {}; }
    int decPlaces(KorvanId::Raw id) override
    {
        ++asked;
        return places.value(id, 1);
    }
    // Raw and displayed values are the same here, so conversions in either direction change
    // nothing.
    double value(KorvanId::Raw, double raw) override { return raw; }
    double rawValue(KorvanId::Raw, double value) override { return value; }
    AccessLevel::Level accessLevel(KorvanId::Raw) override { return AccessLevel::Level::All; }
    QByteArray getPreferencesDatabaseAsBytes() const override { return {}; }
    void setPreferencesDatabaseFromBytes(QByteArray) override {}
    bool exportEnabled(KorvanId::Raw) override { return false; }
};
