#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/PropertyMacros.h"

class ChannelCatalogue;
class ChannelPreferencesListModel;

// \brief The QML-facing controller of the per-channel display preferences:
// units, decimal places, low-pass frequency and export flag. It stores
// nothing itself; every change goes to the catalogue's preference
// operations, which write the preference database and refresh the models.
//
// Units, decimal places and low-pass frequency belong to a channel's base id
// (the low 16 bits), so they apply to every instance; the export flag belongs
// to the full id. GUI thread only.
class ChannelPreferencesPresenter : public QObject
{
    Q_OBJECT
    KV_READONLY_PROPERTY(QAbstractItemModel*, channels, nullptr)

public:
    // The catalogue must outlive the presenter.
    explicit ChannelPreferencesPresenter(ChannelCatalogue* catalogue, QObject* parent = nullptr);

    [[nodiscard]] ChannelCatalogue* catalogue() const { return m_catalogue; }

public slots:
    void overrideChannelUnit(uint channelId, QString newUnitName);
    // Every fixed channel shown in oldUnitName exactly.
    void overrideUnit(QString oldUnitName, QString newUnitName);
    // The symbols of the units the named unit converts to; empty for a name
    // no unit has.
    QStringList conversionsForUnitName(QString unit);
    void overrideLowpassFilterHz(uint channelId, double hz);
    void clearLowpassFilterHz(uint channelId);
    void resetAllFilters();
    void overrideDecimalPlaces(uint channelId, int places);
    void resetDecimalPlaces(uint channelId);
    void setExportEnabled(uint channelId, bool enabled);

private:
    ChannelCatalogue* m_catalogue;
};
