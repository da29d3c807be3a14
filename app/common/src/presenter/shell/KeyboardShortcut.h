#pragma once

#include <QMetaType>
#include <QString>

#include "core/PropertyMacros.h"

// \brief One keyboard shortcut: its name, what it does and its key.
class KeyboardShortcut
{
    Q_GADGET
    KV_GADGET_PROPERTY(QString, name, {})
    KV_GADGET_PROPERTY(QString, description, {})
    KV_GADGET_PROPERTY(uint, key, 0)
    KV_GADGET_PROPERTY(QString, keyName, {})
};
