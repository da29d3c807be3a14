#include "RealtimeChannelValuesModel.h"

#include "core/LiveValueBatch.h"

#include <QtCore/private/qobject_p.h>
#include <QtQml/private/qqmlopenmetaobject_p.h>

RealtimeChannelValuesModel::RealtimeChannelValuesModel(RealtimeChannelData* store, QObject* parent) : QObject(parent)
{
    Q_UNUSED(store);
    m_channelValues = new QQmlPropertyMap(this);
    // A value written from QML is no longer the one last written here: the
    // next value of that channel goes into the map whatever it is.
    connect(m_channelValues, &QQmlPropertyMap::valueChanged, this, [this](const QString& key) {
        const auto slot = m_slotOf.constFind(key.mid(2).toUInt());
        if (slot != m_slotOf.cend())
            m_slots[size_t(slot.value())].known = false;
    });
}

int RealtimeChannelValuesModel::slotFor(KorvanId id, const QVariant& first)
{
    const auto known = m_slotOf.constFind(id.raw());
    if (known != m_slotOf.cend())
        return known.value();
    // The first value goes in by name and finds the property's index.
    const QString key = QStringLiteral("id%1").arg(id.raw());
    m_channelValues->insert(key, first);
    const QMetaObject* meta = m_channelValues->metaObject();
    const int index = meta->indexOfProperty(key.toUtf8().constData()) - meta->propertyOffset();
    const int slot = int(m_slots.size());
    m_slots.push_back({index, index >= 0, first});
    m_slotOf.insert(id.raw(), slot);
    return slot;
}

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    const auto x = heldDouble(a);
    const auto y = heldDouble(b);
    if (x && y)
        return *x == *y;
    return a.metaType() == b.metaType() && a == b;
}

} // namespace

void RealtimeChannelValuesModel::updateChannelValues(qulonglong timestampMonotonic,
                                                     QList<std::pair<KorvanId, QVariant>> newValues)
{
    Q_UNUSED(timestampMonotonic);
    // The map's own insert converts the key to UTF-8 and finds its property
    // by name on every call, its insert of a whole hash the same for each
    // key; a channel's first value goes in by name, later ones by the
    // property's index in the map's meta-object, and only when they changed.
    // Slots are found by the value's place in the batch, as the sender keeps
    // its layout. Neither notifies more than insert() does; the one signal
    // below does.
    auto* map = static_cast<QQmlOpenMetaObject*>(QObjectPrivate::get(m_channelValues)->metaObject);
    qsizetype position = 0;
    for (const LiveValue& entry : std::as_const(newValues)) {
        const auto& [id, value] = entry;
        bool added = false;
        const int found = m_layout.slot(position++, id, [&](KorvanId unknown) {
            added = !m_slotOf.contains(unknown.raw());
            return slotFor(unknown, entry.second);
        });
        Slot& slot = m_slots[size_t(found)];
        if (added || (slot.known && sameValue(slot.value, value)))
            continue;
        if (slot.index < 0) {
            m_channelValues->insert(QStringLiteral("id%1").arg(id.raw()), value);
            continue;
        }
        storeLiveValue(slot.value, value);
        slot.known = true;
        map->setValue(slot.index, value);
    }
    emit channelValuesChanged(m_channelValues);
}
