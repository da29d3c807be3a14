/*
 * Holds the cursor time for plot data sources and by default offers no trace colours.
 */
#include "presenter/datalogger/PlotDataSource.h"

#include "core/PropertyMacros.h"

PlotDataSource::PlotDataSource(QObject* parent) : QObject(parent)
{}

PlotDataSource::TraceColors PlotDataSource::getTraceColors(DataIndex) const
{
    return std::nullopt;
}

bool PlotDataSource::set_cursorTimeMs(double cursorTimeMs)
{
    // Setting an equal time emits nothing.
    if (!kv::assignIfChanged(m_cursorTimeMs, cursorTimeMs))
        return false;
    emit cursorTimeMsChanged(m_cursorTimeMs);
    return true;
}
