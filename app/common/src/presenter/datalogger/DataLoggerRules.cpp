/*
 * Lets scenes check a window length through one shared object, created on first use.
 */
#include "presenter/datalogger/DataLoggerRules.h"

#include "presenter/datalogger/DataLoggerPresenter.h"

DataLoggerRules& DataLoggerRules::instance()
{
    static DataLoggerRules rules;
    return rules;
}

bool DataLoggerRules::isValidRealTimeWindowMs(double ms) const
{
    return DataLoggerPresenter::isValidRealTimeWindowMs(ms);
}
