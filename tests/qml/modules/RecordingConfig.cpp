/*
 * Logs each call made through modify, undo and redo as a map and keeps edited values in a
 * path-keyed map. An Edit goes on through setField, whose fieldChanged signal tells listening
 * models which path to fetch again.
 */
#include "RecordingConfig.h"

#include "constants.pb.h"
#include "messages_vireloop.pb.h"

RecordingConfig::RecordingConfig(QObject* parent)
    : QObject(parent)
    , m_clientRoot(ConfigTypes::Client, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor(), this)
{
    // The root gets a default-constructed message, so readers find an empty document.
    m_clientRoot.setMessage(std::make_shared<api::VireloopClientConfig>());
}

void RecordingConfig::modify(QQuickItem* context, ConfigurationCommand::Cmd cmd, const QString& path,
                             const QVariant& value, ConfigType type)
{
    record({{"call", "modify"},
            {"context", QVariant::fromValue<QObject*>(context)},
            {"cmd", int(cmd)},
            {"path", path},
            {"value", value},
            {"valueValid", value.isValid()},
            {"type", int(type)}});
    // Other commands are logged without touching the stored fields. The log entry comes first, so
    // a fieldChanged listener already finds it.
    if (cmd == ConfigurationCommand::Edit)
        setField(path, value);
}

void RecordingConfig::undo(QQuickItem* context)
{
    record({{"call", "undo"}, {"context", QVariant::fromValue<QObject*>(context)}});
}

void RecordingConfig::redo(QQuickItem* context)
{
    record({{"call", "redo"}, {"context", QVariant::fromValue<QObject*>(context)}});
}

void RecordingConfig::setField(const QString& path, const QVariant& value)
{
    m_fields.insert(path, value);
    emit fieldChanged(path);
}

void RecordingConfig::clear()
{
    m_calls.clear();
    m_fields.clear();
    // No fieldChanged goes out here, so values a model has copied stay with it.
    emit callsChanged();
}

void RecordingConfig::record(QVariantMap call)
{
    m_calls.append(call);
    emit callsChanged();
}
