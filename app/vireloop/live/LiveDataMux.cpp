#include "LiveDataMux.h"

void LiveDataMux::inputValuesPrimary(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data)
{
    if (m_primaryInput)
        emit outputValues(monotonicTimestampMs, data);
}

void LiveDataMux::inputValuesSecondary(qulonglong monotonicTimestampMs, QList<std::pair<KorvanId, QVariant>> data)
{
    if (!m_primaryInput)
        emit outputValues(monotonicTimestampMs, data);
}
