/*
 * Offers fixed channel and event lists to QML through the catalogue interface. Both lists are
 * filled on construction, and name() searches them. The remaining answers are constants or hand
 * back the value they were given.
 */
#pragma once

#include <QStandardItemModel>

#include "service/channels/ChannelManagerCommon.h"

// The channel catalogue's two lists as the pickers see them (roles "name" and
// "channelId"), behind the catalogue's interface: names from the lists, every
// other answer empty.
class StandInChannelManager : public ChannelManagerCommon
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* allChannels READ allChannels CONSTANT)
    Q_PROPERTY(QAbstractItemModel* allEvents READ allEvents CONSTANT)

public:
    explicit StandInChannelManager(QObject* parent = nullptr);

    // The returned model is a member of this object, so it must not be deleted or used after the
    // manager is gone.
    [[nodiscard]] QAbstractItemModel* allChannels() { return &m_channels; }
    [[nodiscard]] QAbstractItemModel* allEvents() { return &m_events; }

    QString name(KorvanId::Raw id) override;
    QString variableName(KorvanId::Raw) override { return {}; }
    // The conversion flag has no effect: the value is turned into text as it stands.
    QString displayValue(KorvanId::Raw, QVariant value, bool) override { return value.toString(); }
    QString units(KorvanId::Raw) override { return {}; }
    int decPlaces(KorvanId::Raw) override { return 0; }
    // Both directions are the identity, so converting there and back gives the same number.
    double value(KorvanId::Raw, double rawValue) override { return rawValue; }
    double rawValue(KorvanId::Raw, double value) override { return value; }
    AccessLevel::Level accessLevel(KorvanId::Raw) override { return AccessLevel::Level::All; }
    QByteArray getPreferencesDatabaseAsBytes() const override { return {}; }
    void setPreferencesDatabaseFromBytes(QByteArray) override {}
    bool exportEnabled(KorvanId::Raw) override { return false; }

private:
    QStandardItemModel m_channels;
    QStandardItemModel m_events;
};
