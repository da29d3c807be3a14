/*
 * Uses one single-shot timer as both deadline and state: an attempt is in progress exactly while
 * the timer runs, so starting, ending and expiry need no separate flag.
 */
#include "ConnectionAttempt.h"

ConnectionAttempt::ConnectionAttempt(int deadlineMs, QObject* parent) : QObject(parent), m_deadlineMs(deadlineMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        emit inProgressChanged(false);
        emit timedOut();
    });
}

void ConnectionAttempt::begin()
{
    const bool started = !m_timer.isActive();
    m_timer.start(m_deadlineMs);
    if (started)
        emit inProgressChanged(true);
}

void ConnectionAttempt::end()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit inProgressChanged(false);
}
