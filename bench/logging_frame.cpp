// The logging page at work: per iteration one batch of 32 channel values
// logged, the presenter's update delivered and one frame of a page of 4 time
// plots by 8 channels, rendered by Qt Quick's software renderer into an
// image, against the same batch and frame of a page without plots. The GPU
// plots draw nothing under the software renderer, so the difference is the
// page's QML side: legends, bindings and the presenter's update.

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>

#include "QuickPage.h"
#include "VehicleSimulator.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/datalogger/DataLogger.h"

namespace {

constexpr int kPlots = 4;
constexpr int kChannelsPerPlot = 8;
constexpr int kChannels = kPlots * kChannelsPerPlot;

// A window with a DataLoggingView over its own presenters, catalogue and
// logger; with plots, one group whose page shows the 32 channels.
struct LoggingPage : bench::QuickPage
{
    explicit LoggingPage(bool withPlots)
    {
        if (withPlots)
            makePage();
        QQmlContext* context = engine.rootContext();
        context->setContextProperty(QStringLiteral("dataLoggerPresenter"), &presenter);
        context->setContextProperty(QStringLiteral("windowIndex"), QVariant(0));
        show("DataLoggingView");
        // The legends are made asynchronously.
        for (int i = 0; i < 20; ++i) {
            feed();
            window.grabWindow();
        }
    }

    void makePage()
    {
        using Cmd = ConfigurationCommand::Cmd;
        const auto modify = [&](Cmd cmd, const QString& path, const QVariant& value = {}) {
            config.modify(cmd, path, value, ConfigurationPresenter::Client);
        };
        const QString pagePath = QStringLiteral("loggingGroups[0].pages[0]");
        modify(Cmd::Append, QStringLiteral("loggingGroups"));
        modify(Cmd::Resize, QStringLiteral("loggingGroups[0].pages"), 1);
        modify(Cmd::Resize, pagePath + QStringLiteral(".components"), kPlots);
        for (int p = 0; p < kPlots; ++p) {
            const QString component = pagePath + QStringLiteral(".components[%1]").arg(p);
            modify(Cmd::Edit, component + QStringLiteral(".type"), 7);
            modify(Cmd::Edit, component + QStringLiteral(".splitRatio"), 0.25);
            for (int c = 0; c < kChannelsPerPlot; ++c)
                modify(Cmd::Edit, component + QStringLiteral(".timePlot.channelId%1").arg(c + 1),
                       ids.at(p * kChannelsPerPlot + c));
        }
    }

    // Every channel once with a new value, logged, and the update delivered.
    void feed()
    {
        ++step;
        DataLogger::Batch batch;
        batch.reserve(kChannels);
        for (int i = 0; i < kChannels; ++i)
            batch.append({KorvanId(ids.at(i)), QVariant(100.0 * std::sin(0.01 * step + i))});
        logger.logValues(qulonglong(1000 + 20 * step), batch);
        QCoreApplication::processEvents();
    }

    template <bool WithPlots>
    static LoggingPage& instance()
    {
        static LoggingPage* page = new LoggingPage(WithPlots);
        return *page;
    }

    DataLogger logger{&channels};
    DataLoggerPresenter presenter{&logger, &channels};
    const QList<quint32> ids = sim::VehicleSimulator(kChannels).channelIds();
    int step = 0;
};

template <bool WithPlots>
void runFrames(benchmark::State& state)
{
    LoggingPage& page = LoggingPage::instance<WithPlots>();
    for (auto _ : state) {
        page.feed();
        QImage frame = page.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_LoggingFrameEmptyPage(benchmark::State& state)
{
    runFrames<false>(state);
}
BENCHMARK(BM_LoggingFrameEmptyPage)->Unit(benchmark::kMillisecond);

void BM_LoggingFrame4Plots8Channels(benchmark::State& state)
{
    runFrames<true>(state);
}
BENCHMARK(BM_LoggingFrame4Plots8Channels)->Unit(benchmark::kMillisecond);

} // namespace
