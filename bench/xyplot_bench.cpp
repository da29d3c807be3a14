// XY plots: a GPU XY frame (8 channels against an x channel over a full ring,
// paused, as lines and as dots) built and uploaded on QRhi's null backend
// against memcpy of its vertex bytes; the ticks of both axes against
// formatting the same major values; painting 16 series of 6000 points into an
// image against drawPolyline of the same points.

#include "AllocationCounter.h"
#include "BenchApplication.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/datalogger/DataLogger.h"
#include "view/gpuplot/XyPlotFrame.h"
#include "view/plotxyview/AxisTicks.h"
#include "view/plotxyview/PlotConfig.h"
#include "view/plotxyview/XYPlotPainter.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <QtGui/private/qrhinull_p.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times three stages of XY plotting, each beside a cheaper operation on the same data: building
// and uploading GPU vertices, generating axis ticks, and painting series into an image. The GPU
// cases share one paused logger and presenter, filled on first use, and select lines or dots
// through a template flag that ends up in the frame's inputs. The painting cases share a generated
// plot state instead and need no logger. Setup, and the first pass of the GPU frame case, stay
// outside the timed loops.
constexpr int kChannels = 8;
constexpr KorvanId::Raw kXChannel = 2000;

// A full ring of an x channel and 8 channels, paused over the whole ring.
struct XyData
{
    XyData()
    {
        bench::ensureApplication();
        logger.setClock([] { return qint64(0); });
        // One batch per ring slot, stamped 10 apart, so the ring ends up exactly full.
        for (int k = 0; k < DataLogger::RingCapacity; ++k) {
            DataLogger::Batch batch;
            // A sawtooth over the x range of inputs(): k = 270 gives 99.9 and k = 271 wraps to
            // 0.27.
            batch.append({KorvanId(kXChannel), QVariant(std::fmod(k * 0.37, 100.0))});
            for (int c = 0; c < kChannels; ++c)
                batch.append({KorvanId(KorvanId::Raw(2001 + c)), QVariant(std::sin(0.001 * k + c) * 100.0)});
            logger.logValues(qulonglong(k * 10), batch);
        }
        // Events already posted are handled before the presenter is paused.
        QCoreApplication::processEvents();
        presenter.set_paused(true);
        // Set once all batches are logged, so the window reaches from the first kept sample to the
        // last.
        presenter.setWindow(logger.oldestRecordedData(), logger.newestRecordedData());
    }

    static XyData& instance()
    {
        // Filled once and shared by the frame cases and their baselines, so both sides of a
        // comparison see the same samples.
        static XyData data;
        return data;
    }

    static XyPlotInputs inputs(bool connect)
    {
        XyPlotInputs in;
        in.xChannelId = kXChannel;
        in.xValueMax = 100;
        in.valueMin = -100;
        in.valueMax = 100;
        in.autoscaleIndex = -1;
        in.connectPoints = connect;
        for (int c = 0; c < kChannels; ++c) {
            in.ids.append(KorvanId::Raw(2001 + c));
            // Hues run from 0 to 280 in steps of 40, inside the range below 360 that fromHsv
            // accepts.
            in.colors.append(QColor::fromHsv(c * 40, 255, 255));
        }
        in.gridlineColor = Qt::gray;
        return in;
    }

    // Declared before the presenter, which is given its address and is therefore also destroyed
    // first.
    DataLogger logger{nullptr};
    DataLoggerPresenter presenter{&logger, nullptr};
};

// Two dynamic vertex buffers of the null backend, grown like the plot's.
class NullUpload
{
public:
    NullUpload()
    {
        QRhiNullInitParams params;
        m_rhi.reset(QRhi::create(QRhi::Null, &params));
        for (auto& buffer : m_buffers) {
            buffer.reset(m_rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::VertexBuffer,
                                          quint32(xyplot::kInitialVertexBufferBytes)));
            buffer->create();
        }
    }

    // Puts both lists into one update batch and submits it in an offscreen frame of its own. Any
    // buffer growth happens in put(), before the batch reaches the command buffer.
    void upload(const std::vector<timeplot::Vertex>& lines, const std::vector<timeplot::Vertex>& points)
    {
        QRhiCommandBuffer* cb = nullptr;
        m_rhi->beginOffscreenFrame(&cb);
        QRhiResourceUpdateBatch* batch = m_rhi->nextResourceUpdateBatch();
        put(batch, *m_buffers[0], lines);
        put(batch, *m_buffers[1], points);
        cb->resourceUpdate(batch);
        m_rhi->endOffscreenFrame();
    }

private:
    static void put(QRhiResourceUpdateBatch* batch, QRhiBuffer& buffer, const std::vector<timeplot::Vertex>& list)
    {
        // An empty list queues no update and leaves its buffer as it is.
        if (list.empty())
            return;
        const qint64 bytes = qint64(list.size() * sizeof(timeplot::Vertex));
        // Buffers grow but never shrink. Recreating one loses its contents, which does no harm
        // because the whole list is written again from offset 0.
        if (bytes > buffer.size()) {
            buffer.destroy();
            buffer.setSize(quint32(timeplot::grownBufferSize(buffer.size(), bytes)));
            buffer.create();
        }
        batch->updateDynamicBuffer(&buffer, 0, quint32(bytes), list.data());
    }

    // Declared ahead of the buffers so that they are destroyed before the rhi that made them.
    std::unique_ptr<QRhi> m_rhi;
    std::unique_ptr<QRhiBuffer> m_buffers[2];
};

std::size_t frameBytes(const XyPlotFrame& frame)
{
    return (frame.lineVertices().size() + frame.pointVertices().size()) * sizeof(timeplot::Vertex);
}

// Connect selects lines or dots. Each timed pass repeats the full path: synchronize with the
// presenter, build the vertices, upload both lists.
template <bool Connect>
void BM_XyFrame(benchmark::State& state)
{
    XyData& data = XyData::instance();
    const XyPlotInputs inputs = XyData::inputs(Connect);
    XyPlotFrame frame;
    NullUpload gpu;
    // One untimed pass first, so that vertex lists and GPU buffers have already grown to size. The
    // allocation count is read after it and thus reflects repeated frames, not the first.
    frame.synchronize(inputs, &data.presenter);
    frame.build();
    gpu.upload(frame.lineVertices(), frame.pointVertices());
    const std::uint64_t allocationsBefore = bench::allocationCount();
    for (auto _ : state) {
        frame.synchronize(inputs, &data.presenter);
        frame.build();
        gpu.upload(frame.lineVertices(), frame.pointVertices());
        benchmark::ClobberMemory();
    }
    // The counter is left out when allocations cannot be counted, rather than shown as zero. 20
    // allocations over 10 iterations would read as 2.
    if (bench::allocationCountingAvailable())
        state.counters["allocsPerFrame"] =
            double(bench::allocationCount() - allocationsBefore) / double(state.iterations());
    state.counters["vertices"] = double(frameBytes(frame) / sizeof(timeplot::Vertex));
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(frameBytes(frame)));
}

template <bool Connect>
void BM_XyFrameMemcpyBaseline(benchmark::State& state)
{
    XyData& data = XyData::instance();
    XyPlotFrame frame;
    frame.synchronize(XyData::inputs(Connect), &data.presenter);
    frame.build();
    // Copies the line vertices and appends the point vertices, so the baseline moves the same
    // number of bytes as the frame case in a single block.
    std::vector<timeplot::Vertex> source = frame.lineVertices();
    source.insert(source.end(), frame.pointVertices().begin(), frame.pointVertices().end());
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

// Both axes of a 1200 x 800 surface.
void BM_AxisTicks(benchmark::State& state)
{
    // Both lists are handed back in on each pass, so storage they already hold can be reused.
    axisticks::TickLists x;
    axisticks::TickLists y;
    for (auto _ : state) {
        // Maps -3.7 to 16012.5 onto pixels 60 to 1140; the y axis below has a range of under 1, so
        // wide and narrow values are both covered.
        axisticks::generateTicks(x, 60, 1140, -3.7, 16012.5, 10, 5, false);
        axisticks::generateTicks(y, 0, 760, 0.013, 0.987, 10, 5, true);
        benchmark::DoNotOptimize(x.majorTickValues.data());
        benchmark::DoNotOptimize(y.majorTickValues.data());
    }
    state.counters["majors"] = double(x.majorTickValues.size() + y.majorTickValues.size());
}

void BM_AxisTicksFormatBaseline(benchmark::State& state)
{
    // The arguments must stay equal to those in BM_AxisTicks, otherwise the two cases handle
    // different major values.
    const auto x = axisticks::generateTicks(60, 1140, -3.7, 16012.5, 10, 5, false);
    const auto y = axisticks::generateTicks(0, 760, 0.013, 0.987, 10, 5, true);
    for (auto _ : state) {
        for (const auto* ticks : {&x, &y})
            for (double v : ticks->majorTickValues) {
                // Six significant digits, and a new string for each value.
                QString text = QString::number(v, 'g', 6);
                benchmark::DoNotOptimize(text.data());
            }
    }
    state.counters["majors"] = double(x.majorTickValues.size() + y.majorTickValues.size());
}

constexpr int kPaintSeries = 16;
constexpr int kPaintPoints = 6000;
const QSize kImageSize(1200, 800);

// x climbs evenly from 0 to just under 100, with i = 3000 giving 50. y stays between 5 and 95, so
// the curve keeps inside the 0 to 100 axes, and j shifts the phase so that the series differ.
PlotSeriesData paintSeries(int j)
{
    PlotSeriesData d;
    for (int i = 0; i < kPaintPoints; ++i) {
        d.x.append(float(i) * 100.0f / kPaintPoints);
        d.y.append(float(50.0 + 45.0 * std::sin(0.01 * i + j)));
    }
    return d;
}

xyview::XYPlotState paintState()
{
    xyview::XYPlotState s;
    s.background = Qt::black;
    s.foreground = Qt::white;
    s.majorGrid = QColor(255, 255, 255, 90);
    s.minorGrid = QColor(255, 255, 255, 25);
    s.cursorColor = Qt::yellow;
    s.xAxis = {10, 5, true};
    s.yAxis = {10, 5, true};
    s.x.id = 1;
    s.x.max = 100;
    s.yCount = kPaintSeries;
    for (int j = 0; j < kPaintSeries; ++j) {
        s.y[std::size_t(j)].id = KorvanId::Raw(100 + j);
        s.y[std::size_t(j)].max = 100;
        // The last series has hue 15 * 22 = 330, still below the limit of 360.
        s.y[std::size_t(j)].darkColor = QColor::fromHsv(j * 22, 255, 255);
        s.data[0][std::size_t(j)] = paintSeries(j);
    }
    // Marks data source 0 as present, the one the loop above filled.
    s.available[0] = true;
    // No selected trace: every pen 1 px wide, as in the baseline.
    s.selectedDataIndex = PlotDataSource::INDEX_UNKNOWN;
    return s;
}

void BM_PaintXy(benchmark::State& state)
{
    bench::ensureApplication();
    xyview::XYPlotState s = paintState();
    // Kept across iterations, so whatever one paint stores here is there for the next.
    xyview::PaintCaches caches;
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Created and destroyed in each pass, so beginning and ending the painting is timed, as in
        // the baseline.
        QPainter painter(&image);
        xyview::paint(painter, kImageSize, s, caches);
    }
    state.counters["points"] = double(kPaintSeries * kPaintPoints);
}

// The same points as integer polylines, antialiased, on a cleared image.
void BM_PaintXyPolylineBaseline(benchmark::State& state)
{
    bench::ensureApplication();
    xyview::XYPlotState s = paintState();
    xyview::PaintCaches caches;
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    {
        // The inner scope ends this painter before the timed loop opens another, since an image
        // can have only one active painter.
        QPainter painter(&image);
        // Painted once because the pixel mapping below reads s.surface, which paintState() does
        // not set.
        xyview::paint(painter, kImageSize, s, caches);
    }
    std::vector<QPolygon> lines;
    for (int j = 0; j < kPaintSeries; ++j) {
        QPolygon polygon;
        const PlotSeriesData& d = s.data[0][std::size_t(j)];
        // Values are mapped to pixels before the timing starts, so the loop measures clearing and
        // drawing only.
        for (qsizetype i = 0; i < d.x.size(); ++i)
            polygon.append(xyview::valueToPixel(s.surface, 0, 100, 0, 100, d.x.at(i), d.y.at(i)));
        lines.push_back(polygon);
    }
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The same black that paintState() sets as the background.
        painter.fillRect(image.rect(), Qt::black);
        for (int j = 0; j < kPaintSeries; ++j) {
            painter.setPen(QPen(s.y[std::size_t(j)].darkColor, 1));
            painter.drawPolyline(lines[std::size_t(j)]);
        }
    }
    // 16 * 6000 = 96000 points, the same figure as in BM_PaintXy.
    state.counters["points"] = double(kPaintSeries * kPaintPoints);
}

} // namespace

// Each baseline is registered directly ahead of the case it is compared with, under the same name
// prefix and time unit.
BENCHMARK(BM_XyFrameMemcpyBaseline<true>)->Name("XyPlot/PausedFullRing/lines/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XyFrame<true>)->Name("XyPlot/PausedFullRing/lines/frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XyFrameMemcpyBaseline<false>)->Name("XyPlot/PausedFullRing/dots/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XyFrame<false>)->Name("XyPlot/PausedFullRing/dots/frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AxisTicksFormatBaseline)->Name("AxisTicks/bothAxes/format")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AxisTicks)->Name("AxisTicks/bothAxes/ticks")->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PaintXyPolylineBaseline)->Name("PlotXYView/16x6000/drawPolyline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintXy)->Name("PlotXYView/16x6000/paint")->Unit(benchmark::kMillisecond);
