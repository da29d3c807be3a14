#pragma once

#include "core/PropertyMacros.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include "ConfigRoot.h"

// \brief A repeated message field of a configuration document as a
// JavaScript array: one map per element over its singular non-message
// fields. Rebuilt as a whole on every change at or below the list; the
// list is announced only when it differs.
class ConfigVariantListModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ConfigRoot* root READ root WRITE set_root NOTIFY rootChanged)
    KV_PROPERTY(QString, path, {})
    KV_READONLY_PROPERTY(QVariantList, list, {})
    KV_READONLY_PROPERTY(bool, valid, false)

public:
    explicit ConfigVariantListModel(QObject* parent = nullptr);

    [[nodiscard]] ConfigRoot* root() const { return m_root; }
    void set_root(ConfigRoot* root);

signals:
    void rootChanged(ConfigRoot* root);

private slots:
    void rootEndInsertRows(QString path);
    void rootEndRemoveRows(QString path);
    void rootDataChanged(QString path);

private:
    void rebuildList();
    void followChange(const QString& path);

    ConfigRoot* m_root = nullptr;
};
