#pragma once

#include <QObject>
#include <QString>

// \brief Stores the Qt properties of any QObject as one JSON object in a
// configuration package file of its own, and restores them.
//
// The file of a name is basePath + "/" + name; it is replaced whole on every
// save, so a failed write leaves the previous file. GUI thread only.
class ObjectSerializer : public QObject
{
    Q_OBJECT

public:
    explicit ObjectSerializer(QString basePath, QObject* parent = nullptr);

public slots:
    // Every property (inherited ones included) but those holding a QJSValue.
    void save(QObject* object, QString name);
    // False for a missing, altered, unpackable or non-JSON file, which leaves
    // the object untouched; otherwise every stored, non-null property the
    // object has is written to it.
    bool load(QObject* object, QString name);
    void clear(QString name);

private:
    [[nodiscard]] QString filePath(const QString& name) const;

    QString m_basePath;
};
