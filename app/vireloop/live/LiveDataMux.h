#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include <utility>

#include "core/PropertyMacros.h"
#include "core/KorvanId.h"

// \brief Passes either the live values (primary) or the values the data
// logger replays at the cursor (secondary, events left out), as
// `primaryInput` selects.
class LiveDataMux : public QObject
{
    Q_OBJECT
    KV_PROPERTY(bool, primaryInput, true)

public:
    using QObject::QObject;

signals:
    void outputValues(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data);

public slots:
    void inputValuesPrimary(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data);
    void inputValuesSecondary(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data);
};
