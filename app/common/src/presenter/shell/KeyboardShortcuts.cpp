/*
 * Rebuilds the whole name-to-key map from the rows whenever one of the connected model signals
 * fires.
 */
#include "KeyboardShortcuts.h"

KeyboardShortcuts::KeyboardShortcuts(QObject* parent) : ListModel(parent)
{
    connect(this, &QAbstractItemModel::dataChanged, this, &KeyboardShortcuts::updateShortcutMap);
    connect(this, &QAbstractItemModel::rowsInserted, this, &KeyboardShortcuts::updateShortcutMap);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &KeyboardShortcuts::updateShortcutMap);
    connect(this, &QAbstractItemModel::rowsMoved, this, &KeyboardShortcuts::updateShortcutMap);
}

void KeyboardShortcuts::updateShortcutMap()
{
    QVariantMap map;
    // Names act as unique keys: if two rows share a name with keys 1 and 2, the later row's 2
    // remains.
    for (int row = 0; row < rowCount(); ++row)
        map.insert(element(row)->name(), QVariant::fromValue(element(row)->key()));
    set_shortcuts(map);
}
