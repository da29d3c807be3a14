#pragma once

#include <QColor>
#include <QList>

// Slot lists of the GPU plots: raw channel ids (0 marks an empty slot) and
// their colours. QML arrays convert to both.
using IdList = QList<uint>;
using ColorList = QList<QColor>;

// Makes the names "IdList" and "ColorList" known to the meta-type system.
void registerPlotListTypes();
