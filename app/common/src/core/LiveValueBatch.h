#pragma once

#include <QList>
#include <QMetaType>
#include <QVariant>

#include <utility>

#include "KorvanId.h"

// A live value batch travels as a qulonglong time stamp in milliseconds plus
// this list. Signal and slot declarations spell the list type out in full
// (QList<std::pair<KorvanId,QVariant>>), because connections and QML find it by
// that name; the aliases are for code bodies.
using LiveValue = std::pair<KorvanId, QVariant>;
using LiveValueList = QList<LiveValue>;

// Registers the list type's second name "QVector<QPair<KorvanId,QVariant>>".
// The first names ("std::pair<KorvanId,QVariant>",
// "QList<std::pair<KorvanId,QVariant>>", "QList<KorvanId>") come with first use.
void registerLiveValueListAlias();
