// Opus work of the voice client per 20 ms frame. The "budget" counter is the
// fraction of the frame's 20 ms of real time that the work takes.
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "links/OpusVoiceCodec.h"

namespace {

// Fifty frames of 20 ms make one second.
constexpr int Frames = 50;

// One second of a voice-like signal: a gliding tone with harmonics and noise.
std::vector<qint16> voiceSignal()
{
    std::vector<qint16> samples(size_t(Frames) * OpusVoiceCodec::FrameSamples);
    // A fixed seed, so the encoder and decoder cases work on the same signal in every run.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 300.0);
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / OpusVoiceCodec::SampleRate;
        // The frequency glides between 80 and 200 Hz three times a second. Summing the phase step
        // by step keeps the wave continuous while the frequency changes.
        phase +=
            2 * std::numbers::pi * (140 + 60 * std::sin(2 * std::numbers::pi * 3 * t)) / OpusVoiceCodec::SampleRate;
        const double value = 4000 * std::sin(phase) + 2000 * std::sin(2 * phase) + 1000 * std::sin(3 * phase);
        // The tones add up to at most 7000, which leaves the noise ample room within 16 bits.
        samples[i] = qint16(value + noise(random));
    }
    return samples;
}

void setBudget(benchmark::State& state)
{
    // Inverting the rate gives time spent divided by audio time: 1000 frames stand for 20 s, so
    // doing them in 0.1 s reports 0.005.
    state.counters["budget"] = benchmark::Counter(double(state.iterations()) * 0.020,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VoiceEncodeFrame(benchmark::State& state)
{
    const std::vector<qint16> samples = voiceSignal();
    OpusVoiceCodec codec;
    // An empty result means success; the benchmark argument switches dtx.
    if (!codec.createEncoder(state.range(0) != 0).isEmpty()) {
        state.SkipWithError("no encoder");
        return;
    }
    QByteArray packet;
    int frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            codec.encodeFrame(samples.data() + size_t(frame) * OpusVoiceCodec::FrameSamples, packet));
        // Frame 49 is followed by frame 0, so any number of iterations stays inside the buffer.
        frame = (frame + 1) % Frames;
    }
    setBudget(state);
}
BENCHMARK(BM_VoiceEncodeFrame)->ArgName("dtx")->Arg(0)->Arg(1);

void BM_VoiceDecodeFrame(benchmark::State& state)
{
    const std::vector<qint16> samples = voiceSignal();
    OpusVoiceCodec codec;
    if (!codec.createEncoder(false).isEmpty() || !codec.createDecoder().isEmpty()) {
        state.SkipWithError("no codec");
        return;
    }
    std::vector<QByteArray> packets(Frames);
    // Encoded ahead of the timed loop, so that only decoding is measured, and in order, because an
    // Opus encoder carries state from one frame to the next.
    for (int i = 0; i < Frames; ++i)
        codec.encodeFrame(samples.data() + size_t(i) * OpusVoiceCodec::FrameSamples, packets[size_t(i)]);
    QByteArray pcm;
    int frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.decodePacket(packets[size_t(frame)], pcm));
        frame = (frame + 1) % Frames;
    }
    setBudget(state);
}
BENCHMARK(BM_VoiceDecodeFrame);

} // namespace
