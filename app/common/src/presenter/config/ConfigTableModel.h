#pragma once

#include "core/PropertyMacros.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

#include "ConfigRoot.h"

#include <memory>

namespace api {
class Table;
}

// \brief One lookup table of a configuration document as a table model:
// the cell values, a colour per cell from a scale over the table's value
// range, and the row and column header values.
//
// The model shows a private copy of the table. Each change at or below the
// table is diffed against that copy: a size change resets the model, any
// other difference refreshes every cell (and the headers that changed).
// Cells are written through the presenter, never through the model.
class ConfigTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(ConfigRoot* root READ root WRITE set_root NOTIFY rootChanged)
    KV_PROPERTY(QString, path, {})
    KV_READONLY_PROPERTY(bool, valid, false)
    KV_READONLY_PROPERTY(int, columnChannelId, 0)
    KV_READONLY_PROPERTY(int, rowChannelId, 0)
    KV_PROPERTY(QColor, textColorLight, QColor(Qt::white))
    KV_PROPERTY(QColor, textColorDark, QColor(Qt::black))
    KV_PROPERTY(QList<QColor>, tableColors, defaultTableColors())

public:
    static constexpr int CellColorsRole = Qt::UserRole + 1;

    explicit ConfigTableModel(QObject* parent = nullptr);
    ~ConfigTableModel() override;

    [[nodiscard]] ConfigRoot* root() const { return m_root; }
    void set_root(ConfigRoot* root);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // "aqua", "lime", "yellow", "orange", "red".
    [[nodiscard]] static QList<QColor> defaultTableColors();

public slots:
    void setOrAddTableColor(int index, QColor color);
    void clearTableColors();

signals:
    void rootChanged(ConfigRoot* root);

protected slots:
    void rootDataChanged(QString path);

protected:
    // The table as the model last showed it.
    [[nodiscard]] const api::Table& cachedTable() const { return *m_cache; }
    // The cached table's counts, within the table's limits.
    [[nodiscard]] int tableRowCount() const;
    [[nodiscard]] int tableColumnCount() const;

private:
    void resolvePath();
    void clearBinding();
    // The table in the document, looked up anew; null when the path holds none.
    [[nodiscard]] const api::Table* liveTable() const;
    void updateChannelIds(const api::Table& table);
    void updateValueRange();
    [[nodiscard]] QColor cellColor(double value) const;
    [[nodiscard]] QColor cellTextColor(const QColor& background) const;

    ConfigRoot* m_root = nullptr;
    bool m_hasTable = false;
    std::unique_ptr<api::Table> m_cache;
    double m_min = 0;
    double m_max = 100;
};
