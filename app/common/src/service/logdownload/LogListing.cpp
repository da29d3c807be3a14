/*
 * Turns the body of the device's listing into storage figures and entries in one pass. It is
 * lenient about fields and strict about the whole: a missing or mistyped field becomes 0 or an
 * empty text, while broken JSON or too many entries yields no listing at all.
 */
#include "service/logdownload/LogListing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<LogListing> LogListing::parse(const QByteArray& body, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = parseError.errorString();
        return std::nullopt;
    }
    LogListing listing;
    if (!document.isObject())
        return listing;
    const QJsonObject root = document.object();
    listing.bytesUsed = root.value(QLatin1String("bytesUsed")).toInteger();
    listing.bytesTotal = root.value(QLatin1String("bytesTotal")).toInteger();
    const QJsonArray files = root.value(QLatin1String("fileInfo")).toArray();
    // Counted before the loop, so elements that are no objects, which the loop skips, also use up
    // the bound: 10000 elements pass, 10001 are refused.
    if (files.size() > MaxEntries) {
        error = QStringLiteral("The log listing has more than %1 entries").arg(MaxEntries);
        return std::nullopt;
    }
    for (const QJsonValue& value : files) {
        if (!value.isObject())
            continue;
        const QJsonObject file = value.toObject();
        DeviceLogEntry log;
        log.name = file.value(QLatin1String("name")).toString();
        log.size = file.value(QLatin1String("size")).toInteger();
        log.deviceHash = file.value(QLatin1String("xxhash")).toString();
        listing.logs.append(log);
    }
    return listing;
}
