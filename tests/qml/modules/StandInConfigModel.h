/*
 * Gives QML a live map of the fields under one path, fed by a config that all instances share.
 * setSource comes first, then models are created and given a path, and later edits reach data
 * through refresh.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlPropertyMap>

class RecordingConfig;

// A property map of the fields below one path of the recording config.
class StandInConfigModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* root READ root WRITE setRoot NOTIFY rootChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QQmlPropertyMap* data READ data CONSTANT)
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)

public:
    explicit StandInConfigModel(QObject* parent = nullptr);

    // The config whose fields every model shows.
    static void setSource(RecordingConfig* config);

    [[nodiscard]] QObject* root() const { return m_root; }
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] QQmlPropertyMap* data() { return &m_data; }
    // Depends on both root and path, which is why either setter also emits validChanged.
    [[nodiscard]] bool valid() const { return m_root && !m_path.isEmpty(); }
    void setRoot(QObject* root);
    void setPath(const QString& path);

signals:
    void rootChanged();
    void pathChanged();
    void validChanged();

private:
    void refresh(const QString& changedPath);

    // The guarded pointer turns null when the root is destroyed, and valid() is then false.
    QPointer<QObject> m_root;
    QString m_path;
    QQmlPropertyMap m_data;
};
