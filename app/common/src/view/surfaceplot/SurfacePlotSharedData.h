#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <limits>

// The table as the surface shows it: header values of the columns and rows,
// cell values per column, the value range.
struct SurfaceTable
{
    QList<float> columnValues;
    QList<float> rowValues;
    // One list per column, holding that column's cell values by row.
    QList<QList<float>> cellValues;
    float minValue = 0.0f;
    // Above minValue once a table was read.
    float maxValue = 1.0f;
    // A table with at least one column and one row was read.
    bool valid = false;

    [[nodiscard]] bool operator==(const SurfaceTable&) const = default;
};

// Camera of the surface: degrees about the value axis, tilt in degrees
// (-90 side view .. 0 straight down), uniform scale.
struct SurfaceCamera
{
    double rotation = 0.0;
    double elevation = -30.0;
    double zoom = 1.0;
};

// Everything the item publishes for its renderer and overlay.
struct SurfacePlotState
{
    SurfaceTable table;
    SurfaceCamera camera;
    // First selected column and row, one past the last; none while a lower
    // bound is negative.
    int selX1 = -1;
    int selY1 = -1;
    int selX2 = -1;
    int selY2 = -1;
    // Live values on the column and row axes, in header units.
    double activeX = std::numeric_limits<double>::quiet_NaN();
    double activeY = std::numeric_limits<double>::quiet_NaN();
    QString captionX;
    QString captionY;
};

// \brief The record a TableSurfacePlot shares with its renderer and overlay.
//
// The item writes it on the GUI thread; the renderer (while synchronizing)
// and the overlay (while painting) read it on the render thread. Every access
// holds the mutex, and only for copying or assigning: lists are implicitly
// shared, so a copy is cheap and all work happens on the copies.
struct SurfacePlotSharedData
{
    mutable QMutex mutex;
    SurfacePlotState state;

    [[nodiscard]] SurfacePlotState snapshot() const
    {
        QMutexLocker lock(&mutex);
        return state;
    }
};
