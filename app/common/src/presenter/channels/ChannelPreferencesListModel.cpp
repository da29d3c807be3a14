/*
 * Lays four preference roles over a channel model: each is looked up in the catalogue by the row's
 * channel or unit id, and other roles pass through to the source. No preference is stored here, so
 * views depend on the source's change signals, which the proxy forwards, to read a new value.
 */
#include "presenter/channels/ChannelPreferencesListModel.h"

#include "presenter/channels/ChannelCatalogue.h"
#include "presenter/channels/ChannelPreferencesPresenter.h"
#include "presenter/channels/ChannelRoles.h"

ChannelPreferencesListModel::ChannelPreferencesListModel(ChannelPreferencesPresenter* presenter)
    : QIdentityProxyModel(presenter)
    , m_presenter(presenter)
{}

QVariant ChannelPreferencesListModel::data(const QModelIndex& index, int role) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return {};
    const QModelIndex sourceIndex = mapToSource(index);
    ChannelManager* catalogue = m_presenter->catalogue();
    switch (role) {
    case AvailableUnits:
        return catalogue->unitConversion().convertibleSymbols(sourceIndex.data(ChannelRoles::UnitsId).toUInt());
    case LowpassFilterHz:
    case DecimalPlaces:
    case ExportEnabled: {
        const auto id = KorvanId::Raw(sourceIndex.data(ChannelRoles::ChannelId).toUInt());
        if (role == LowpassFilterHz)
            return catalogue->lowpassFilterHz(KorvanId(id));
        if (role == DecimalPlaces)
            return catalogue->decPlaces(id);
        return catalogue->exportEnabled(id);
    }
    default: return source->data(sourceIndex, role);
    }
}

QHash<int, QByteArray> ChannelPreferencesListModel::roleNames() const
{
    // The added roles are 284 to 287 and the shared channel roles end at 283, so no source name is
    // replaced. A channel role appended to the shared enum would take 284 and collide.
    QHash<int, QByteArray> names = sourceModel() ? sourceModel()->roleNames() : QHash<int, QByteArray>();
    names.insert(AvailableUnits, "availableUnits");
    names.insert(LowpassFilterHz, "lowpassFilterHz");
    names.insert(DecimalPlaces, "decimalPlaces");
    names.insert(ExportEnabled, "exportEnabled");
    return names;
}
