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
    // setData writes the element's property and announces the row.
    DirectWrite = 0,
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
// only through insertElement, removeElement, moveElement, resizeElements and
// setElementProperty, which emit the item-model signals. A QObject element
// may also have a parent of its own; when that parent (or anyone) deletes it
// first, its row goes away with it.
template <typename T, int N>
class ListModel : public ListModelSignals
{
    static_assert(N == listmodel::DirectWrite || N == listmodel::RequestChange, "unsupported write mode");
    static constexpr bool kIsObject = std::is_base_of_v<QObject, T>;

public:
    explicit ListModel(QObject* parent = nullptr) : ListModelSignals(parent) {}

    ~ListModel() override
    {
        // Emptied first, so the elements' destroyed signals find no row.
        auto elements = std::move(m_elements);
        m_elements.clear();
    }

    ListModel(const ListModel&) = delete;
    ListModel& operator=(const ListModel&) = delete;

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
        if (!hasRow(index) || !property.isValid())
            return false;
        if constexpr (N == listmodel::RequestChange) {
            emit changeRequested(index.row(), QString::fromUtf8(property.name()), value);
            return false;
        } else {
            if (!write(property, *m_elements[std::size_t(index.row())], value))
                return false;
            emit dataChanged(index, index, {});
            return true;
        }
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

    [[nodiscard]] T* element(int row)
    {
        return row >= 0 && row < rowCount() ? m_elements[std::size_t(row)].get() : nullptr;
    }

    // Inserts before row (clamped into the list) and takes the element.
    void insertElement(int row, std::unique_ptr<T> element)
    {
        row = std::clamp(row, 0, rowCount());
        beginInsertRows({}, row, row);
        follow(element.get());
        m_elements.insert(m_elements.begin() + row, std::move(element));
        endInsertRows();
    }

    // Inside one model reset: new default elements (QObjects with owner as
    // their parent) at the end, or the surplus rows deleted.
    void resizeElements(int count, QObject* owner = nullptr)
    {
        resizeElements(count, owner, [](int, T&) {});
    }

    // As above, and fill(row, element) for every row before the reset ends,
    // so views read the filled rows.
    template <typename Fill>
    void resizeElements(int count, QObject* owner, Fill&& fill)
    {
        count = std::max(count, 0);
        beginResetModel();
        while (rowCount() > count) {
            auto removed = std::move(m_elements.back());
            m_elements.pop_back();
        }
        while (rowCount() < count) {
            auto element = [owner] {
                if constexpr (kIsObject)
                    return std::make_unique<T>(owner);
                else
                    return std::make_unique<T>();
            }();
            follow(element.get());
            m_elements.push_back(std::move(element));
        }
        for (int row = 0; row < rowCount(); ++row)
            fill(row, *m_elements[std::size_t(row)]);
        endResetModel();
    }

    bool removeElement(int row)
    {
        if (!element(row))
            return false;
        beginRemoveRows({}, row, row);
        // Out of the list before it goes, so its destroyed signal finds no row.
        auto removed = std::move(m_elements[std::size_t(row)]);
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
        const bool written = write(listmodel::roleProperty<T>(role), *m_elements[std::size_t(row)], value);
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
        if constexpr (kIsObject)
            return property.read(&element);
        else
            return property.readOnGadget(&element);
    }

    static bool write(const QMetaProperty& property, T& element, const QVariant& value)
    {
        if constexpr (kIsObject)
            return property.write(&element, value);
        else
            return property.writeOnGadget(&element, value);
    }

    // A QObject element deleted by someone else leaves its row.
    void follow(T* element)
    {
        if constexpr (kIsObject) {
            // Compared by address only: the element is no T any more then.
            const void* key = element;
            QObject::connect(element, &QObject::destroyed, this, [this, key] {
                const auto it = std::find_if(m_elements.begin(), m_elements.end(),
                                             [key](const auto& e) { return static_cast<const void*>(e.get()) == key; });
                if (it == m_elements.end())
                    return;
                const int row = int(it - m_elements.begin());
                beginRemoveRows({}, row, row);
                // Already being destroyed: the list lets go without deleting.
                (void)m_elements[std::size_t(row)].release();
                m_elements.erase(m_elements.begin() + row);
                endRemoveRows();
            });
        } else {
            (void)element;
        }
    }

    std::vector<std::unique_ptr<T>> m_elements;
};
