/*
 * Saves an object's Qt properties as indented JSON through ConfigPackage and writes them back by
 * property name. save() and load() walk the same meta-object property list, so a renamed property
 * is no longer found in older files and keeps its current value on load.
 */
#include "service/configpackage/ObjectSerializer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaProperty>

#include "service/configpackage/ConfigPackage.h"

ObjectSerializer::ObjectSerializer(QString basePath, QObject* parent) : QObject(parent), m_basePath(std::move(basePath))
{}

QString ObjectSerializer::filePath(const QString& name) const
{
    return m_basePath + QLatin1Char('/') + name;
}

void ObjectSerializer::save(QObject* object, QString name)
{
    // Without an object an existing file stays as it is.
    if (!object)
        return;
    QJsonObject json;
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(object);
        if (value.metaType().name() == QByteArrayView("QJSValue"))
            continue;
        // A value with neither a JSON nor a string form becomes null here, which load() skips, so
        // such a property is not overwritten.
        json.insert(QString::fromLatin1(property.name()), QJsonValue::fromVariant(value));
    }
    // The codec logs a packaging failure; nothing is reported to the caller.
    (void)ConfigPackage::packageFile(filePath(name), QJsonDocument(json).toJson(QJsonDocument::Indented));
}

bool ObjectSerializer::load(QObject* object, QString name)
{
    const ConfigPackage::FileResult file = ConfigPackage::unpackFile(filePath(name));
    if (!file.ok)
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.data, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    // With a null object the call still tells whether the file unpacks and parses.
    if (!object)
        return true;
    // A JSON array gives an empty object here: nothing is written and the load still succeeds.
    const QJsonObject json = document.object();
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QJsonValue value = json.value(QString::fromLatin1(property.name()));
        if (value.isUndefined() || value.isNull())
            continue;
        // Properties are written in meta-object order, base class first, so a setter sees the
        // earlier ones already restored. The result is ignored: a read-only property simply keeps
        // its value.
        property.write(object, value.toVariant());
    }
    return true;
}

void ObjectSerializer::clear(QString name)
{
    QFile::remove(filePath(name));
}
