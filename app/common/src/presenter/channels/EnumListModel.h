#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QString>

// \brief A set of enumerations for QML: one row per enumeration, ordered by
// its raw id, with its name and its value texts.
class EnumListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum EnumRole { EnumIdRole = Qt::UserRole + 1, ValuesRole, EnumNameRole };
    Q_ENUM(EnumRole)

    explicit EnumListModel(QObject* parent = nullptr);

    // Replaces every entry inside one model reset; the maps are keyed by the
    // enumeration's raw id.
    void setEnums(const QMap<uint, QMap<int, QString>>& values, const QMap<uint, QString>& names,
                  const QMap<uint, QMap<int, QString>>& shortNames);
    void clear();

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    struct Entry
    {
        uint id = 0;
        QString name;
        QMap<int, QString> values;
        QMap<int, QString> shortNames;
    };
    QList<Entry> m_entries;
};
