#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include <utility>

#include "platform/Clock.h"
#include "service/ChannelFilter.h"
#include "core/KorvanId.h"

class ChannelManager;

// \brief Smooths numeric live values with each channel's low-pass filter;
// string channels and non-finite values pass unchanged.
class LiveDataFilter : public QObject
{
    Q_OBJECT

public:
    explicit LiveDataFilter(ChannelManager* channelManager, const Clock* clock = Clock::system());

signals:
    void outputValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data);

public slots:
    void inputValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data);

private:
    ChannelManager* m_channelManager;
    const Clock* m_clock;
    ChannelFilter m_filter;
};
