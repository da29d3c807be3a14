/*
 * Decides which stretch of logged time the plots show and answers their data queries from the
 * logger. While following, each batch of new values moves the window along the logger clock;
 * otherwise the window comes from the manual start and end, which pan, zoom and setWindow change.
 * Leaving follow mode copies the shown window into the manual one, so those commands carry on from
 * what was on screen. Changes to the manual window become visible through updateWindow, which ends
 * in setVisibleWindow, and plots learn of changes through the updated signal.
 */
#include "presenter/datalogger/DataLoggerPresenter.h"

#include "core/InternalCheck.h"
#include "service/channels/ChannelManagerCommon.h"
#include "service/datalogger/DataLogger.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Zoom refuses to leave a window this narrow or narrower.
constexpr double MinimumZoomSpanMs = 10.0;

// The logger clock takes its offset as an int: a following window is at most
// that wide (NaN counts as no width).
int followingWindowOffsetMs(double windowMs)
{
    // Clamped before the conversion, since a double beyond int's range has no defined int value.
    // The bounds are symmetric, so the sign change cannot overflow: 10000.0 gives -10000.
    constexpr double bound = std::numeric_limits<int>::max();
    return std::isnan(windowMs) ? 0 : -int(std::clamp(windowMs, -bound, bound));
}

} // namespace

DataLoggerPresenter::DataLoggerPresenter(DataLogger* dataLogger, ChannelManagerCommon* channelManager, QObject* parent)
    : PlotDataSource(parent)
    , m_dataLogger(dataLogger)
    , m_channelManager(channelManager)
{
    // The logger is required; the channel manager may be null, which the metadata getters at the
    // end handle.
    KV_CHECK(m_dataLogger);
    // This overwrites the manual window, so code that wants another window must leave follow mode
    // first and set the window afterwards, as onLogFileOpened does.
    connect(this, &DataLoggerPresenter::followNewDataChanged, this, [this](bool follow) {
        if (follow)
            return;
        // The current window becomes the manual one.
        m_manualStartMs = kv::timestampFromDouble(windowStartTimeMs());
        m_manualEndMs = kv::timestampFromDouble(windowEndTimeMs());
    });
    connect(this, &DataLoggerPresenter::pausedChanged, this, &DataLoggerPresenter::onPausedChanged);
    connect(this, &DataLoggerPresenter::windowStartTimeMsChanged, this, [this] { emit updated(UPDATE_WINDOW); });
    connect(this, &DataLoggerPresenter::windowEndTimeMsChanged, this, [this] { emit updated(UPDATE_WINDOW); });
    // Slots run in the order they were connected, so UPDATE_NEW_DATA goes out before updateWindow
    // moves the window.
    connect(m_dataLogger, &DataLogger::newValuesLogged, this, [this] { emit updated(UPDATE_NEW_DATA); });
    connect(m_dataLogger, &DataLogger::newValuesLogged, this, &DataLoggerPresenter::updateWindow);
    connect(this, &DataLoggerPresenter::recordNewDataChanged, m_dataLogger, &DataLogger::set_recordNewData);
    connect(m_dataLogger, &DataLogger::oldestRecordedDataChanged, this,
            [this](TimestampMs time) { set_loggedStartTimeMs(double(time)); });
    connect(m_dataLogger, &DataLogger::newestRecordedDataChanged, this,
            [this](TimestampMs time) { set_loggedEndTimeMs(double(time)); });
    const auto updateTotal = [this] { set_loggedTotalTimeMs(loggedEndTimeMs() - loggedStartTimeMs()); };
    connect(this, &DataLoggerPresenter::loggedStartTimeMsChanged, this, updateTotal);
    connect(this, &DataLoggerPresenter::loggedEndTimeMsChanged, this, updateTotal);
    connect(m_dataLogger, &DataLogger::logFileOpened, this, &DataLoggerPresenter::onLogFileOpened);
    connect(m_dataLogger, &DataLogger::resumeTimeChanged, this,
            [this](TimestampMs time) { set_resumeTimeMs(double(time)); });
    // Each change of the cursor time also makes the logger bring its historic values to that time.
    connect(this, &PlotDataSource::cursorTimeMsChanged, m_dataLogger,
            [this](double time) { m_dataLogger->updateHistoricValues(kv::timestampFromDouble(time)); });

    emit timePerDivisionMsChanged(timePerDivisionMs());
}

void DataLoggerPresenter::onPausedChanged(bool paused)
{
    // The name belongs to the opened log being looked at; going back to live data drops it.
    if (!paused)
        set_lastOpenedLogName(QString());
    set_recordNewData(!paused);
    // Turning this off triggers the constructor's handler, which freezes the shown window as the
    // manual one.
    set_followNewData(!paused);
}

void DataLoggerPresenter::updateWindow()
{
    double start = 0.0;
    double end = 0.0;
    if (followNewData()) {
        // With the default of 10000 ms the window runs from ten seconds before the logger clock up
        // to the clock. A pinned edge then replaces its clock value with the one already shown, so
        // a window with a pinned start grows as time passes.
        start = double(m_dataLogger->currentTimeMs(followingWindowOffsetMs(defaultRealTimeWindowMs())));
        end = double(m_dataLogger->currentTimeMs(0));
        if (m_windowStartPinned)
            start = windowStartTimeMs();
        if (m_windowEndPinned)
            end = windowEndTimeMs();
    } else {
        // Pins have no effect here: a manual window does not move with the clock.
        start = double(m_manualStartMs);
        end = double(m_manualEndMs);
    }
    setVisibleWindow(start, end);
}

void DataLoggerPresenter::setVisibleWindow(double start, double end)
{
    // Plots divide by the width, so the window is at least 1 ms wide.
    end = std::max(end, start + 1.0);
    set_windowStartTimeMs(start);
    set_windowEndTimeMs(end);
    set_windowTotalTimeMs(end - start);
}

void DataLoggerPresenter::updateTimePerDivision()
{
    // The grid step depends on the manual width when paused, else on the following width. The
    // limits are exclusive: 10000 ms gets 1000 ms steps, ten divisions, while 15000 ms already
    // gets 2000 ms steps.
    const double span = paused() ? double(m_manualEndMs - m_manualStartMs) : defaultRealTimeWindowMs();
    double step = 2000.0;
    if (span < 800.0)
        step = 10.0;
    else if (span < 2000.0)
        step = 100.0;
    else if (span < 4000.0)
        step = 200.0;
    else if (span < 7000.0)
        step = 500.0;
    else if (span < 15000.0)
        step = 1000.0;
    set_timePerDivisionMs(step);
}

void DataLoggerPresenter::clampWindow()
{
    // Keeps the manual window's width: a window that sticks out of the logged
    // range is moved back into it, one at least as wide as the range (a single
    // sample's range has no width) shows the range.
    const auto loggedStart = kv::timestampFromDouble(loggedStartTimeMs());
    const auto loggedEnd = kv::timestampFromDouble(loggedEndTimeMs());
    const TimestampMs width = m_manualEndMs - m_manualStartMs;
    // Tested first, so that below the width is known to fit and moving one edge inside cannot push
    // the other one out. With a log of 0 to 10000, a window of 8000 to 12000 becomes 6000 to
    // 10000.
    if (width >= loggedEnd - loggedStart) {
        m_manualStartMs = loggedStart;
        m_manualEndMs = loggedEnd;
    } else if (m_manualStartMs < loggedStart) {
        m_manualStartMs = loggedStart;
        m_manualEndMs = loggedStart + width;
    } else if (m_manualEndMs > loggedEnd) {
        m_manualEndMs = loggedEnd;
        m_manualStartMs = loggedEnd - width;
    }
}

void DataLoggerPresenter::setWindow(TimestampMs startTime, TimestampMs endTime)
{
    startTime = kv::clampTimestamp(startTime);
    endTime = kv::clampTimestamp(endTime);
    if (endTime < startTime)
        std::swap(startTime, endTime);
    // A window never has zero width.
    m_manualStartMs = startTime;
    // A log with a single sample at 5000 is shown as 5000 to 5001.
    m_manualEndMs = endTime > startTime ? endTime : startTime + 1;
    m_windowStartPinned = false;
    updateTimePerDivision();
    updateWindow();
}

void DataLoggerPresenter::pan(double factor)
{
    // A window of 4000 ms and a factor of 100 give a move of 2000 ms; a negative factor moves to
    // earlier times.
    TimestampMs d = kv::timestampFromDouble(double(m_manualEndMs - m_manualStartMs) * factor / 200.0);
    // The move keeps the width, within the times the logger holds.
    d = std::clamp(d, -MaxTimestampMs - m_manualStartMs, MaxTimestampMs - m_manualEndMs);
    m_manualStartMs += d;
    m_manualEndMs += d;
    // May undo part of the move, so panning stops at the ends of the logged range.
    clampWindow();
    updateWindow();
    emit updated(UPDATE_PAN_ZOOM);
}

void DataLoggerPresenter::panCursor(double factor)
{
    // Uses the same scale as pan, then holds the cursor within the manual window.
    double t = cursorTimeMs() + double(m_manualEndMs - m_manualStartMs) * factor / 200.0;
    if (t < double(m_manualStartMs))
        t = double(m_manualStartMs);
    else
        t = std::min(t, double(m_manualEndMs));
    // Also pauses the display if it is still running.
    setCursorFromTimeValue(INDEX_REALTIME_FIXED_WINDOW, t);
}

void DataLoggerPresenter::zoom(double factor)
{
    const double start = double(m_manualStartMs);
    const double end = double(m_manualEndMs);
    const double span = end - start;
    // The total width to take off, shared between the two edges by the anchor. For 0 to 10000 and
    // a factor of 20 that is 2000; with the anchor at 0.5 the result is 1000 to 9000.
    const double d = span * factor / 100.0;
    double anchor = 0.5;
    // A cursor strictly inside the window is the point to zoom around, otherwise the middle is.
    // The span test guards the division.
    if (span != 0.0 && cursorTimeMs() > start && cursorTimeMs() < end)
        anchor = (cursorTimeMs() - start) / span;
    bool change = true;
    // Widening skips both the edge push and the minimum width check.
    if (d > 0.0) {
        // Near an edge the anchor is pushed past it, so zooming drifts there.
        if (anchor < 0.45)
            anchor -= 0.25;
        else if (anchor > 0.55)
            anchor += 0.25;
        change = span - 2.0 * d > MinimumZoomSpanMs;
    }
    if (change) {
        // The two shares add up to d whatever the anchor is. A cursor at 1000 of 0 to 10000 gives
        // 0.1, pushed to -0.15, so a factor of 20 yields -300 to 7700: still 8000 wide, but moved
        // towards the edge.
        m_manualStartMs = kv::timestampFromDouble(start + anchor * d);
        m_manualEndMs = kv::timestampFromDouble(end - (1.0 - anchor) * d);
    }
    // Runs after a refused zoom too. A window widened past the logged range ends up showing
    // exactly that range.
    clampWindow();
    updateTimePerDivision();
    updateWindow();
    emit updated(UPDATE_PAN_ZOOM);
}

void DataLoggerPresenter::pinWindowStartToNow()
{
    m_windowStartPinned = true;
    const auto now = double(m_dataLogger->currentTimeMs(0));
    // Start and end are equal here, and setVisibleWindow makes the window 1 ms wide. While
    // following, later updates keep the start and let the end run on.
    setVisibleWindow(now, now);
}

void DataLoggerPresenter::pinWindowEndToNow()
{
    m_windowEndPinned = true;
    // Keeps the shown start. With both edges pinned, updates in follow mode leave the window as it
    // is.
    setVisibleWindow(windowStartTimeMs(), double(m_dataLogger->currentTimeMs(0)));
}

void DataLoggerPresenter::unpinWindow()
{
    m_windowStartPinned = false;
    m_windowEndPinned = false;
    // Recomputed at once, without waiting for the next logged values.
    updateWindow();
}

void DataLoggerPresenter::clearDataLogger()
{
    qInfo() << "Clearing data log";
    m_dataLogger->clear();
    // Sent after the clearing, so plots that read on this signal find the log already emptied.
    emit updated(UPDATE_CLEARED);
}

bool DataLoggerPresenter::loadFromFile(QUrl filepath)
{
    // Fully decoded for display: "run%201.log" becomes "run 1.log".
    const QString name = filepath.fileName(QUrl::FullyDecoded);
    QString error;
    if (!m_dataLogger->loadFromFile(filepath.toLocalFile(), &error)) {
        emit logLoadFailed(name, error);
        return false;
    }
    set_lastOpenedLogName(name);
    clampWindow();
    return true;
}

bool DataLoggerPresenter::saveToFile(QUrl filepath)
{
    return m_dataLogger->saveToFile(filepath.toLocalFile());
}

bool DataLoggerPresenter::isValidRealTimeWindowMs(double ms)
{
    // The upper limit equals the bound in followingWindowOffsetMs, so an accepted width is never
    // cut there.
    return std::isfinite(ms) && ms > 0 && ms <= double(std::numeric_limits<int>::max());
}

bool DataLoggerPresenter::saveVisibleWindowToFile(QUrl filepath)
{
    // Saves what is on screen, which in follow mode is the window as of its last update.
    return m_dataLogger->saveWindowToFile(filepath.toLocalFile(), kv::timestampFromDouble(windowStartTimeMs()),
                                          kv::timestampFromDouble(windowEndTimeMs()));
}

void DataLoggerPresenter::onLogFileOpened()
{
    // Must come before setWindow: while following, updateWindow ignores the manual window, and
    // leaving follow mode later would overwrite it.
    set_followNewData(false);
    setWindow(m_dataLogger->oldestRecordedData(), m_dataLogger->newestRecordedData());
}

void DataLoggerPresenter::setCursorFromTimeValue(DataIndex, double time)
{
    // The index is not used, as all data here shares one time axis. Pausing afterwards also ends
    // follow mode, so the window stands still under the cursor.
    set_cursorTimeMs(time);
    if (!paused())
        set_paused(true);
    emit updated(UPDATE_CURSOR);
}

// The cursor of this source is placed by time; placing it by a channel value has no effect.
void DataLoggerPresenter::setCursorFromValue(DataIndex, KorvanId::Raw, double)
{}

void DataLoggerPresenter::offsetCursorLogPosition(DataIndex, KorvanId::Raw, int)
{}

void DataLoggerPresenter::getTimeSeries(DataIndex index, KorvanId::Raw id, PlotSeriesData& out) const
{
    // For other indexes the output is left untouched.
    if (index != INDEX_REALTIME_FIXED_WINDOW)
        return;
    const auto start = kv::timestampFromDouble(windowStartTimeMs());
    const auto end = kv::timestampFromDouble(windowEndTimeMs());
    // In follow mode the margin is added before the start alone: a window of 10000 ms asks for the
    // last 11000 ms up to its end.
    if (followNewData())
        m_dataLogger->getRecentSeries(KorvanId(id), end, end - start + SeriesMarginMs, out.y, true);
    else
        m_dataLogger->getSeriesInWindow(KorvanId(id), start, end, SeriesMarginMs, out.y, true);
}

qsizetype DataLoggerPresenter::writeTimeSeries(DataIndex index, KorvanId::Raw id, int columns, SeriesSink& sink) const
{
    if (index != INDEX_REALTIME_FIXED_WINDOW)
        return 0;
    const auto start = kv::timestampFromDouble(windowStartTimeMs());
    const auto end = kv::timestampFromDouble(windowEndTimeMs());
    // The column grid spans the visible window without the margin. The choice of logger call below
    // has to match getTimeSeries, so that both give the same series.
    const SeriesColumns reduction{start, end, columns};
    if (followNewData())
        return m_dataLogger->writeRecentSeries(KorvanId(id), end, end - start + SeriesMarginMs, reduction, sink);
    return m_dataLogger->writeSeriesInWindow(KorvanId(id), start, end, SeriesMarginMs, reduction, sink);
}

quint64 DataLoggerPresenter::dataGeneration() const
{
    return m_dataLogger->generation();
}

void DataLoggerPresenter::getXYSeries(DataIndex index, KorvanId::Raw xId, KorvanId::Raw yId, PlotSeriesData& out) const
{
    if (index != INDEX_REALTIME_FIXED_WINDOW)
        return;
    const auto start = kv::timestampFromDouble(windowStartTimeMs());
    const auto end = kv::timestampFromDouble(windowEndTimeMs());
    // Both follow the same samples, so x[k] and y[k] share a time; following,
    // the newest sample comes first.
    const bool following = followNewData() && !m_windowStartPinned && !m_windowEndPinned;
    // A pinned edge makes the order oldest first even in follow mode. The total is 0 until a
    // window has first been set, and then nothing is read.
    if (following || windowTotalTimeMs() != 0.0)
        m_dataLogger->getXYSeriesInWindow(KorvanId(xId), KorvanId(yId), start, end, out.x, out.y,
                                          following ? DataLogger::Order::NewestFirst : DataLogger::Order::OldestFirst);
}

ValueRange DataLoggerPresenter::getValueRange(DataIndex index, KorvanId::Raw id) const
{
    if (index != INDEX_REALTIME_FIXED_WINDOW)
        return {};
    return m_dataLogger->getValueRange(KorvanId(id));
}

double DataLoggerPresenter::getValueAtTime(DataIndex index, KorvanId::Raw id, TimestampMs time) const
{
    if (index != INDEX_REALTIME_FIXED_WINDOW)
        return 0.0;
    return m_dataLogger->getValueAtTime(KorvanId(id), time);
}

double DataLoggerPresenter::getValueAtValue(DataIndex index, KorvanId::Raw id, KorvanId::Raw, double) const
{
    // Neither the second channel nor the value is used: the answer is the latest value while
    // following, else 0.
    if (index != INDEX_REALTIME_FIXED_WINDOW || !followNewData())
        return 0.0;
    return m_dataLogger->getLatestValue(KorvanId(id));
}

double DataLoggerPresenter::getCursorValue(DataIndex index, KorvanId::Raw id) const
{
    if (index != INDEX_REALTIME_FIXED_WINDOW)
        return 0.0;
    if (followNewData())
        return m_dataLogger->getLatestValue(KorvanId(id));
    return m_dataLogger->getValueAtTime(KorvanId(id), kv::timestampFromDouble(cursorTimeMs()));
}

bool DataLoggerPresenter::cursorShown() const
{
    // Both window edges count as inside.
    return !followNewData() && cursorTimeMs() >= windowStartTimeMs() && cursorTimeMs() <= windowEndTimeMs();
}

QVariant DataLoggerPresenter::legendValue(KorvanId::Raw id) const
{
    // Unlike getCursorValue, this falls back to the latest value when the cursor lies outside the
    // window, and the optional keeps a missing value distinct from a real 0.
    const std::optional<double> value = cursorShown()
        ? m_dataLogger->valueAtTime(KorvanId(id), kv::timestampFromDouble(cursorTimeMs()))
        : m_dataLogger->latestValue(KorvanId(id));
    return value ? QVariant(*value) : QVariant();
}

PlotDataSource::DataIndexFlags DataLoggerPresenter::availableDataIndexes() const
{
    DataIndexFlags flags{};
    // Matches the index checks in the queries above, which serve this one index.
    flags[INDEX_REALTIME_FIXED_WINDOW] = true;
    return flags;
}

QString DataLoggerPresenter::channelName(KorvanId::Raw id) const
{
    return m_channelManager ? m_channelManager->name(id) : QString();
}

QString DataLoggerPresenter::channelUnits(KorvanId::Raw id) const
{
    return m_channelManager ? m_channelManager->units(id) : QString();
}

int DataLoggerPresenter::decPlaces(KorvanId::Raw id) const
{
    return m_channelManager ? m_channelManager->decPlaces(id) : 0;
}
