/*
 * Makes the live value list findable by its QVector spelling too.
 */
#include "LiveValueBatch.h"

void registerLiveValueListAlias()
{
    qRegisterMetaType<QList<std::pair<KorvanId, QVariant>>>("QVector<QPair<KorvanId,QVariant>>");
}
