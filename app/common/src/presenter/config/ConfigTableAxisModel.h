#pragma once

#include "ConfigTableModel.h"

// \brief One axis of a configuration table (the column or the row header
// values) as a model of one row, for the axis editor.
class ConfigTableAxisModel : public ConfigTableModel
{
    Q_OBJECT
    Q_PROPERTY(int axis READ axis WRITE set_axis NOTIFY axisChanged)
    KV_READONLY_PROPERTY(int, axisChannelId, 0)

public:
    enum TableAxis {
        AxisX = 0, // the column headers
        AxisY = 1, // the row headers
    };
    Q_ENUM(TableAxis)

    explicit ConfigTableAxisModel(QObject* parent = nullptr);

    [[nodiscard]] int axis() const { return m_axis; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void axisChanged(int axis);

public slots:
    // Another axis is another set of columns: views start afresh.
    bool set_axis(int axis);
    QVariant headerValue(int index);

private:
    int m_axis = AxisX;

    void followAxis();
    // The header value at `index` of the axis; invalid outside the headers.
    [[nodiscard]] QVariant axisValue(int index) const;
};
