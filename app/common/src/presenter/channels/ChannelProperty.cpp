/*
 * Writes a value derived from a channel into a QML property, and writes it again when the channel
 * id, the chosen property or the catalogue's data changes. The engine attaches the element through
 * setTarget(); update() does the writing from then on. The catalogue pointer is shared, while each
 * element remembers which catalogue its own signals are connected to.
 */
#include "presenter/channels/ChannelProperty.h"

#include <QMessageLogger>

#include "service/channels/ChannelManager.h"

QPointer<ChannelManagerCommon> ChannelProperty::s_catalogue;

ChannelProperty::ChannelProperty(QObject* parent) : QObject(parent)
{
    // Either property can change before a target is attached; writing to an invalid QQmlProperty
    // then has no effect.
    connect(this, &ChannelProperty::propertyChanged, this, &ChannelProperty::update);
    connect(this, &ChannelProperty::channelIdChanged, this, &ChannelProperty::update);
}

void ChannelProperty::setTarget(const QQmlProperty& target)
{
    if (!s_catalogue)
        s_catalogue = ChannelManager::fromQmlContext(this);
    if (!s_catalogue) {
        QMessageLogger(__FILE__, __LINE__, "ChannelProperty::setTarget")
            .fatal("ChannelManager instance not found in QML context");
    }
    connectToCatalogue();
    m_target = target;
    update();
}

void ChannelProperty::connectToCatalogue()
{
    // After a catalogue is destroyed both guarded pointers are null and compare equal, so signals
    // are connected again only once a new one is found.
    if (m_connectedCatalogue == s_catalogue)
        return;
    if (m_connectedCatalogue)
        disconnect(m_connectedCatalogue, nullptr, this, nullptr);
    m_connectedCatalogue = s_catalogue;
    if (!m_connectedCatalogue)
        return;
    connect(m_connectedCatalogue, &ChannelManagerCommon::channelUnitsChanged, this, [this](KorvanId id) {
        if (id.raw() == KorvanId::Raw(m_channelId))
            update();
    });
    connect(m_connectedCatalogue, &ChannelManagerCommon::channelPropertiesChanged, this, &ChannelProperty::update);
}

void ChannelProperty::update()
{
    // A catalogue destroyed since the element was attached is looked up again
    // in the element's context (which forgets destroyed objects).
    if (!s_catalogue && m_target.isValid())
        s_catalogue = ChannelManager::fromQmlContext(this);
    // Another element may have replaced the shared pointer meanwhile, so this one brings its own
    // connections up to date first.
    connectToCatalogue();

    ChannelManagerCommon* catalogue = s_catalogue;
    // A text target is emptied here, not left showing a name or unit from a catalogue that is
    // gone.
    if (!catalogue || !m_target.isValid()) {
        m_target.write(QString());
        return;
    }
    const auto id = KorvanId::Raw(m_channelId);
    switch (m_property) {
    case Name: m_target.write(catalogue->name(id)); break;
    case Units: m_target.write(catalogue->units(id)); break;
    case NameWithUnits: m_target.write(QStringLiteral("%1 (%2)").arg(catalogue->name(id), catalogue->units(id))); break;
    case DecPlaces: m_target.write(catalogue->decPlaces(id)); break;
    }
}
