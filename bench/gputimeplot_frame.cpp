// Time plot frames: pulling the series of 8 channels from the presenter,
// building the line strip and uploading it into a vertex buffer (QRhi's null
// backend, which copies like a host-visible buffer), paused over a full ring
// and live over a 10 s window, against memcpy of the same vertex bytes.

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

// A full ring of 8 channels, 10 ms apart, on a stopped clock.
struct PlotData
{
    explicit PlotData(bool paused)
    {
        bench::ensureApplication();
        logger.setClock([] { return qint64(0); });
        for (int k = 0; k < DataLogger::RingCapacity; ++k) {
            DataLogger::Batch batch;
            for (int c = 0; c < kChannels; ++c)
                batch.append({KorvanId(KorvanId::Raw(1000 + c)), QVariant(std::sin(0.001 * k + c) * 100.0)});
            logger.logValues(qulonglong(k * kStepMs), batch);
        }
        QCoreApplication::processEvents();
        if (paused) {
            presenter.set_paused(true);
            presenter.setWindow(logger.oldestRecordedData(), logger.newestRecordedData());
        }
    }

    // Paused with the whole ring as window, or following the last 10 s.
    template <bool Paused>
    static PlotData& instance()
    {
        static PlotData data(Paused);
        return data;
    }

    TimePlotInputs inputs() const
    {
        TimePlotInputs in;
        for (int c = 0; c < kChannels; ++c) {
            in.ids.append(KorvanId::Raw(1000 + c));
            in.colors.append(QColor::fromHsv(c * 40, 255, 255));
        }
        in.gridlineColor = Qt::gray;
        in.autoscaleIndex = 0;
        return in;
    }

    DataLogger logger{nullptr};
    DataLoggerPresenter presenter{&logger, nullptr};
};

// A dynamic vertex buffer of the null backend, grown like the plot's.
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

    void upload(const std::vector<timeplot::Vertex>& vertices)
    {
        const qint64 bytes = qint64(vertices.size() * sizeof(timeplot::Vertex));
        if (bytes > m_buffer->size()) {
            m_buffer->destroy();
            m_buffer->setSize(int(timeplot::grownBufferSize(m_buffer->size(), bytes)));
            m_buffer->create();
        }
        QRhiCommandBuffer* cb = nullptr;
        m_rhi->beginOffscreenFrame(&cb);
        QRhiResourceUpdateBatch* batch = m_rhi->nextResourceUpdateBatch();
        batch->updateDynamicBuffer(m_buffer.get(), 0, quint32(bytes), vertices.data());
        cb->resourceUpdate(batch);
        m_rhi->endOffscreenFrame();
    }

private:
    std::unique_ptr<QRhi> m_rhi;
    std::unique_ptr<QRhiBuffer> m_buffer;
};

template <bool Paused>
void BM_TimePlotFrame(benchmark::State& state)
{
    PlotData& data = PlotData::instance<Paused>();
    const TimePlotInputs inputs = data.inputs();
    TimePlotFrame frame;
    NullUpload gpu;
    // A first frame sizes the lists and the buffer; later ones of the same
    // size should not allocate.
    frame.synchronize(inputs, &data.presenter);
    gpu.upload(frame.buildVertices());
    std::size_t vertices = 0;
    const std::uint64_t allocationsBefore = bench::allocationCount();
    for (auto _ : state) {
        frame.synchronize(inputs, &data.presenter);
        const std::vector<timeplot::Vertex>& built = frame.buildVertices();
        gpu.upload(built);
        vertices = built.size();
        benchmark::ClobberMemory();
    }
    if (bench::allocationCountingAvailable())
        state.counters["allocsPerFrame"] =
            double(bench::allocationCount() - allocationsBefore) / double(state.iterations());
    state.counters["vertices"] = double(vertices);
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(vertices * sizeof(timeplot::Vertex)));
}

// memcpy of as many bytes as the frame above uploads.
template <bool Paused>
void BM_TimePlotFrameMemcpyBaseline(benchmark::State& state)
{
    PlotData& data = PlotData::instance<Paused>();
    TimePlotFrame frame;
    frame.synchronize(data.inputs(), &data.presenter);
    const std::vector<timeplot::Vertex> source = frame.buildVertices();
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
BENCHMARK(BM_TimePlotFrame<true>)->Name("TimePlot/PausedFullRing/frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotFrameMemcpyBaseline<false>)->Name("TimePlot/Live10s/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimePlotFrame<false>)->Name("TimePlot/Live10s/frame")->Unit(benchmark::kMicrosecond);
