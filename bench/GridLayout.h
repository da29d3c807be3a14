#pragma once

#include <QList>
#include <QString>

#include "presenter/config/ConfigurationPresenter.h"

namespace bench {

// Gives a client layout without grids one group whose one grid of rows by
// columns gauges shows ids, in order.
inline void addGridGroup(ConfigurationPresenter& config, int rows, int columns, const QList<quint32>& ids)
{
    using Cmd = ConfigurationCommand::Cmd;
    const auto modify = [&](Cmd cmd, const QString& path, const QVariant& value = {}) {
        config.modify(cmd, path, value, ConfigurationPresenter::Client);
    };
    const QString grid = QStringLiteral("gridGroups[0].gridViews[0]");
    modify(Cmd::Append, QStringLiteral("gridGroups"));
    modify(Cmd::Resize, QStringLiteral("gridGroups[0].gridViews"), 1);
    modify(Cmd::Edit, grid + QStringLiteral(".rows"), rows);
    modify(Cmd::Edit, grid + QStringLiteral(".columns"), columns);
    modify(Cmd::Resize, grid + QStringLiteral(".components"), rows * columns);
    for (int i = 0; i < rows * columns; ++i)
        modify(Cmd::Edit, grid + QStringLiteral(".components[%1].numericalConfig.channelId").arg(i), ids.at(i));
}

} // namespace bench
