#include "RealtimeChannelValuesModel.h"

#include <QtCore/private/qobject_p.h>
#include <QtQml/private/qqmlopenmetaobject_p.h>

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
    // The map's own insert converts the key to UTF-8 and finds its property
    // by name on every call, its insert of a whole hash the same for each
    // key; a channel's first value goes in by name, later ones by the
    // property's index in the map's meta-object, and only when they changed.
    // Neither notifies more than insert() does; the one signal below does.
    auto* map = static_cast<QQmlOpenMetaObject*>(QObjectPrivate::get(m_channelValues)->metaObject);
    for (const auto& [id, value] : std::as_const(newValues)) {
        auto slot = m_slots.find(id.raw());
        if (slot == m_slots.end()) {
            const QString key = QStringLiteral("id%1").arg(id.raw());
            m_channelValues->insert(key, value);
            const QMetaObject* meta = m_channelValues->metaObject();
            const int index = meta->indexOfProperty(key.toUtf8().constData()) - meta->propertyOffset();
            if (index >= 0)
                m_slots.insert(id.raw(), {index, value});
            continue;
        }
        if (slot->value == value && slot->value.metaType() == value.metaType())
            continue;
        slot->value = value;
        map->setValue(slot->index, value);
    }
    emit channelValuesChanged(m_channelValues);
}
