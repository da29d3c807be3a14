/*
 * Merges three maps keyed by enumeration id into one list of entries and serves it row by row. The
 * entries are copies, so later changes to the maps show only after another setEnums() call.
 */
#include "presenter/channels/EnumListModel.h"

#include <QVariantList>
#include <QVariantMap>

EnumListModel::EnumListModel(QObject* parent) : QAbstractListModel(parent)
{}

void EnumListModel::setEnums(const QMap<uint, QMap<int, QString>>& values, const QMap<uint, QString>& names,
                             const QMap<uint, QMap<int, QString>>& shortNames)
{
    beginResetModel();
    m_entries.clear();
    m_entries.reserve(values.size());
    // The values map decides which enumerations get a row, and its ascending keys give the order;
    // an id found only in the names or short names is ignored.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // An enumeration without a name shows its id as text, so id 7 is named "7". Without short
        // names it gets an empty map.
        m_entries.append(
            {it.key(), names.value(it.key(), QString::number(it.key())), it.value(), shortNames.value(it.key())});
    }
    endResetModel();
}

void EnumListModel::clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

int EnumListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant EnumListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry& e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case EnumNameRole: return e.name;
    case EnumIdRole: return e.id;
    case ValuesRole: {
        QVariantList list;
        list.reserve(e.values.size());
        for (auto it = e.values.cbegin(); it != e.values.cend(); ++it) {
            // QML reads each value as an object with three keys; a value that has no short name
            // still gets the key, with an empty string.
            list.append(QVariantMap{{QStringLiteral("value"), it.key()},
                                    {QStringLiteral("name"), it.value()},
                                    {QStringLiteral("shortName"), e.shortNames.value(it.key())}});
        }
        return list;
    }
    default: return {};
    }
}

QHash<int, QByteArray> EnumListModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {EnumIdRole, "enumId"}, {ValuesRole, "values"}, {EnumNameRole, "enumName"}};
}
