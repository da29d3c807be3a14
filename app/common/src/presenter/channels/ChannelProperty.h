#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlProperty>
#include <QQmlPropertyValueSource>

#include "core/PropertyMacros.h"

class ChannelManagerCommon;

// \brief QML property value source that keeps its target equal to a
// channel's name, units, "name (units)" or decimal places, as the channel
// catalogue reports them, and follows the catalogue's changes:
//
//   Text { ChannelProperty on text { channelId: 16777316; property: ChannelProperty.NameWithUnits } }
//
// The catalogue is the "channelManager" of the element's QML context; a
// missing one is fatal when the element is attached.
class ChannelProperty : public QObject, public QQmlPropertyValueSource
{
    Q_OBJECT
    Q_INTERFACES(QQmlPropertyValueSource)

public:
    enum PropertyType { Name = 0, Units = 1, NameWithUnits = 2, DecPlaces = 3 };
    Q_ENUM(PropertyType)

    KV_PROPERTY(PropertyType, property, Name)
    KV_PROPERTY(int, channelId, 0)

public:
    explicit ChannelProperty(QObject* parent = nullptr);
    using QObject::property;

    void setTarget(const QQmlProperty& target) override;

private slots:
    void update();

private:
    void connectToCatalogue();

    QQmlProperty m_target;
    QPointer<ChannelManagerCommon> m_connectedCatalogue;
    // Shared by every element; it forgets a catalogue that is destroyed.
    static QPointer<ChannelManagerCommon> s_catalogue;
};
