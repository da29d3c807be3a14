#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include "core/PropertyMacros.h"

class QXmlStreamReader;

/// \brief One point of a GPX file: a waypoint, a route point or a track point.
class GpxPoint
{
    Q_GADGET
    KV_GADGET_PROPERTY(QString, name, {})
    KV_GADGET_PROPERTY(double, lat, 0)
    KV_GADGET_PROPERTY(double, lon, 0)
    KV_GADGET_PROPERTY(QString, type, {})
    KV_GADGET_PROPERTY(QString, description, {})
};

Q_DECLARE_METATYPE(GpxPoint)

/// \brief Reads a GPX file into one flat list of points in document order and
/// keeps the text of its last failure.
class GpxFileParser : public QObject
{
    Q_OBJECT

public:
    explicit GpxFileParser(QObject* parent = nullptr);

    /// The points of the file (a file URL or a plain path), each a GpxPoint;
    /// empty on any failure, with the reason in lastError().
    Q_INVOKABLE QList<QVariant> parseGpxFile(const QString& filePath);
    /// The text of the last failure; empty when the last call succeeded.
    Q_INVOKABLE QString lastError() const { return m_lastError; }

private:
    struct Counts
    {
        int waypoints = 0;
        int routePoints = 0;
        int trackPoints = 0;
    };

    QList<QVariant> parseText(const QString& text);
    void readPoint(QXmlStreamReader& reader, const QString& type, QList<QVariant>& points, Counts& counts);
    void fail(const QString& error);

    QString m_lastError;
};
