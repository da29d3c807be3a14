/*
 * Serves a list of points held in memory as a plot data source. Appending or clearing changes the
 * list and emits updated with UPDATE_STATIC_DATA; getXYSeries copies the whole list into the
 * caller's arrays. The points belong to no channel, so the channel and cursor overrides do nothing
 * or return empty or zero values, whatever ids they get.
 */
#include "presenter/datalogger/StaticPlotPresenter.h"

StaticPlotPresenter::StaticPlotPresenter(QObject* parent) : PlotDataSource(parent)
{}

void StaticPlotPresenter::getTimeSeries(DataIndex, KorvanId::Raw, PlotSeriesData&) const
{}

void StaticPlotPresenter::getXYSeries(DataIndex, KorvanId::Raw, KorvanId::Raw, PlotSeriesData& out) const
{
    // Resizing both arrays to the point count cuts off leftovers of a longer earlier result; with
    // no points both end up empty.
    out.x.resize(m_points.size());
    out.y.resize(m_points.size());
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        // Narrowed to float, so an x of 16777217 comes out as 16777216.
        out.x[i] = float(m_points.at(i).x());
        out.y[i] = float(m_points.at(i).y());
    }
}

ValueRange StaticPlotPresenter::getValueRange(DataIndex, KorvanId::Raw) const
{
    return {};
}

double StaticPlotPresenter::getValueAtTime(DataIndex, KorvanId::Raw, TimestampMs) const
{
    return 0.0;
}

double StaticPlotPresenter::getValueAtValue(DataIndex, KorvanId::Raw, KorvanId::Raw, double) const
{
    return 0.0;
}

double StaticPlotPresenter::getCursorValue(DataIndex, KorvanId::Raw) const
{
    return 0.0;
}

PlotDataSource::DataIndexFlags StaticPlotPresenter::availableDataIndexes() const
{
    DataIndexFlags flags{};
    flags[INDEX_REALTIME_FIXED_WINDOW] = true;
    return flags;
}

void StaticPlotPresenter::setCursorFromTimeValue(DataIndex, double)
{}

void StaticPlotPresenter::setCursorFromValue(DataIndex, KorvanId::Raw, double)
{}

void StaticPlotPresenter::offsetCursorLogPosition(DataIndex, KorvanId::Raw, int)
{}

QString StaticPlotPresenter::channelName(KorvanId::Raw) const
{
    return {};
}

QString StaticPlotPresenter::channelUnits(KorvanId::Raw) const
{
    return {};
}

int StaticPlotPresenter::decPlaces(KorvanId::Raw) const
{
    return 0;
}

void StaticPlotPresenter::clearSeries()
{
    m_points.clear();
    emit updated(UPDATE_STATIC_DATA);
}

void StaticPlotPresenter::appendToSeries(double xVal, double yVal)
{
    m_points.append(QPointF(xVal, yVal));
    emit updated(UPDATE_STATIC_DATA);
}
