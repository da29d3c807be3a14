// Table surface: building the mesh of a 1024 x 1024 table (the largest a
// table resize accepts) against memcpy of the same vertex bytes, and what a
// frame that only moves the camera uploads (QRhi's null backend), counted.

#include "BenchApplication.h"
#include "view/surfaceplot/SurfaceGeometry.h"
#include "view/surfaceplot/SurfacePlotRenderer.h"

#include <QtGui/private/qrhinull_p.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times how long a square synthetic table takes to become vertex floats, times a plain copy of
// equally many floats, and counts the bytes a renderer uploads per frame. The mesh case takes its
// expanded grid from a function-local static, while the camera case makes its own table and hands
// it to the renderer through shared data. That last case depends on order: render target, renderer
// resources, one full frame, and only then the frames in which the camera alone changes.
constexpr int kSide = 1024;

SurfaceTable largeTable()
{
    SurfaceTable table;
    for (int i = 0; i < kSide; ++i) {
        table.columnValues.append(float(i * 8));
        table.rowValues.append(float(i));
    }
    for (int c = 0; c < kSide; ++c) {
        QList<float> column(kSide);
        for (int r = 0; r < kSide; ++r)
            column[r] = std::sin(c * 0.01f) * std::cos(r * 0.013f) * 50.0f;
        table.cellValues.append(column);
    }
    // Runs after the last column is appended, so the range is taken with all the cells in place.
    surfaceplot::updateValueRange(table);
    table.valid = true;
    return table;
}

const surfaceplot::SurfaceGrid& largeGrid()
{
    // Built on the first call, which falls before the timed loop, and kept for later calls: the
    // library may enter a benchmark function several times while it settles the iteration count.
    static const surfaceplot::SurfaceGrid grid = surfaceplot::expandGrid(largeTable());
    return grid;
}

void BM_SurfaceMesh(benchmark::State& state)
{
    const surfaceplot::SurfaceGrid& grid = largeGrid();
    // Outlives the iterations, so storage from one build can be reused by the next.
    std::vector<float> mesh;
    for (auto _ : state) {
        surfaceplot::buildMesh(grid, mesh);
        benchmark::DoNotOptimize(mesh.data());
        benchmark::ClobberMemory();
    }
    const qint64 bytes = qint64(mesh.size() * sizeof(float));
    state.counters["vertices"] = double(mesh.size() / surfaceplot::kFloatsPerVertex);
    state.counters["MB"] = double(bytes) / 1e6;
    state.SetBytesProcessed(qint64(state.iterations()) * bytes);
}

// memcpy of as many bytes as the mesh above holds.
void BM_SurfaceMeshMemcpyBaseline(benchmark::State& state)
{
    // The vertex count is widened before the multiplication, so the product is formed in size_t.
    const std::size_t floats = std::size_t(surfaceplot::meshVertexCount(kSide, kSide)) * surfaceplot::kFloatsPerVertex;
    const std::vector<float> source(floats, 0.5f);
    std::vector<float> target(floats);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), floats * sizeof(float));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["MB"] = double(floats * sizeof(float)) / 1e6;
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(floats * sizeof(float)));
}

// Bytes a frame writes to the GPU once the mesh is there and only the camera
// turns: counted by the renderer, not timed.
void BM_SurfaceCameraFrameUpload(benchmark::State& state)
{
    bench::ensureApplication();
    QRhiNullInitParams params;
    std::unique_ptr<QRhi> rhi(QRhi::create(QRhi::Null, &params));
    std::unique_ptr<QRhiTexture> texture(rhi->newTexture(QRhiTexture::RGBA8, {640, 480}, 1, QRhiTexture::RenderTarget));
    texture->create();
    std::unique_ptr<QRhiTextureRenderTarget> target(rhi->newTextureRenderTarget({QRhiColorAttachment(texture.get())}));
    std::unique_ptr<QRhiRenderPassDescriptor> pass(target->newCompatibleRenderPassDescriptor());
    // QRhi needs the render pass descriptor in place before the target is created.
    target->setRenderPassDescriptor(pass.get());
    target->create();

    SurfacePlotSharedData shared;
    shared.state.table = largeTable();
    auto renderer = std::make_unique<SurfacePlotRenderer>();
    renderer->initializeResources(rhi.get(), target.get());
    const auto frame = [&] {
        QRhiCommandBuffer* cb = nullptr;
        rhi->beginOffscreenFrame(&cb);
        // The renderer takes over the shared state first and draws from it next, both between the
        // begin and end of the offscreen frame.
        renderer->synchronizeFrom(shared);
        renderer->renderFrame(cb, target.get());
        rhi->endOffscreenFrame();
    };
    // Run outside the loop so that the initial upload is reported on its own.
    frame();
    const qint64 firstFrameBytes = renderer->uploadedBytes();
    qint64 cameraFrameBytes = 0;
    for (auto _ : state) {
        shared.state.camera.rotation += 1.0;
        frame();
        cameraFrameBytes = renderer->uploadedBytes();
    }
    state.counters["firstFrameBytes"] = double(firstFrameBytes);
    state.counters["cameraFrameBytes"] = double(cameraFrameBytes);
    // Released while the rhi and the target it was initialised with still exist.
    renderer.reset();
}

} // namespace

BENCHMARK(BM_SurfaceMeshMemcpyBaseline)->Name("SurfacePlot/Mesh1024/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceMesh)->Name("SurfacePlot/Mesh1024/build")->Unit(benchmark::kMillisecond);
// A fixed ten frames: the result is a byte count, so no timing has to settle.
BENCHMARK(BM_SurfaceCameraFrameUpload)->Name("SurfacePlot/CameraOnlyFrame/upload")->Iterations(10);
