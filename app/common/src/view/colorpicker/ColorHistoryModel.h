#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>

// \brief Recently used colours, newest first, kept in the settings (group
// "ColorPicker", key "history", one "#AARRGGBB" text per colour) and saved
// after every change. The process-wide instance serves every QML engine.
class ColorHistoryModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int historySize READ historySize WRITE setHistorySize NOTIFY historySizeChanged)

public:
    enum Role { ColorRole = Qt::UserRole + 1 };

    // Reads the stored history; texts that name no colour are skipped.
    explicit ColorHistoryModel(QObject* parent = nullptr);

    // Created on first use, never deleted before the process ends.
    static ColorHistoryModel* instance();

    [[nodiscard]] int historySize() const { return m_historySize; }
    // Does not cut the list: only the next append drops its last row.
    void setHistorySize(int size);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Puts the colour first: moved there when present, else inserted, the
    // last row dropped when the list is full. Invalid colours are ignored.
    Q_INVOKABLE void append(const QColor& color);
    Q_INVOKABLE void clear();

signals:
    void historySizeChanged();

private:
    void save() const;

    QList<QColor> m_colors;
    int m_historySize = 20;
};
