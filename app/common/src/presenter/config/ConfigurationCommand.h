#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>

// The edit commands of ConfigurationPresenter::modify. A gadget, so that QML
// reads ConfigurationCommand.Edit and C++ carries QList<ConfigurationCommand>.
struct ConfigurationCommand
{
    Q_GADGET

public:
    enum Cmd {
        None = 0,
        Append = 1,
        Remove = 2,
        Edit = 3,
        Resize = 4,
        Copy = 5,
        Paste = 6,
        Duplicate = 7,
        Move = 8,
        TableResize = 9,
        TableSortColumns = 10,
        TableSortRows = 11,
        RecursizeOverwrite = 12,
        FileLoad = 13,
        FileSave = 14,
        DBCExport = 15,
        DBCImport = 16,
    };
    Q_ENUM(Cmd)

    Cmd cmd = None;

    friend bool operator==(const ConfigurationCommand& a, const ConfigurationCommand& b) { return a.cmd == b.cmd; }
};

Q_DECLARE_METATYPE(ConfigurationCommand)
