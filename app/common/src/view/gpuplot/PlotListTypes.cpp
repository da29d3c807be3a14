/*
 * Registers the plots' two list aliases under their plain names.
 */
#include "view/gpuplot/PlotListTypes.h"

#include <QMetaType>

void registerPlotListTypes()
{
    qRegisterMetaType<IdList>("IdList");
    qRegisterMetaType<ColorList>("ColorList");
}
