#pragma once

#include <QHash>
#include <QMetaProperty>
#include <QObject>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "ListModelSignals.h"

namespace listmodel {

// How a write through the model acts on its elements.
enum WriteMode {
    // setData emits changeRequested and writes nothing; the owner applies it.
    RequestChange = 1,
};

// Role of the element type's first own property; the others follow in
// declaration order.
inline constexpr int FirstRole = Qt::UserRole;

// The element type's own properties (a QObject's inherited ones excluded)
// as roles from FirstRole on, named by the properties.
template <typename T>
const QHash<int, QByteArray>& roleNames()
{
    static const QHash<int, QByteArray> names = [] {
        QHash<int, QByteArray> table;
        const QMetaObject& meta = T::staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            table.insert(FirstRole + i - meta.propertyOffset(), meta.property(i).name());
        return table;
    }();
    return names;
}

template <typename T>
QMetaProperty roleProperty(int role)
{
    const QMetaObject& meta = T::staticMetaObject;
    const int index = meta.propertyOffset() + role - FirstRole;
    if (role < FirstRole || index >= meta.propertyCount())
        return {};
    return meta.property(index);
}

} // namespace listmodel

// \brief A list model over owned elements of a value type (a gadget) or a
// QObject class whose properties are its roles.
//
// The list owns its elements and deletes them with their rows. Rows change
// only through insertElement, removeElement, moveElement and
// setElementProperty, which emit the item-model signals.
template <typename T, int N>
class ListModel : public ListModelSignals
{
    static_assert(N == listmodel::RequestChange, "unsupported write mode");

public:
    explicit ListModel(QObject* parent = nullptr) : ListModelSignals(parent) {}

    [[nodiscard]] int rowCount(const QModelIndex& = QModelIndex()) const override { return int(m_elements.size()); }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        const QMetaProperty property = listmodel::roleProperty<T>(role);
        if (!hasRow(index) || !property.isValid())
            return {};
        return read(property, *m_elements[std::size_t(index.row())]);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        const QMetaProperty property = listmodel::roleProperty<T>(role);
        if (hasRow(index) && property.isValid())
            emit changeRequested(index.row(), QString::fromUtf8(property.name()), value);
        return false;
    }

    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The root stays as the base gives it: views must not edit it.
        const Qt::ItemFlags base = QAbstractListModel::flags(index);
        return index.isValid() ? base | Qt::ItemIsEditable : base;
    }

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override { return listmodel::roleNames<T>(); }

    bool setRowRoleData(int rowIndex, QVariant value, QString roleName) override
    {
        const int role = roleOf(roleName);
        if (role >= 0)
            setData(index(rowIndex, 0), value, role);
        return false;
    }

    QVariant getRowRoleData(int rowIndex, QString roleName) override
    {
        const int role = roleOf(roleName);
        return role >= 0 ? data(index(rowIndex, 0), role) : QVariant();
    }

    [[nodiscard]] const T* element(int row) const
    {
        return row >= 0 && row < rowCount() ? m_elements[std::size_t(row)].get() : nullptr;
    }

    // Inserts before row (clamped into the list) and takes the element.
    void insertElement(int row, std::unique_ptr<T> element)
    {
        row = std::clamp(row, 0, rowCount());
        beginInsertRows({}, row, row);
        m_elements.insert(m_elements.begin() + row, std::move(element));
        endInsertRows();
    }

    bool removeElement(int row)
    {
        if (!element(row))
            return false;
        beginRemoveRows({}, row, row);
        m_elements.erase(m_elements.begin() + row);
        endRemoveRows();
        return true;
    }

    // Moves the row from so that it ends up at index to.
    bool moveElement(int from, int to)
    {
        if (!element(from) || !element(to) || from == to)
            return false;
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        auto moved = std::move(m_elements[std::size_t(from)]);
        m_elements.erase(m_elements.begin() + from);
        m_elements.insert(m_elements.begin() + to, std::move(moved));
        endMoveRows();
        return true;
    }

    // Writes one property of an element, as an owner applies a requested
    // change; dataChanged names the property's role.
    bool setElementProperty(int row, const QString& propertyName, const QVariant& value)
    {
        const int role = roleOf(propertyName);
        if (!element(row) || role < 0)
            return false;
        T& target = *m_elements[std::size_t(row)];
        const QMetaProperty property = listmodel::roleProperty<T>(role);
        const bool written = [&] {
            if constexpr (std::is_base_of_v<QObject, T>)
                return property.write(&target, value);
            else
                return property.writeOnGadget(&target, value);
        }();
        if (written)
            emit dataChanged(index(row, 0), index(row, 0), {role});
        return written;
    }

private:
    [[nodiscard]] bool hasRow(const QModelIndex& index) const
    {
        return index.isValid() && index.model() == this && index.row() < rowCount();
    }

    [[nodiscard]] static int roleOf(const QString& name) { return listmodel::roleNames<T>().key(name.toUtf8(), -1); }

    [[nodiscard]] static QVariant read(const QMetaProperty& property, const T& element)
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            return property.read(&element);
        else
            return property.readOnGadget(&element);
    }

    std::vector<std::unique_ptr<T>> m_elements;
};
