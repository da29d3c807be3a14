#pragma once

// Grid and logging pages in the client layout, edited through the presenter
// as the setup dialogs edit them.
#include <QList>
#include <QString>
#include <QVariant>

#include "presenter/config/ConfigurationPresenter.h"

namespace vireloop::test {

inline void editClient(ConfigurationPresenter& config, ConfigurationCommand::Cmd cmd, const QString& path,
                       const QVariant& value = {})
{
    config.modify(cmd, path, value, ConfigurationPresenter::Client);
}

// Appends a group "Vehicle" to list with one element "Engine" in its
// childList; returns that element's path.
inline QString appendGroup(ConfigurationPresenter& config, const QString& list, const QString& childList)
{
    using Cmd = ConfigurationCommand::Cmd;
    editClient(config, Cmd::Append, list);
    const QString group = QStringLiteral("%1[%2]").arg(list).arg(config.size(list, ConfigurationPresenter::Client) - 1);
    editClient(config, Cmd::Edit, group + QStringLiteral(".name"), QStringLiteral("Vehicle"));
    editClient(config, Cmd::Resize, group + QLatin1Char('.') + childList, 1);
    const QString element = group + QLatin1Char('.') + childList + QStringLiteral("[0]");
    editClient(config, Cmd::Edit, element + QStringLiteral(".name"), QStringLiteral("Engine"));
    return element;
}

// A group "Vehicle" with one grid "Engine" of rows by columns gauges on the
// first rows times columns channels.
inline void makeGrid(ConfigurationPresenter& config, int rows, int columns, const QList<quint32>& channels)
{
    using Cmd = ConfigurationCommand::Cmd;
    const QString grid = appendGroup(config, QStringLiteral("gridGroups"), QStringLiteral("gridViews"));
    editClient(config, Cmd::Edit, grid + QStringLiteral(".rows"), rows);
    editClient(config, Cmd::Edit, grid + QStringLiteral(".columns"), columns);
    editClient(config, Cmd::Resize, grid + QStringLiteral(".components"), rows * columns);
    for (int i = 0; i < rows * columns; ++i)
        editClient(config, Cmd::Edit, grid + QStringLiteral(".components[%1].numericalConfig.channelId").arg(i),
                   channels.at(i));
}

// A group "Vehicle" with one page "Engine" of plots time plots of equal
// height, perPlot channels each, in the order of channels.
inline void makeLoggingPage(ConfigurationPresenter& config, int plots, int perPlot, const QList<quint32>& channels)
{
    using Cmd = ConfigurationCommand::Cmd;
    const QString page = appendGroup(config, QStringLiteral("loggingGroups"), QStringLiteral("pages"));
    editClient(config, Cmd::Resize, page + QStringLiteral(".components"), plots);
    for (int p = 0; p < plots; ++p) {
        const QString component = page + QStringLiteral(".components[%1]").arg(p);
        editClient(config, Cmd::Edit, component + QStringLiteral(".type"), 7);
        editClient(config, Cmd::Edit, component + QStringLiteral(".splitRatio"), 1.0 / plots);
        for (int c = 0; c < perPlot; ++c)
            editClient(config, Cmd::Edit, component + QStringLiteral(".timePlot.channelId%1").arg(c + 1),
                       channels.at(p * perPlot + c));
    }
}

} // namespace vireloop::test
