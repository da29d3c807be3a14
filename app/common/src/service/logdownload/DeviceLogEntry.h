#pragma once

#include <QString>

// One log file as the device lists it, with the state of its download.
struct DeviceLogEntry
{
    QString name;
    qint64 size = 0;
    QString deviceHash;
    QString syncStatus = QStringLiteral("NotDownloaded");
    QString downloadId;
    qint64 received = 0;
    qint64 total = 0;
    double progress = 0.0;
};
