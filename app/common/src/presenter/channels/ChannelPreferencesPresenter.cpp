/*
 * Passes preference edits from the interface to the catalogue and exposes the fixed channels, with
 * those preferences, as a list model. Each change is logged with its arguments as they came in,
 * then handed on, so range checks and storage are not done at this level.
 */
#include "presenter/channels/ChannelPreferencesPresenter.h"

#include <QDebug>

#include "core/InternalCheck.h"
#include "presenter/channels/ChannelCatalogue.h"
#include "presenter/channels/ChannelOnlyFilter.h"
#include "presenter/channels/ChannelPreferencesListModel.h"

namespace {

// Gives the key under which the instances of a channel share their preferences. For example
// 16777316 is 0x01000064, and the mask leaves 0x64, which is 100.
uint baseIdOf(uint channelId)
{
    return channelId & 0xFFFFu;
}

} // namespace

ChannelPreferencesPresenter::ChannelPreferencesPresenter(ChannelCatalogue* catalogue, QObject* parent)
    : QObject(parent)
    , m_catalogue(catalogue)
{
    // The catalogue is dereferenced just below for its fixed channels, so it must not be null.
    KV_CHECK(m_catalogue);
    // The presenter becomes the model's parent and deletes it. The source is attached before the
    // property is set, so a reader of the property does not meet a model without a source.
    auto* model = new ChannelPreferencesListModel(this);
    model->setSourceModel(m_catalogue->fixedChannels());
    set_channels(model);
}

void ChannelPreferencesPresenter::overrideChannelUnit(uint channelId, QString newUnitName)
{
    qInfo() << "Unit change request" << channelId << newUnitName;
    m_catalogue->overrideChannelUnit(baseIdOf(channelId), newUnitName);
}

void ChannelPreferencesPresenter::overrideUnit(QString oldUnitName, QString newUnitName)
{
    qInfo() << "Unit change request" << oldUnitName << newUnitName;
    m_catalogue->overrideUnit(oldUnitName, newUnitName);
}

QStringList ChannelPreferencesPresenter::conversionsForUnitName(QString unit)
{
    const UnitConversion& units = m_catalogue->unitConversion();
    const uint id = units.unitId(unit);
    // The lookup gives kNoUnit when no unit matches; returning here keeps that marker from being
    // used as a unit id.
    if (id == UnitConversion::kNoUnit)
        return {};
    return units.convertibleSymbols(id);
}

void ChannelPreferencesPresenter::overrideLowpassFilterHz(uint channelId, double hz)
{
    qInfo() << "Lowpass filter change request" << channelId << hz;
    m_catalogue->overrideLowpassFilterHz(baseIdOf(channelId), hz);
}

void ChannelPreferencesPresenter::clearLowpassFilterHz(uint channelId)
{
    qInfo() << "Lowpass filter clear request" << channelId;
    m_catalogue->clearLowpassFilterHz(baseIdOf(channelId));
}

void ChannelPreferencesPresenter::resetAllFilters()
{
    qInfo() << "Reset all filters";
    m_catalogue->resetAllFilters();
}

void ChannelPreferencesPresenter::overrideDecimalPlaces(uint channelId, int places)
{
    qInfo() << "Decimal places change request" << channelId << places;
    m_catalogue->overrideDecimalPlaces(baseIdOf(channelId), places);
}

void ChannelPreferencesPresenter::resetDecimalPlaces(uint channelId)
{
    qInfo() << "Decimal places reset request" << channelId;
    m_catalogue->resetDecimalPlaces(baseIdOf(channelId));
}

void ChannelPreferencesPresenter::setExportEnabled(uint channelId, bool enabled)
{
    qInfo() << "Export enabled change request" << channelId << enabled;
    // The id is passed on without baseIdOf(), unlike in the slots above: masking it would merge
    // the export flags of a channel's instances.
    m_catalogue->setExportEnabled(channelId, enabled);
}
