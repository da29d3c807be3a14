#pragma once

#include <QList>

// Output of the series queries of PlotDataSource, owned and reused by the
// caller. A source that serves a request replaces the content of the arrays it
// fills and leaves the others alone, so a caller that reuses one record every
// frame empties it before each call.
struct PlotSeriesData
{
    QList<float> x;
    QList<float> y;
};
