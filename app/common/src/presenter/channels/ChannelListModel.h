#pragma once

#include <QAbstractListModel>
#include <QList>

#include "service/channels/ChannelDefinition.h"

// \brief A flat list model over one list of channel definitions owned by the
// catalogue, with the shared channel role table.
class ChannelListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ChannelListModel(QObject* parent = nullptr);

    // Resets the model onto the list; called again whenever the owner
    // replaces the list object.
    void setChannels(const QList<ChannelDefinition>* channels);
    // dataChanged for every role of the row, after the owner changed its record.
    void notifyRowChanged(int row);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    const QList<ChannelDefinition>* m_channels = nullptr;
};
