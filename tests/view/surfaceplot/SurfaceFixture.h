#pragma once

#include <QList>
#include <QStandardItemModel>

#include "view/surfaceplot/SurfaceGeometry.h"

// Tables for the surface tests: header values and cells by column.
namespace surfacetest {

// cells[c][r]; min and max as the item computes them.
inline SurfaceTable table(const QList<float>& columns, const QList<float>& rows, const QList<QList<float>>& cells)
{
    SurfaceTable t;
    t.columnValues = columns;
    t.rowValues = rows;
    t.cellValues = cells;
    surfaceplot::updateValueRange(t);
    t.valid = true;
    return t;
}

// A model with header values and cells[c][r] as numbers.
inline void fillModel(QStandardItemModel& model, const QList<double>& columns, const QList<double>& rows,
                      const QList<QList<double>>& cells)
{
    model.clear();
    model.setColumnCount(int(columns.size()));
    model.setRowCount(int(rows.size()));
    for (int c = 0; c < columns.size(); ++c)
        model.setHeaderData(c, Qt::Horizontal, columns[c]);
    for (int r = 0; r < rows.size(); ++r)
        model.setHeaderData(r, Qt::Vertical, rows[r]);
    for (int c = 0; c < columns.size(); ++c)
        for (int r = 0; r < rows.size(); ++r)
            model.setData(model.index(r, c), cells[c][r]);
}

} // namespace surfacetest
