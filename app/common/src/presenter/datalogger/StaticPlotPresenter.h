#pragma once

#include "presenter/datalogger/PlotDataSource.h"

#include <QList>
#include <QPointF>

// \brief A plot data source over a fixed list of points that QML or native
// code appends one by one, for XY plots of supplied values.
//
// The points are changed on the GUI thread and read by getXYSeries during the
// scene graph's synchronisation, while the GUI thread is blocked; no lock.
class StaticPlotPresenter : public PlotDataSource
{
    Q_OBJECT

public:
    explicit StaticPlotPresenter(QObject* parent = nullptr);

    void getTimeSeries(DataIndex index, KorvanId::Raw id, PlotSeriesData& out) const override;
    void getXYSeries(DataIndex index, KorvanId::Raw xId, KorvanId::Raw yId, PlotSeriesData& out) const override;
    [[nodiscard]] ValueRange getValueRange(DataIndex index, KorvanId::Raw id) const override;
    [[nodiscard]] double getValueAtTime(DataIndex index, KorvanId::Raw id, TimestampMs time) const override;
    [[nodiscard]] double getValueAtValue(DataIndex index, KorvanId::Raw id, KorvanId::Raw valueId,
                                         double value) const override;
    [[nodiscard]] double getCursorValue(DataIndex index, KorvanId::Raw id) const override;
    [[nodiscard]] DataIndexFlags availableDataIndexes() const override;
    void setCursorFromTimeValue(DataIndex index, double time) override;
    void setCursorFromValue(DataIndex index, KorvanId::Raw id, double value) override;
    void offsetCursorLogPosition(DataIndex index, KorvanId::Raw id, int offset) override;
    [[nodiscard]] QString channelName(KorvanId::Raw id) const override;
    [[nodiscard]] QString channelUnits(KorvanId::Raw id) const override;
    [[nodiscard]] int decPlaces(KorvanId::Raw id) const override;

public slots:
    void clearSeries();
    void appendToSeries(double xVal, double yVal);

private:
    QList<QPointF> m_points;
};
