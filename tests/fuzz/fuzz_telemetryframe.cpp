// libFuzzer target: binary WebSocket messages of the telemetry service as a
// peer may send them, through the client into the data logger and the plot
// queries. An input holds one or more messages, each after its length as two
// bytes (little-endian); an input of fewer than two bytes is one message.
// Whatever arrives, the logger keeps times it can hold and every query of
// the plots answers without undefined behaviour.
#include "FuzzSupport.h"

#include "links/TelemetryClient.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/datalogger/DataLogger.h"

#include <QList>
#include <QMetaObject>

#include <limits>

namespace {

constexpr KorvanId::Raw kIds[] = {1, 2, 101, (1u << 24) | 101};
constexpr int MaxChannels = 16;

struct Setup
{
    QCoreApplication& app = fuzz::application();
    TelemetryClient client;
    DataLogger logger{nullptr};
    DataLoggerPresenter presenter{&logger, nullptr};

    Setup()
    {
        logger.setClock([] { return qint64(0); });
        // Each channel's arrays hold the whole ring: few channels keep runs fast.
        logger.setMaxChannels(MaxChannels);
        QObject::connect(&client, &TelemetryClient::liveValuesReceived, &logger, &DataLogger::logValues);
    }
};

QList<QByteArray> messages(const QByteArray& input)
{
    if (input.size() < 2)
        return {input};
    QList<QByteArray> result;
    qsizetype at = 0;
    while (at + 2 <= input.size()) {
        const qsizetype length = quint8(input[at]) | (qsizetype(quint8(input[at + 1])) << 8);
        at += 2;
        result.append(input.mid(at, length));
        at += length;
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    setup.logger.clear();
    setup.presenter.set_paused(false);
    for (const QByteArray& message : messages(fuzz::bytes(data, size)))
        QMetaObject::invokeMethod(&setup.client, "onBinaryMessageReceived", Q_ARG(QByteArray, message));
    QCoreApplication::processEvents();

    const TimestampMs newest = setup.logger.newestRecordedData();
    const TimestampMs oldest = setup.logger.oldestRecordedData();
    fuzz::require(kv::isHeldTimestamp(newest) && kv::isHeldTimestamp(oldest));

    DataLoggerPresenter& p = setup.presenter;
    PlotSeriesData out;
    const auto queries = [&] {
        for (const KorvanId::Raw id : kIds) {
            p.getTimeSeries(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, id, out);
            (void)p.getValueRange(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, id);
            (void)p.getCursorValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, id);
        }
        p.getXYSeries(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, kIds[0], kIds[1], out);
        fuzz::require(out.x.size() == out.y.size());
    };
    // Following the newest data, then paused over the whole log.
    queries();
    p.set_paused(true);
    p.setWindow(oldest, newest);
    p.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, double(newest));
    queries();
    p.pan(150);
    p.zoom(-300);
    p.zoom(90);
    queries();
    setup.logger.updateHistoricValues(newest);
    return 0;
}
