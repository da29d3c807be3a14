#pragma once

#include "ConfigListModel.h"

#include <QMap>

// \brief A repeated field of channel descriptions with the role numbers and
// names of the channel catalogue's lists (roles 256 to 283).
//
// Roles named after an element field are served by that field; the id's
// bits give the derived roles. Changes are announced through the item
// model's own dataChanged, with channel roles.
class ConfigChannelListModel : public ConfigListModel
{
    Q_OBJECT

public:
    explicit ConfigChannelListModel(QObject* parent = nullptr);

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

protected:
    [[nodiscard]] QList<int> announcedRoles(const QList<int>& roles) const override;
    void roleTableRebuilt() override;

private:
    void buildChannelRoleMaps();

    QHash<int, QByteArray> m_baseRoleNames;
    QMap<int, int> m_channelToBase;
    QMap<int, int> m_baseToChannel;
};
