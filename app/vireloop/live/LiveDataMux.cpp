#include "LiveDataMux.h"

void LiveDataMux::inputValuesPrimary(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data)
{
    if (m_primaryInput)
        emit outputValues(monotonicTimestampMs, data);
}

void LiveDataMux::inputValuesSecondary(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data)
{
    if (m_primaryInput)
        return;
    // The logger keeps events beside the values; the live lists show values only.
    data.removeIf([](const std::pair<KorvanId, QVariant>& pair) { return pair.first.event(); });
    emit outputValues(monotonicTimestampMs, data);
}
