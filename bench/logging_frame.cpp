// The logging page at work: per iteration one batch of 32 channel values
// logged, the presenter's update delivered and one frame of a page of 4 time
// plots by 8 channels, rendered by Qt Quick's software renderer into an
// image, against the same batch and frame of a page without plots. The GPU
// plots draw nothing under the software renderer, so the difference is the
// page's QML side: legends, bindings and the presenter's update.

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "BenchApplication.h"
#include "QmlTypes.h"
#include "VehicleSimulator.h"
#include "constants.pb.h"
#include "messages_vireloop.pb.h"
#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/DataLogger.h"

namespace {

constexpr int kPlots = 4;
constexpr int kChannelsPerPlot = 8;
constexpr int kChannels = kPlots * kChannelsPerPlot;

// A window with a DataLoggingView over its own presenters, catalogue and
// logger; with plots, one group whose page shows the 32 channels.
struct LoggingPage
{
    explicit LoggingPage(bool withPlots)
    {
        QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
        QFile::copy(QStringLiteral(VIRELOOP_CHANNELS_DB), dir.filePath("channels.db"));
        channels.setChannelsDatabaseFilePath(dir.filePath("channels.db"));
        channels.setPreferencesDatabaseFilePath(dir.filePath("prefs.db"));
        channels.loadFixedChannelsFromDatabaseFile();
        config.setBinaryClientConfiguration(std::make_shared<api::VireloopClientConfig>());
        if (withPlots)
            makePage();
        registerQmlTypes();

        engine.addImportPath(QStringLiteral("qrc:/modules"));
        QQmlContext* context = engine.rootContext();
        context->setContextProperty(QStringLiteral("config"), &config);
        context->setContextProperty(QStringLiteral("channelManager"), &channels);
        context->setContextProperty(QStringLiteral("dataLoggerPresenter"), &presenter);
        context->setContextProperty(QStringLiteral("windowIndex"), QVariant(0));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport \"qrc:/qml/views\"\nDataLoggingView {}\n", QUrl());
        page.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!page)
            qFatal("%s", qPrintable(component.errorString()));
        window.resize(1280, 720);
        page->setParentItem(window.contentItem());
        page->setSize(window.size());
        window.show();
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

    // Kept until exit, like the application: Qt Quick's render loop is gone
    // by the time static objects are destroyed.
    template <bool WithPlots>
    static LoggingPage& instance()
    {
        static LoggingPage* page = new LoggingPage(WithPlots);
        return *page;
    }

    // Before every other member: they need the application.
    struct Application
    {
        Application()
        {
            bench::ensureApplication();
            static const bool software = [] {
                QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
                return true;
            }();
            Q_UNUSED(software)
        }
    } application;
    QTemporaryDir dir;
    ChannelManager channels{QString(), QStringLiteral("en")};
    ConfigurationPresenter config{&channels, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor()};
    DataLogger logger{&channels};
    DataLoggerPresenter presenter{&logger, &channels};
    const QList<quint32> ids = sim::VehicleSimulator(kChannels).channelIds();
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> page;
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
