#pragma once

#include <QObject>

#include <utility>

#include "core/PropertyMacros.h"
#include "platform/ProcessStats.h"

class QTimer;

// \brief Once a second, how much processor time and memory the program's own
// process uses. One process-wide object (instance()); a test constructs its
// own over fake figures.
class ProcessPresenter : public QObject
{
    Q_OBJECT
    KV_READONLY_PROPERTY(double, cpuUsage, 0) // percent of one processor, one decimal
    KV_READONLY_PROPERTY(double, physicalMemUsageMB, 0) // whole MiB
    KV_READONLY_PROPERTY(double, reservedMemUsageMB, 0) // whole MiB

public:
    explicit ProcessPresenter(QObject* parent = nullptr,
                              const platform::ProcessStats* stats = platform::ProcessStats::system());

    // Created on the first call, destroyed at process exit.
    static ProcessPresenter* instance();

private slots:
    void update();

private:
    // The share of one processor since the last sample, not divided by the
    // number of processors; the figure held when no time has passed.
    [[nodiscard]] double cpuUsagePercent();
    // Physical and reserved MiB, both 0 when the system cannot tell.
    [[nodiscard]] std::pair<double, double> memoryUsageMB() const;

    const platform::ProcessStats* m_stats;
    platform::ProcessStats::CpuSample m_lastSample;
    QTimer* m_timer;
};
