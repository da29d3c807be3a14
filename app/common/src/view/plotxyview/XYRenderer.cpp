/*
 * Copies a PlotXYView, its configuration and its data sources into a plain state object, then
 * paints the plot from that copy into an OpenGL framebuffer. Synchronization fills the state and
 * raises a flag; rendering does nothing until the flag is set. Data flows the other way too:
 * painting lays out the plotting surface, and the next synchronization publishes it to the view
 * and uses it to turn hover and press positions into values. A changed layout therefore makes
 * rendering ask for one more update of the item.
 */
#include "view/plotxyview/XYRenderer.h"

#include "view/plotxyview/PlotXYView.h"

#include <QFontInfo>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <algorithm>
#include <climits>
#include <utility>

using namespace xyview;

namespace {

// Overrides replace the source's caption as a whole. With channel "Speed" in "mph" the caption is
// "Speed (mph)"; a name override "V" without a units override gives just "V". A units override
// counts only together with a name override.
QString captionOf(const PlotDataSource* primary, const PlotSeriesConfig& row)
{
    QString text;
    if (primary)
        text =
            QStringLiteral("%1 (%2)").arg(primary->channelName(row.seriesId()), primary->channelUnits(row.seriesId()));
    if (!row.nameOverride().isEmpty()) {
        text = row.nameOverride();
        if (!row.unitsOverride().isEmpty())
            text += QStringLiteral(" (%1)").arg(row.unitsOverride());
    }
    return text;
}

// Laid out again only when the text changed.
void setText(QString& current, QStaticText& label, const QString& text)
{
    // The null check lets a label that was never filled through, even when its text equals the
    // still empty current string.
    if (current == text && !label.text().isNull())
        return;
    current = text;
    label.setText(text);
}

// Fills what x and y series share. Decimal places and the second scale are left to copyView, which
// takes them from different places for x and y.
void copySeries(SeriesState& state, const PlotSeriesConfig& row, const PlotDataSource* primary)
{
    state.id = row.seriesId();
    // A row configured upside down is put in order: displayMin 10 and displayMax 2 give min 2 and
    // max 10.
    state.min = std::min(row.displayMin(), row.displayMax());
    state.max = std::max(row.displayMin(), row.displayMax());
    setText(state.captionText, state.caption, captionOf(primary, row));
    state.darkColor = QColor(row.displayColor());
    state.lightColor = state.darkColor;
    state.referenceMinVisible = row.referenceLineMinVisible();
    state.referenceMaxVisible = row.referenceLineMaxVisible();
    state.referenceMin = row.referenceLineMin();
    state.referenceMax = row.referenceLineMax();
}

AxisState axisOf(const PlotAxisConfig& axis)
{
    // Beyond 100 divisions an axis has no ticks; larger counts stay beyond it.
    const auto divisions = [](uint n) { return int(std::min<uint>(n, INT_MAX)); };
    return {divisions(axis.majorDivisions()), divisions(axis.minorDivisions()), axis.isVisible()};
}

// The font's pixel size, or for a font given in points the size it is drawn at.
int pixelSizeOf(const QFont& font)
{
    // QFont::pixelSize() is -1 for a font set in points, so QFontInfo resolves the size in that
    // case.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

} // namespace

XYRenderer::XYRenderer() = default;

XYRenderer::~XYRenderer() = default;

QOpenGLFramebufferObject* XYRenderer::createFramebufferObject(const QSize& size)
{
    initializeOpenGLFunctions();
    QOpenGLFramebufferObjectFormat format;
    // QPainter's OpenGL engine uses the stencil buffer for clipping and for filling complex paths.
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setSamples(8);
    // Ownership passes to the Qt Quick framebuffer item's node, which deletes the object.
    return new QOpenGLFramebufferObject(size, format);
}

void XYRenderer::render()
{
    if (!m_synchronized.load())
        return;
    QOpenGLFramebufferObject* fbo = framebufferObject();
    {
        QOpenGLPaintDevice device(fbo->size());
        QPainter painter(&device);
        paint(painter, fbo->size());
    }
    // A new layout is published by the next synchronization, which only an
    // update of the item on the GUI thread brings.
    if (m_state.surface != m_publishedSurface && m_window) {
        // Recorded before the update is posted, so that an unchanged layout does not post another
        // one on the next frame.
        m_publishedSurface = m_state.surface;
        QMetaObject::invokeMethod(
            m_window,
            [item = m_item] {
                if (item)
                    item->update();
            },
            Qt::QueuedConnection);
    }
    // The painter leaves its GL state behind; the scene graph expects its own.
    QQuickOpenGLUtils::resetOpenGLState();
}

void XYRenderer::paint(QPainter& painter, QSize size)
{
    if (!m_synchronized.load())
        return;
    xyview::paint(painter, size, m_state, m_caches);
}

void XYRenderer::synchronize(QQuickFramebufferObject* item)
{
    auto* view = qobject_cast<PlotXYView*>(item);
    m_item = item;
    m_window = item ? item->window() : nullptr;
    if (view)
        copyView(*view);
    // Set only after the copy, so painting never starts from a state that was not filled.
    m_synchronized.store(true);
}

void XYRenderer::copyView(PlotXYView& view)
{
    XYPlotState& s = m_state;
    // Before the first painting has laid out a surface, the item's bounds stand in for it.
    if (s.surface.height() == 0)
        s.surface = view.boundingRect().toAlignedRect();
    if (const QQuickWindow* window = view.window()) {
        const qreal ratio = window->effectiveDevicePixelRatio();
        // The ratio is a divisor below, so zero is replaced by 1.
        s.devicePixelRatio = ratio == 0 ? 1.0 : ratio;
        const qreal r = s.devicePixelRatio;
        m_publishedSurface = s.surface;
        // The view works in logical pixels, the state in device pixels. At ratio 1.5 a surface x
        // of 151 is published as 100, the fraction being cut off.
        view.publishPlottingSurfaceRect(QRect(int(s.surface.x() / r), int(s.surface.y() / r),
                                              int(s.surface.width() / r), int(s.surface.height() / r)));
    }
    s.fontPixelSize = int(pixelSizeOf(view.font()) * s.devicePixelRatio);

    s.background = view.backgroundColor();
    s.foreground = view.foregroundColor();
    s.focusColor = view.focusColor();
    s.cursorColor = view.cursorColor();
    s.darkBackground = s.background.lightnessF() < 0.5;
    s.hasFocus = view.hasFocus();
    s.majorGrid = s.foreground;
    // Both grids are the foreground colour made translucent, so they follow any change of it.
    s.majorGrid.setAlphaF(0.35f);
    s.minorGrid = s.foreground;
    s.minorGrid.setAlphaF(0.1f);
    s.realTimeTraces = view.realTimeTracesVisible();
    s.bestReferenceTraces = view.referenceBestTracesVisible();
    s.showXCaption = view.showXAxisLabel();
    s.showYCaption = view.showYAxisLabel();
    s.showLegend = view.showLegend();
    s.traceWidth = view.dataLineWidth();
    s.legendDataIndex = view.legendDataIndex();
    s.cursorDataIndex = view.cursorDataIndex();
    s.selectedDataIndex = view.selectedDataIndex();

    PlotDataSource* primary = view.plotData();
    if (const PlotConfig* config = view.plotConfig()) {
        s.scaleAllFromFirst = config->scaleAllYSeriesOffFirstChannel();
        const PlotSeriesConfigs* xs = config->xSeries();
        // Only the first x row is used; every y series is plotted against it.
        if (const PlotSeriesConfig* row = xs ? xs->element(0) : nullptr) {
            copySeries(s.x, *row, primary);
            s.x.decPlaces = int(std::min<uint>(row->decPlaces(), 17));
            const PlotAxisConfig* axis = config->xAxis();
            // The second scale needs the consent of both the row and the x axis.
            s.x.secondScaleVisible = row->additionalScaleVisible() && axis && axis->additionalScaleVisible();
            s.x.secondScaleMultiplier = row->additionalScaleMultiplier();
            QString second = row->additionalScaleName();
            if (!row->additionalScaleUnits().isEmpty())
                second += QStringLiteral(" (%1)").arg(row->additionalScaleUnits());
            setText(s.x.secondScaleText, s.x.secondScaleCaption, second);
        }
        if (const PlotSeriesConfigs* ys = config->ySeries()) {
            // The state has room for kMaxYSeries rows, so of 20 configured rows the first 16 are
            // copied.
            s.yCount = std::min(ys->rowCount(), kMaxYSeries);
            for (int j = 0; j < s.yCount; ++j) {
                SeriesState& series = s.y[std::size_t(j)];
                copySeries(series, *ys->element(j), primary);
                // Y precision comes from the primary source, not from the row as for x. Without a
                // primary source the previous value stays.
                if (primary)
                    series.decPlaces = std::clamp(primary->decPlaces(series.id), 0, 17);
            }
        }
        if (const PlotAxisConfig* axis = config->xAxis())
            s.xAxis = axisOf(*axis);
        if (const PlotAxisConfig* axis = config->yAxis())
            s.yAxis = axisOf(*axis);
    }

    // Cleared once for both sources, since copyData only adds flags. The copies must follow the
    // configuration above, because they read the series ids, yCount and cursorDataIndex. Where
    // both sources offer an index, the secondary's colours and points replace the primary's.
    s.available.fill(false);
    copyData(primary);
    copyData(view.plotDataSecondary());

    const SeriesState& y0 = s.y[0];
    s.hoverActive = view.hoverActive();
    // Item coordinates become device pixels to match the surface: (100, 50) at ratio 1.5 is (150,
    // 75).
    const QPointF hover = QPointF(view.hoverPosition()) * s.devicePixelRatio;
    if (s.hoverActive && hover != s.hoverPosition) {
        s.hoverPosition = hover;
        // The y value is read on the scale of the first y series, with that series' decimal
        // places.
        const QPointF value = pixelToValue(s.surface, s.x.min, s.x.max, y0.min, y0.max, hover.toPoint());
        s.hoverXText = QStringLiteral("%1").arg(value.x(), 0, 'f', 1);
        s.hoverYText = QStringLiteral("%1").arg(value.y(), 0, 'f', y0.decPlaces);
    }

    const QPoint press = view.pressPosition();
    // Synchronization runs for every update, so comparing with the last press keeps one press from
    // placing the cursor again each time.
    if (press != s.lastPress) {
        s.lastPress = press;
        const QPointF value =
            pixelToValue(s.surface, s.x.min, s.x.max, y0.min, y0.max, (QPointF(press) * s.devicePixelRatio).toPoint());
        // Only the x value is sent, and it moves the INDEX_ADDITIONAL_REFERENCE_0 cursor whatever
        // cursorDataIndex selects for reading.
        if (primary) {
            // Cursor setters belong to the source's thread, not the render thread.
            const uint xId = s.x.id;
            const double x = value.x();
            QMetaObject::invokeMethod(
                primary,
                [source = QPointer<PlotDataSource>(primary), xId, x] {
                    if (source)
                        source->setCursorFromValue(PlotDataSource::INDEX_ADDITIONAL_REFERENCE_0, xId, x);
                },
                Qt::QueuedConnection);
        }
    }
}

void XYRenderer::copyData(PlotDataSource* source)
{
    if (!source)
        return;
    XYPlotState& s = m_state;
    const PlotDataSource::DataIndexFlags offered = source->availableDataIndexes();
    // An index is available when at least one of the sources offers it.
    for (int k = 0; k < kIndexCount; ++k)
        s.available[std::size_t(k)] = s.available[std::size_t(k)] || offered[std::size_t(k)];

    const uint xId = s.x.id;
    const int cursorIndex = s.cursorDataIndex;
    bool hasCursor = false;
    double cursorX = 0.0;
    // The index comes from the view, so its range is checked before it is used as a subscript. A
    // source that does not offer it gives no cursor, and its cursor positions become 0.
    if (cursorIndex >= 0 && cursorIndex < kIndexCount && offered[std::size_t(cursorIndex)] && xId != kNoPointsChannel) {
        cursorX = source->getCursorValue(PlotDataSource::DataIndex(cursorIndex), xId);
        hasCursor = true;
    }
    for (int k = 0; k < kIndexCount; ++k) {
        if (!offered[std::size_t(k)])
            continue;
        const auto index = PlotDataSource::DataIndex(k);
        s.traceColors[std::size_t(k)] = source->getTraceColors(index);
        for (int j = 0; j < s.yCount; ++j) {
            const uint yId = s.y[std::size_t(j)].id;
            float& cx = s.cursorX[std::size_t(k)][std::size_t(j)];
            float& cy = s.cursorY[std::size_t(k)][std::size_t(j)];
            if (xId == kNoPointsChannel || yId == kNoPointsChannel) {
                cx = 0.0f;
                cy = 0.0f;
                continue;
            }
            if (yId == 0)
                continue;
            cx = hasCursor ? float(cursorX) : 0.0f;
            // One x cursor value serves all indexes and series; each y is what that channel reads
            // where the x channel has this value.
            cy = hasCursor ? float(source->getValueAtValue(index, yId, xId, cursorX)) : 0.0f;
            PlotSeriesData& d = s.data[std::size_t(k)][std::size_t(j)];
            // Emptied first so that points of the previous copy cannot mix with the new ones.
            d.x.clear();
            d.y.clear();
            source->getXYSeries(index, xId, yId, d);
        }
    }
}
