/*
 * Implements the system clock: monotonic time counts from the creation of one shared object on
 * first use, wall time comes from the system date.
 */
#include "platform/Clock.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

class SystemClock final : public Clock
{
public:
    SystemClock() { m_elapsed.start(); }

    qint64 monotonicMs() const override { return m_elapsed.elapsed(); }
    qint64 wallMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

const Clock* Clock::system()
{
    static const SystemClock clock;
    return &clock;
}
