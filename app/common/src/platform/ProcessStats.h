#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace platform {

// \brief Processor time and memory of the program's own process. The
// presenter of the process load reads it once a second; tests pass their own.
class ProcessStats
{
public:
    struct CpuSample
    {
        qint64 busyNs = 0; // user plus system time of the process
        qint64 monotonicNs = 0; // a monotonic clock; only differences count
    };
    struct Memory
    {
        quint64 physicalBytes = 0; // resident set (working set on Windows)
        quint64 reservedBytes = 0; // data segment (commit charge on Windows)
    };

    virtual ~ProcessStats() = default;

    [[nodiscard]] virtual CpuSample cpuSample() const = 0;
    // Empty when the system could not be asked.
    [[nodiscard]] virtual std::optional<Memory> memory() const = 0;

    // The figures of the running process.
    [[nodiscard]] static const ProcessStats* system();
};

// The "VmRSS" and "VmData" lines of a /proc/<pid>/status text; empty unless
// both are there and readable.
[[nodiscard]] std::optional<ProcessStats::Memory> parseProcStatus(const QByteArray& status);

} // namespace platform
