/*
 * Measures processor time and memory of the running process with the calls of each platform. A CPU
 * sample pairs the accumulated busy time with a monotonic time stamp, so a load figure comes from
 * the difference of two samples. Outside Windows the memory figures are taken from the proc status
 * text, whose parser works on any byte array and so can be called without a real process behind
 * it.
 */
#include "ProcessStats.h"

#include <QFile>
#include <QList>

#include <chrono>
#include <limits>

#ifdef Q_OS_WIN
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace platform {

namespace {

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#ifdef Q_OS_WIN
qint64 fileTimeNs(const FILETIME& time)
{
    // FILETIME counts steps of 100 ns, split over two 32-bit halves; widening before the shift
    // keeps the high half.
    const quint64 ticks = (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return qint64(ticks) * 100;
}
#else
qint64 timevalNs(const timeval& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_usec) * 1'000;
}
#endif

class SystemProcessStats final : public ProcessStats
{
public:
    CpuSample cpuSample() const override
    {
        // If the system call below fails, busyNs stays 0.
        CpuSample sample;
        sample.monotonicNs = monotonicNs();
#ifdef Q_OS_WIN
        FILETIME creation, exit, kernel, user;
        if (GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user))
            sample.busyNs = fileTimeNs(kernel) + fileTimeNs(user);
#else
        rusage usage{};
        if (getrusage(RUSAGE_SELF, &usage) == 0)
            sample.busyNs = timevalNs(usage.ru_utime) + timevalNs(usage.ru_stime);
#endif
        return sample;
    }

    std::optional<Memory> memory() const override
    {
#ifdef Q_OS_WIN
        PROCESS_MEMORY_COUNTERS counters{};
        if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
            return std::nullopt;
        return Memory{quint64(counters.WorkingSetSize), quint64(counters.PagefileUsage)};
#else
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return std::nullopt;
        return parseProcStatus(status.readAll());
#endif
    }
};

// "   123456 kB" after the colon.
std::optional<quint64> kilobytes(const QByteArray& value)
{
    // simplified() trims the ends and turns tabs and runs of spaces into one space, so the value
    // splits into exactly "123456" and "kB".
    const QList<QByteArray> parts = value.simplified().split(' ');
    if (parts.size() != 2 || parts.at(1) != "kB")
        return std::nullopt;
    bool ok = false;
    const quint64 number = parts.at(0).toULongLong(&ok);
    // The limit keeps the multiplication by 1024 from overflowing.
    if (!ok || number > std::numeric_limits<quint64>::max() / 1024)
        return std::nullopt;
    return number * 1024;
}

} // namespace

const ProcessStats* ProcessStats::system()
{
    static const SystemProcessStats stats;
    return &stats;
}

std::optional<ProcessStats::Memory> parseProcStatus(const QByteArray& status)
{
    std::optional<quint64> physical;
    std::optional<quint64> reserved;
    for (const QByteArray& line : status.split('\n')) {
        // The colon is part of the prefix, so mid(6) starts right after "VmRSS:".
        if (line.startsWith("VmRSS:"))
            physical = kilobytes(line.mid(6));
        else if (line.startsWith("VmData:"))
            reserved = kilobytes(line.mid(7));
    }
    // A malformed figure counts like a missing line.
    if (!physical || !reserved)
        return std::nullopt;
    return ProcessStats::Memory{*physical, *reserved};
}

} // namespace platform
