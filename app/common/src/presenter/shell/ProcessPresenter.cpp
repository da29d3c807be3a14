/*
 * Polls the process figures on a timer and publishes them as properties. Processor use is a
 * difference between two samples, so the constructor takes the first and later ticks measure from
 * the one stored last. The timer fires only while its thread runs an event loop.
 */
#include "ProcessPresenter.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kIntervalMs = 1000;
constexpr double kBytesPerMiB = 1048576.0;
} // namespace

ProcessPresenter::ProcessPresenter(QObject* parent, const platform::ProcessStats* stats)
    : QObject(parent)
    , m_stats(stats)
    , m_lastSample(stats->cpuSample())
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ProcessPresenter::update);
    m_timer->start();
}

ProcessPresenter* ProcessPresenter::instance()
{
    static ProcessPresenter presenter;
    return &presenter;
}

void ProcessPresenter::update()
{
    set_cpuUsage(cpuUsagePercent());
    const auto [physical, reserved] = memoryUsageMB();
    set_physicalMemUsageMB(physical);
    set_reservedMemUsageMB(reserved);
}

double ProcessPresenter::cpuUsagePercent()
{
    const platform::ProcessStats::CpuSample now = m_stats->cpuSample();
    const qint64 elapsed = now.monotonicNs - m_lastSample.monotonicNs;
    // Returns before the stored sample is replaced, which also keeps the division below from
    // meeting zero.
    if (elapsed <= 0)
        return m_cpuUsage;
    const qint64 busy = std::max<qint64>(0, now.busyNs - m_lastSample.busyNs);
    m_lastSample = now;
    // Rounding in tenths of a percent: 123.4 ms busy in 1000 ms gives 123, hence 12.3; two fully
    // busy processors give 200.
    return std::round(double(busy) / double(elapsed) * 1000.0) / 10.0;
}

std::pair<double, double> ProcessPresenter::memoryUsageMB() const
{
    const std::optional<platform::ProcessStats::Memory> memory = m_stats->memory();
    if (!memory)
        return {0.0, 0.0};
    return {std::round(double(memory->physicalBytes) / kBytesPerMiB),
            std::round(double(memory->reservedBytes) / kBytesPerMiB)};
}
