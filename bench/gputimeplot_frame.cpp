// Time plot frames: pulling the series of 8 channels from the presenter into
// the plot's vertex groups and uploading what changed into a vertex buffer
// (QRhi's null backend, which copies like a host-visible buffer), against
// memcpy of the bytes of every vertex drawn. Paused over a full ring:
// an unchanged frame, and one whose window moves every frame (reduced to
// the plot's 1000 pixel columns). Panned over 6 000 and 60 000 samples,
// against memcpy of the bytes such a frame uploads. Live over 10 s and 60 s
// windows that follow one new sample per channel every frame (logged
// outside the frame's time), against memcpy of the new samples' vertex
// bytes.

#include "AllocationCounter.h"
#include "BenchApplication.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/datalogger/DataLogger.h"
#include "view/gpuplot/TimePlotFrame.h"

#include <QCoreApplication>

#include <QtGui/private/qrhinull_p.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kChannels = 8;
constexpr qint64 kStepMs = 10;
constexpr int kPlotWidth = 1000;

// A full ring of 8 channels, 10 ms apart, on a clock that the live case
// moves by hand.
struct PlotData
{
    explicit PlotData(bool paused)
    {
        bench::ensureApplication();
        logger.setClock([this] { return clockMs; });
        for (int k = 0; k < DataLogger::RingCapacity; ++k) {
            DataLogger::Batch batch;
            for (int c = 0; c < kChannels; ++c)
                batch.append({KorvanId(KorvanId::Raw(1000 + c)), QVariant(std::sin(0.001 * k + c) * 100.0)});
            logger.logValues(qulonglong(k * kStepMs), batch);
        }
        QCoreApplication::processEvents();
        nextK = DataLogger::RingCapacity;
        if (paused)
            presenter.set_paused(true);
        fullWindow();
    }

    // Paused with the whole ring as window, or following the last 10 s.
    template <bool Paused>
    static PlotData& instance()
    {
        static PlotData data(Paused);
        return data;
    }

    static TimePlotInputs inputs(int pixelWidth = kPlotWidth)
    {
        TimePlotInputs in;
        for (int c = 0; c < kChannels; ++c) {
            in.ids.append(KorvanId::Raw(1000 + c));
            in.colors.append(QColor::fromHsv(c * 40, 255, 255));
        }
        in.gridlineColor = Qt::gray;
        in.autoscaleIndex = 0;
        in.pixelWidth = pixelWidth;
        return in;
    }

    // Paused: the first `samples` samples of the ring (all of them when 0);
    // live: the last windowMs.
    void fullWindow(int samples = 0, double windowMs = 10000.0)
    {
        panSamples = samples;
        if (presenter.paused()) {
            presenter.setWindow(logger.oldestRecordedData(), samples > 0 ? logger.oldestRecordedData()
                                                                               + TimestampMs(samples - 1) * kStepMs
                                                                         : logger.newestRecordedData());
        } else {
            presenter.set_defaultRealTimeWindowMs(windowMs);
            presenter.unpinWindow();
        }
    }

    // Moves the window as the next frame sees it: paused by a pan of 10 ms
    // there and back, live by one new sample of every channel.
    void moveWindow()
    {
        if (presenter.paused()) {
            const TimestampMs shift = (++frames % 2) * kStepMs;
            const TimestampMs first = logger.oldestRecordedData() + shift;
            presenter.setWindow(first, panSamples > 0 ? first + TimestampMs(panSamples - 1) * kStepMs
                                                      : logger.newestRecordedData() - kStepMs + shift);
        } else {
            DataLogger::Batch batch;
            for (int c = 0; c < kChannels; ++c)
                batch.append({KorvanId(KorvanId::Raw(1000 + c)), QVariant(std::sin(0.001 * nextK + c) * 100.0)});
            logger.logValues(qulonglong(nextK++ * kStepMs), batch);
            // For every receiver: only that empties the queue, which one
            // receiver's events leave growing.
            QCoreApplication::sendPostedEvents();
            presenter.unpinWindow();
        }
    }

    qint64 clockMs = 0;
    qint64 frames = 0;
    qint64 nextK = 0;
    int panSamples = 0;
    DataLogger logger{nullptr};
    DataLoggerPresenter presenter{&logger, nullptr};
};

// A dynamic vertex buffer of the null backend, grown and filled like the
// plot's: only what changed, everything after a new buffer.
class NullUpload
{
public:
    NullUpload()
    {
        QRhiNullInitParams params;
        m_rhi.reset(QRhi::create(QRhi::Null, &params));
        m_buffer.reset(m_rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::VertexBuffer,
                                        quint32(timeplot::kInitialVertexBufferBytes)));
        m_buffer->create();
    }

    void upload(TimePlotFrame& frame)
    {
        const qint64 bytes = qint64(frame.bufferVertexCount()) * qint64(sizeof(timeplot::Vertex));
        if (bytes > m_buffer->size()) {
            m_buffer->destroy();
            m_buffer->setSize(int(timeplot::grownBufferSize(m_buffer->size(), bytes)));
            m_buffer->create();
            m_stale = true;
        }
        QRhiCommandBuffer* cb = nullptr;
        m_rhi->beginOffscreenFrame(&cb);
        QRhiResourceUpdateBatch* batch = m_rhi->nextResourceUpdateBatch();
        for (const TimePlotFrame::Upload& upload : frame.uploads(m_stale))
            batch->updateDynamicBuffer(m_buffer.get(), quint32(upload.offset * qsizetype(sizeof(timeplot::Vertex))),
                                       quint32(upload.vertices.size() * sizeof(timeplot::Vertex)),
                                       upload.vertices.data());
        frame.markUploaded();
        m_stale = false;
        cb->resourceUpdate(batch);
        m_rhi->endOffscreenFrame();
    }

private:
    std::unique_ptr<QRhi> m_rhi;
    std::unique_ptr<QRhiBuffer> m_buffer;
    bool m_stale = true;
};

// Window: paused, the samples in it (0: all); live, its seconds.
template <bool Paused, bool Moving, int Window>
void BM_TimePlotFrame(benchmark::State& state)
{
    PlotData& data = PlotData::instance<Paused>();
    data.fullWindow(Paused ? Window : 0, Paused ? 10000.0 : 1000.0 * Window);
    const TimePlotInputs inputs = PlotData::inputs();
    TimePlotFrame frame;
    NullUpload gpu;
    // A first frame sizes the arrays and the buffer; later ones of the same
    // size should not allocate.
    frame.synchronize(inputs, &data.presenter);
    gpu.upload(frame);
    if (Moving) {
        data.moveWindow();
        frame.synchronize(inputs, &data.presenter);
        gpu.upload(frame);
    }
    std::size_t vertices = 0;
    const std::uint64_t allocationsBefore = bench::allocationCount();
    for (auto _ : state) {
        if constexpr (Paused) {
            if (Moving)
                data.moveWindow();
        } else {
            // The frame's time leaves out logging the new samples, which the
            // logger's own benchmarks measure.
            state.PauseTiming();
            data.moveWindow();
            state.ResumeTiming();
        }
        frame.synchronize(inputs, &data.presenter);
        gpu.upload(frame);
        vertices = std::size_t(frame.vertexCount());
        benchmark::ClobberMemory();
    }
    if (bench::allocationCountingAvailable())
        state.counters["allocsPerFrame"] =
            double(bench::allocationCount() - allocationsBefore) / double(state.iterations());
    state.counters["vertices"] = double(vertices);
    data.fullWindow();
}

// memcpy of the vertex bytes a panned frame over Samples samples uploads.
template <int Samples>
void BM_TimePlotPannedUploadBaseline(benchmark::State& state)
{
    PlotData& data = PlotData::instance<true>();
    data.fullWindow(Samples);
    const TimePlotInputs inputs = PlotData::inputs();
    TimePlotFrame frame;
    frame.synchronize(inputs, &data.presenter);
    frame.markUploaded();
    data.moveWindow();
    frame.synchronize(inputs, &data.presenter);
    std::vector<timeplot::Vertex> source;
    for (const TimePlotFrame::Upload& upload : frame.uploads(false))
        source.insert(source.end(), upload.vertices.begin(), upload.vertices.end());
    std::vector<timeplot::Vertex> target(source.size());
    const std::size_t bytes = source.size() * sizeof(timeplot::Vertex);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(source.size());
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
    data.fullWindow();
}

// memcpy of the vertex bytes of one live frame's new samples: one per channel.
void BM_TimePlotLiveNewBytes(benchmark::State& state)
{
    const std::vector<timeplot::Vertex> source(kChannels, timeplot::Vertex{1.0f, 2.0f, 3u});
    std::vector<timeplot::Vertex> target(source.size());
    const std::size_t bytes = source.size() * sizeof(timeplot::Vertex);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
}

// memcpy of the bytes of every vertex drawn: every sample of the window
// as one vertex, as a frame that reduces nothing would upload.
template <bool Paused>
void BM_TimePlotFrameMemcpyBaseline(benchmark::State& state)
{
    PlotData& data = PlotData::instance<Paused>();
    data.fullWindow();
    TimePlotFrame frame;
    frame.synchronize(PlotData::inputs(0), &data.presenter);
    const std::vector<timeplot::Vertex> source = frame.drawnVertices();
    std::vector<timeplot::Vertex> target(source.size());
    const std::size_t bytes = source.size() * sizeof(timeplot::Vertex);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(source.size());
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
}

} // namespace

BENCHMARK(BM_TimePlotFrameMemcpyBaseline<true>)->Name("TimePlot/PausedFullRing/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotFrame<true, false, 0>)->Name("TimePlot/PausedFullRing/frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotFrame<true, true, 0>)->Name("TimePlot/PausedFullRing/panned")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotPannedUploadBaseline<6000>)->Name("TimePlot/Panned6k/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotFrame<true, true, 6000>)->Name("TimePlot/Panned6k/frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotPannedUploadBaseline<60000>)->Name("TimePlot/Panned60k/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotFrame<true, true, 60000>)->Name("TimePlot/Panned60k/frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotFrameMemcpyBaseline<false>)->Name("TimePlot/Live10s/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotLiveNewBytes)->Name("TimePlot/Live10s/newbytes")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotFrame<false, true, 10>)->Name("TimePlot/Live10s/frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotFrame<false, true, 60>)->Name("TimePlot/Live60s/frame")->Unit(benchmark::kMicrosecond);
