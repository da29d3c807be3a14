#pragma once

#include "core/PropertyMacros.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>

#include "ConfigRoot.h"

namespace google::protobuf {
class EnumDescriptor;
}

// \brief The values of one enumeration of the configuration schema, for
// combo boxes: role 256 "number", role 257 "text" (the value's name split
// into words). The root only names the schema; the document is not read.
class ConfigEnumListModel : public QAbstractListModel
{
    Q_OBJECT
    KV_PROPERTY(QString, name, {})
    KV_PROPERTY(ConfigRoot*, root, nullptr)

public:
    static constexpr int NumberRole = Qt::UserRole;
    static constexpr int TextRole = Qt::UserRole + 1;

    explicit ConfigEnumListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // "GreaterThanOrEqualTo" -> "Greater Than Or Equal To", "Periodic10Hz" ->
    // "Periodic 10 Hz": runs of capitals and of digits stay together.
    [[nodiscard]] static QString formatEnumName(const QString& name);

public slots:
    QString numberToText(int number);
    int textToNumber(QString text);

private:
    void resolveEnum();

    // Follows the root's lifetime without connecting to it.
    QPointer<ConfigRoot> m_rootGuard;
    const google::protobuf::EnumDescriptor* m_enum = nullptr;
};
