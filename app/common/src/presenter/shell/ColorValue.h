#pragma once

#include <QColor>
#include <QObject>

#include "core/PropertyMacros.h"

// \brief Holds one colour for the colour editing controls.
class ColorValue : public QObject
{
    Q_OBJECT
    KV_PROPERTY(QColor, value, QColor())

public:
    using QObject::QObject;
};
