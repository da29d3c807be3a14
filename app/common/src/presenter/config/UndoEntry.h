#pragma once

#include "ConfigurationCommand.h"
#include "ConfigType.h"

#include <QString>
#include <QVariant>

// One recorded edit (or a group marker) of the undo and redo lists.
struct UndoEntry
{
    QString path;
    QVariant value;
    ConfigurationCommand::Cmd cmd = ConfigurationCommand::None;
    ConfigTypes::ConfigType type = ConfigTypes::Function;
    bool groupMarker = false;

    [[nodiscard]] static UndoEntry marker()
    {
        return {QString(), QVariant(), ConfigurationCommand::None, ConfigTypes::Function, true};
    }
};
