#pragma once

#include "view/logdownload/LogDownloadListModel.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// \brief The device's "logs.json": storage figures and one entry per file.
struct LogListing
{
    // Absent when the document is no object: the figures then stay.
    std::optional<qint64> bytesUsed;
    std::optional<qint64> bytesTotal;
    QList<DeviceLogEntry> logs;

    // Null when the body is no JSON; error then holds the parser's text.
    [[nodiscard]] static std::optional<LogListing> parse(const QByteArray& body, QString& error);
};
