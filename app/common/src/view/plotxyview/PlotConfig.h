#pragma once

#include "core/PropertyMacros.h"
#include "presenter/shell/ListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>

// \brief How one axis of a plot is divided and whether its band is drawn.
class PlotAxisConfig : public QObject
{
    Q_OBJECT
    KV_PROPERTY(uint, majorDivisions, 10)
    KV_PROPERTY(uint, minorDivisions, 5)
    KV_PROPERTY(bool, isVisible, true)
    KV_PROPERTY(bool, additionalScaleVisible, true)

public:
    explicit PlotAxisConfig(QObject* parent = nullptr);

signals:
    // After a change of the divisions or the visibility.
    void updated();
};

// \brief One plotted channel: its id, range, captions, colour, reference
// lines and the second scale of an x series.
class PlotSeriesConfig : public QObject
{
    Q_OBJECT
    KV_PROPERTY(uint, seriesId, 0)
    KV_PROPERTY(bool, overrideChannelManager, false)
    KV_PROPERTY(QString, nameOverride, {})
    KV_PROPERTY(QString, unitsOverride, {})
    KV_PROPERTY(uint, decPlaces, 3)
    KV_PROPERTY(QString, tag, {})
    KV_PROPERTY(QString, displayColor, {})
    KV_PROPERTY(double, displayMin, 0.0)
    KV_PROPERTY(double, displayMax, 100.0)
    KV_PROPERTY(double, warningMin, 0.0)
    KV_PROPERTY(double, warningMax, 0.0)
    KV_PROPERTY(double, referenceLineMin, 0.0)
    KV_PROPERTY(double, referenceLineMax, 100.0)
    KV_PROPERTY(bool, referenceLineMinVisible, false)
    KV_PROPERTY(bool, referenceLineMaxVisible, false)
    KV_PROPERTY(bool, additionalScaleVisible, false)
    KV_PROPERTY(double, additionalScaleMultiplier, 0.0)
    KV_PROPERTY(QString, additionalScaleName, {})
    KV_PROPERTY(QString, additionalScaleUnits, {})

public:
    enum class ScalingMode { Manual = 0, Dynamic = 1, PlotDefined = 2 };
    Q_ENUM(ScalingMode)

    explicit PlotSeriesConfig(QObject* parent = nullptr);
};

// Series lists write through to their elements.
using PlotSeriesConfigs = ListModel<PlotSeriesConfig, listmodel::DirectWrite>;

// \brief What an XY plot shows: a title, three axes and three series lists,
// written to and read from JSON text.
//
// Row 0 of xSeries is the horizontal channel, the rows of ySeries are the
// channels drawn against it; the z axis and list are carried and saved only.
// Axes and lists handed in through the setters stay their makers'; one that
// is deleted reads as null.
class PlotConfig : public QObject
{
    Q_OBJECT
    KV_PROPERTY(QString, title, {})
    Q_PROPERTY(PlotAxisConfig* xAxis READ xAxis WRITE set_xAxis NOTIFY xAxisChanged)
    Q_PROPERTY(PlotAxisConfig* yAxis READ yAxis WRITE set_yAxis NOTIFY yAxisChanged)
    Q_PROPERTY(PlotAxisConfig* zAxis READ zAxis WRITE set_zAxis NOTIFY zAxisChanged)
    Q_PROPERTY(PlotSeriesConfigs* xSeries READ xSeries WRITE set_xSeries NOTIFY xSeriesChanged)
    Q_PROPERTY(PlotSeriesConfigs* ySeries READ ySeries WRITE set_ySeries NOTIFY ySeriesChanged)
    Q_PROPERTY(PlotSeriesConfigs* zSeries READ zSeries WRITE set_zSeries NOTIFY zSeriesChanged)
    KV_PROPERTY(bool, scaleAllYSeriesOffFirstChannel, false)

public:
    explicit PlotConfig(QObject* parent = nullptr);

    [[nodiscard]] PlotAxisConfig* xAxis() const { return m_xAxis; }
    [[nodiscard]] PlotAxisConfig* yAxis() const { return m_yAxis; }
    [[nodiscard]] PlotAxisConfig* zAxis() const { return m_zAxis; }
    [[nodiscard]] PlotSeriesConfigs* xSeries() const { return m_xSeries; }
    [[nodiscard]] PlotSeriesConfigs* ySeries() const { return m_ySeries; }
    [[nodiscard]] PlotSeriesConfigs* zSeries() const { return m_zSeries; }

signals:
    void xAxisChanged(PlotAxisConfig* xAxis);
    void yAxisChanged(PlotAxisConfig* yAxis);
    void zAxisChanged(PlotAxisConfig* zAxis);
    void xSeriesChanged(PlotSeriesConfigs* xSeries);
    void ySeriesChanged(PlotSeriesConfigs* ySeries);
    void zSeriesChanged(PlotSeriesConfigs* zSeries);
    void updated();

public slots:
    bool set_xAxis(PlotAxisConfig* xAxis);
    bool set_yAxis(PlotAxisConfig* yAxis);
    bool set_zAxis(PlotAxisConfig* zAxis);
    bool set_xSeries(PlotSeriesConfigs* xSeries);
    bool set_ySeries(PlotSeriesConfigs* ySeries);
    bool set_zSeries(PlotSeriesConfigs* zSeries);

    // The axes, the lists and the flag as indented JSON; the title is not saved.
    [[nodiscard]] QString save() const;
    // Applies text written by save; false, changing nothing, when the text is
    // no JSON object. The x list is applied only with 1 row, y only with 8.
    bool load(QString config);
    void notifyPlotsOfChange();
    [[nodiscard]] PlotSeriesConfig* getXSeriesConfig(int index);
    [[nodiscard]] PlotSeriesConfig* getYSeriesConfig(int index);

private:
    void connectAxis(PlotAxisConfig* axis);

    QPointer<PlotAxisConfig> m_xAxis;
    QPointer<PlotAxisConfig> m_yAxis;
    QPointer<PlotAxisConfig> m_zAxis;
    QPointer<PlotSeriesConfigs> m_xSeries;
    QPointer<PlotSeriesConfigs> m_ySeries;
    QPointer<PlotSeriesConfigs> m_zSeries;
};

// Makes "PlotSeriesConfigs *" and "PlotSeriesConfig::ScalingMode" known to
// the meta-type system.
void registerPlotConfigMetaTypes();
