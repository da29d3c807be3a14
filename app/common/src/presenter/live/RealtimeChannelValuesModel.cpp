#include "RealtimeChannelValuesModel.h"

RealtimeChannelValuesModel::RealtimeChannelValuesModel(RealtimeChannelData* store, QObject* parent) : QObject(parent)
{
    Q_UNUSED(store);
    m_channelValues = new QQmlPropertyMap(this);
    // A value written from QML is no longer the one last written here: the
    // next value of that channel goes into the map whatever it is.
    connect(m_channelValues, &QQmlPropertyMap::valueChanged, this,
            [this](const QString& key) { m_slots.remove(key.mid(2).toUInt()); });
}

void RealtimeChannelValuesModel::updateChannelValues(qulonglong timestampMonotonic,
                                                     QList<std::pair<KorvanId, QVariant>> newValues)
{
    Q_UNUSED(timestampMonotonic);
    // insert() notifies no binding; the one signal below does. The map's
    // insert of a whole hash converts and looks up every key as the single
    // insert does, so values go one by one, and only those that changed.
    for (const auto& [id, value] : std::as_const(newValues)) {
        auto slot = m_slots.find(id.raw());
        if (slot == m_slots.end()) {
            slot = m_slots.insert(id.raw(), {QStringLiteral("id%1").arg(id.raw()), QVariant()});
        } else if (slot->value == value && slot->value.metaType() == value.metaType()) {
            continue;
        }
        slot->value = value;
        m_channelValues->insert(slot->key, value);
    }
    emit channelValuesChanged(m_channelValues);
}
