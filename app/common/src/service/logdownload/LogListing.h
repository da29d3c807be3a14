#pragma once

#include "service/logdownload/DeviceLogEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// \brief The device's "logs.json": storage figures and one entry per file.
struct LogListing
{
    // A listing beyond these bounds is refused whole.
    static constexpr qint64 MaxBodyBytes = 4 * 1024 * 1024;
    static constexpr qsizetype MaxEntries = 10000;

    // Absent when the document is no object: the figures then stay.
    std::optional<qint64> bytesUsed;
    std::optional<qint64> bytesTotal;
    QList<DeviceLogEntry> logs;

    // Null when the body is no JSON or lists more than MaxEntries entries;
    // error then holds the parser's text or says so.
    [[nodiscard]] static std::optional<LogListing> parse(const QByteArray& body, QString& error);
};
