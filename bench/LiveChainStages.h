#pragma once

#include <QObject>

#include "live/LiveDataFilter.h"
#include "live/LiveDataMux.h"
#include "live/LiveDataThrottle.h"
#include "presenter/live/LiveValueDispatcher.h"
#include "presenter/live/RealtimeChannelData.h"

class ChannelManager;

namespace bench {

// The live chain from the dispatcher to both stores, joined as the program
// joins it, for benchmarks that hand batches to the dispatcher themselves.
struct LiveChainStages
{
    explicit LiveChainStages(ChannelManager* channels)
        : filter(channels)
        , filtered(channels)
        , shown(channels)
    {
        QObject::connect(&dispatcher, &LiveValueDispatcher::liveDataValuesRecieved, &filter,
                         &LiveDataFilter::inputValues);
        QObject::connect(&filter, &LiveDataFilter::outputValues, &mux, &LiveDataMux::inputValuesPrimary);
        QObject::connect(&filter, &LiveDataFilter::outputValues, &filtered,
                         &RealtimeChannelData::realtimeChannelValuesUpdate);
        QObject::connect(&mux, &LiveDataMux::outputValues, &throttle, &LiveDataThrottle::inputValues);
        QObject::connect(&mux, &LiveDataMux::outputValues, &shown, &RealtimeChannelData::realtimeChannelValuesUpdate);
    }

    LiveValueDispatcher dispatcher;
    LiveDataFilter filter;
    LiveDataMux mux;
    LiveDataThrottle throttle;
    RealtimeChannelData filtered;
    RealtimeChannelData shown;
};

} // namespace bench
