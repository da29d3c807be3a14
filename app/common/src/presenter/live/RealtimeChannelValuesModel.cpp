#include "RealtimeChannelValuesModel.h"

RealtimeChannelValuesModel::RealtimeChannelValuesModel(RealtimeChannelData* store, QObject* parent) : QObject(parent)
{
    Q_UNUSED(store);
    m_channelValues = new QQmlPropertyMap(this);
}

void RealtimeChannelValuesModel::updateChannelValues(qulonglong timestampMonotonic,
                                                     QList<std::pair<KorvanId, QVariant>> newValues)
{
    Q_UNUSED(timestampMonotonic);
    // insert() notifies no binding; the one signal below does.
    for (const auto& [id, value] : std::as_const(newValues))
        m_channelValues->insert(QStringLiteral("id%1").arg(id.raw()), value);
    emit channelValuesChanged(m_channelValues);
}
