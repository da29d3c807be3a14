#pragma once

#include <QVariantMap>

#include "KeyboardShortcut.h"
#include "ListModel.h"
#include "core/PropertyMacros.h"

// \brief A list of keyboard shortcuts with a map from shortcut name to key
// code for QML bindings; writes through the model are requests to the owner.
class KeyboardShortcuts : public ListModel<KeyboardShortcut, listmodel::RequestChange>
{
    Q_OBJECT
    KV_READONLY_PROPERTY(QVariantMap, shortcuts, {})

public:
    explicit KeyboardShortcuts(QObject* parent = nullptr);

private slots:
    void updateShortcutMap();
};
