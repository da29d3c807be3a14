#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariant>

#include <utility>

#include "core/KorvanId.h"

// \brief Merges the batches that arrive during one period into one batch per
// tick (25 a second by default): each id once with its newest value, the
// newest batch's pairs first.
class LiveDataThrottle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int outputRateHz READ outputRateHz WRITE set_outputRateHz NOTIFY outputRateHzChanged)

public:
    explicit LiveDataThrottle(QObject* parent = nullptr);

    [[nodiscard]] int outputRateHz() const { return m_outputRateHz; }

signals:
    void outputRateHzChanged(int outputRateHz);
    void outputValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data);

public slots:
    /// Refuses rates that give no usable period (below 1 or above 1000 Hz)
    /// and keeps the current one.
    bool set_outputRateHz(int outputRateHz);
    void inputValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data);

private slots:
    void outputTick();

private:
    [[nodiscard]] static int intervalMs(int rateHz);

    int m_outputRateHz = 25;
    QTimer m_timer;
    QList<std::pair<qulonglong, QList<std::pair<KorvanId, QVariant>>>> m_pending;
    QSet<KorvanId> m_seen;
};
