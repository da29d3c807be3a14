// libFuzzer target: any bytes as a data log file the user opens. A file that
// cannot be read changes nothing; one that loads serves the window, pan,
// zoom and the plot queries (the time plot's frame reduced to a few pixel
// columns among them), and saves and reads back as it was loaded.
#include "FuzzSupport.h"

#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/datalogger/DataLogFile.h"
#include "service/datalogger/DataLogger.h"
#include "view/gpuplot/TimePlotFrame.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int MaxChannels = 16;

struct Setup
{
    QCoreApplication& app = fuzz::application();
    QTemporaryDir dir;
    QString input = dir.filePath(QStringLiteral("input.dlf"));
    QString saved = dir.filePath(QStringLiteral("saved.dlf"));
    DataLogger logger{nullptr};
    DataLoggerPresenter presenter{&logger, nullptr};

    Setup()
    {
        logger.setClock([] { return qint64(0); });
        // Each channel's arrays hold the whole ring: few channels keep runs fast.
        logger.setMaxChannels(MaxChannels);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    {
        QFile file(setup.input);
        fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    DataLogFile::Content content;
    QString error;
    const bool readable = DataLogFile::read(setup.input, MaxChannels, content, error);
    fuzz::require(readable || !error.isEmpty());

    DataLogger& logger = setup.logger;
    DataLoggerPresenter& p = setup.presenter;
    logger.set_recordNewData(true); // a load before stopped recording
    logger.clear();
    logger.logValues(1000, {{KorvanId(7), QVariant(1.0)}});
    const bool loaded = p.loadFromFile(QUrl::fromLocalFile(setup.input));
    fuzz::require(!loaded || readable);
    if (!loaded) {
        // The log before stays.
        fuzz::require(logger.sampleCount() == 1 && logger.newestRecordedData() == 1000);
        return 0;
    }
    fuzz::require(kv::isHeldTimestamp(logger.oldestRecordedData()) && kv::isHeldTimestamp(logger.newestRecordedData()));

    PlotSeriesData out;
    TimePlotInputs plot;
    plot.pixelWidth = 37;
    for (const quint32 id : std::as_const(content.ids))
        plot.ids.append(id);
    TimePlotFrame frame;
    const auto queries = [&] {
        for (const quint32 id : std::as_const(content.ids)) {
            p.getTimeSeries(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, id, out);
            (void)p.getValueRange(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, id);
            (void)p.getCursorValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, id);
        }
        // After the grid, each line strip holds at most every sample, or
        // four points per column and side, and one more where a trace wraps
        // in its ring.
        frame.synchronize(plot, &p);
        const qsizetype perTrace = std::max<qsizetype>(logger.sampleCount(), 4 * (37 + 2)) + 1;
        const auto draws = frame.draws();
        for (std::size_t i = 0; i < draws.size(); ++i) {
            fuzz::require(draws[i].first + draws[i].count <= frame.bufferVertexCount());
            fuzz::require(i == 0 || draws[i].count <= perTrace);
        }
        if (content.ids.size() >= 2) {
            p.getXYSeries(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, content.ids.at(0), content.ids.at(1), out);
            fuzz::require(out.x.size() == out.y.size());
        }
    };
    queries();
    p.setCursorFromTimeValue(PlotDataSource::INDEX_REALTIME_FIXED_WINDOW, double(logger.newestRecordedData()));
    p.pan(-100);
    p.pan(250);
    p.zoom(50);
    p.zoom(-400);
    queries();
    p.panCursor(30);
    logger.updateHistoricValues(logger.oldestRecordedData());

    fuzz::require(logger.saveToFile(setup.saved));
    DataLogFile::Content back;
    fuzz::require(DataLogFile::read(setup.saved, MaxChannels, back, error));
    fuzz::require(back.timestamps == content.timestamps && back.ids == content.ids);
    return 0;
}
