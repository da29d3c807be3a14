/*
 * Stores the edited colour and signals only when it really changes.
 */
#include "view/colorpicker/ColorPickerBackend.h"

void ColorPickerBackend::setCurrentColor(const QColor& color)
{
    if (color == m_currentColor)
        return;
    m_currentColor = color;
    emit colorChanged();
}
