/*
 * Translates key presses and wheel turns into zoom, pan and cursor steps on the presenter. Both
 * plots call it from their event handlers with whatever event arrives, so other event types fall
 * through without effect.
 */
#include "view/gpuplot/PlotInput.h"

#include "presenter/datalogger/DataLoggerPresenter.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace gpuplot {

void applyKeyOrWheel(DataLoggerPresenter* presenter, const QEvent* event)
{
    if (!presenter)
        return;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const double step = key->modifiers().testFlag(Qt::ShiftModifier) ? 10.0 : 1.0;
        const bool control = key->modifiers().testFlag(Qt::ControlModifier);
        switch (key->key()) {
        case Qt::Key_Up: presenter->zoom(step); break;
        case Qt::Key_Down: presenter->zoom(-step); break;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // The direction is the sign of the step: Control, Shift and Left together pan by -10.
            const double d = key->key() == Qt::Key_Right ? step : -step;
            if (control)
                presenter->pan(d);
            else
                presenter->panCursor(d);
            break;
        }
        default: break;
        }
    } else if (event->type() == QEvent::Wheel) {
        // A purely horizontal turn has a vertical delta of 0 and does not zoom.
        const int delta = static_cast<const QWheelEvent*>(event)->angleDelta().y();
        if (delta > 0)
            presenter->zoom(2.0);
        else if (delta < 0)
            presenter->zoom(-2.0);
    }
}

} // namespace gpuplot
