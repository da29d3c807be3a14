#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlPropertyMap>
#include <QVariant>

#include <utility>
#include <vector>

#include "core/BatchLayoutCache.h"
#include "core/PropertyMacros.h"
#include "core/KorvanId.h"

class RealtimeChannelData;

// \brief Mirrors every latest value into a property map under "id<raw id>".
class RealtimeChannelValuesModel : public QObject
{
    Q_OBJECT
    KV_READONLY_PROPERTY(QQmlPropertyMap*, channelValues, nullptr)

public:
    /// The store is the one meant to feed this model; it is not kept.
    explicit RealtimeChannelValuesModel(RealtimeChannelData* store, QObject* parent = nullptr);

public slots:
    void updateChannelValues(qulonglong timestampMonotonic, QList<std::pair<KorvanId, QVariant>> newValues);

private:
    // Per channel its property in the map and the value last written; a
    // value written from QML is not known here.
    struct Slot
    {
        int index = -1;
        bool known = false;
        QVariant value;
    };
    [[nodiscard]] int slotFor(KorvanId id, const QVariant& first);

    // Slots never move: channels are only ever added.
    std::vector<Slot> m_slots;
    QHash<KorvanId::Raw, int> m_slotOf;
    BatchLayoutCache m_layout;
};
