#pragma once

class DataLoggerPresenter;
class QEvent;

namespace gpuplot {

// Keys and wheel of the GPU plots: Up and Down zoom by 1 (10 with Shift),
// Left and Right pan with Control and move the cursor otherwise, the wheel
// zooms by 2. Nothing happens without a presenter; the event is left for the
// standard handling either way.
void applyKeyOrWheel(DataLoggerPresenter* presenter, const QEvent* event);

} // namespace gpuplot
