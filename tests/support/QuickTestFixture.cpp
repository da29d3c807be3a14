/*
 * Builds a Composition on test doubles and puts its objects into the QML context of each test
 * engine. applicationAvailable() has to run first, since publishing and the settings lookup
 * dereference m_program, and cleanupTestCase() ends that span. A renewed settings store takes the
 * place of the composition's own, both in later lookups and in the current engine's root context.
 */
#include "QuickTestFixture.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>

#include <google/protobuf/util/json_util.h>

#include "Composition.h"
#include "LiveTestCatalogue.h"
#include "messages_vireloop.pb.h"

namespace vireloop::test {

QuickTestFixture::QuickTestFixture() = default;

QuickTestFixture::~QuickTestFixture() = default;

void QuickTestFixture::applicationAvailable()
{
    CompositionOptions options;
    options.dataFolder = m_dataFolder.path();
    options.channelsDatabase = writeLiveTestCatalogue();
    // This and the audio pointer refer to members declared before m_program, so they outlive it
    // even if cleanupTestCase() never ran.
    options.credentials = &m_credentials;
    options.voiceAudio = &m_audio;
    m_program = std::make_unique<Composition>(std::move(options));
    if (!m_program->channels.ready())
        qFatal("The test catalogue did not load");
    prepare();
}

void QuickTestFixture::qmlEngineAvailable(QQmlEngine* engine)
{
    // The QPointer turns null when the engine is deleted, so renewSettings() then skips the
    // context.
    m_engine = engine;
    engine->addImportPath(QStringLiteral("qrc:/modules"));
    publishTo(*engine->rootContext());
}

void QuickTestFixture::cleanupTestCase()
{
    cleanUp();
    m_renewedSettings.reset();
    m_program.reset();
}

void QuickTestFixture::publish(QQmlContext& context, std::initializer_list<const char*> names)
{
    // The window's names for the composition's objects (WindowManager.cpp).
    const std::pair<const char*, QObject*> objects[] = {
        {"config", &m_program->config},
        {"channelManager", &m_program->channels},
        {"realtimeChannelData", &m_program->shown},
        {"dataLoggerPresenter", &m_program->loggerPresenter},
        {"settingsPresenter", &settings()},
        {"savedCredentialsModel", &m_program->savedCredentials},
        {"telemetryClient", &m_program->telemetry},
        {"testSetup", this},
    };
    for (const char* name : names) {
        // Compares the text, as equal literals from different source files may have different
        // addresses.
        const auto found = std::find_if(std::begin(objects), std::end(objects),
                                        [name](const auto& entry) { return qstrcmp(entry.first, name) == 0; });
        // A misspelt name stops the run here instead of surfacing later as an undefined name in a
        // scene.
        if (found == std::end(objects))
            qFatal("The fixture publishes nothing as %s", name);
        context.setContextProperty(QLatin1String(name), found->second);
    }
}

QQmlEngine* QuickTestFixture::engine() const
{
    return m_engine;
}

SettingsPresenter& QuickTestFixture::settings() const
{
    return m_renewedSettings ? *m_renewedSettings : m_program->settings;
}

QVariantMap QuickTestFixture::clientDocument() const
{
    std::string json;
    // A failed conversion gives an empty map, just as a layout with no fields set does. Protobuf's
    // default JSON names are lowerCamelCase, so a field some_value would be read as someValue.
    if (!google::protobuf::util::MessageToJsonString(*m_program->config.clientConfig(), &json).ok())
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).toVariant().toMap();
}

void QuickTestFixture::renewSettings()
{
    auto renewed = std::make_unique<SettingsPresenter>(&m_credentials);
    // The context moves to the new store first, because the assignment below deletes the one
    // renewed before it.
    if (engine())
        engine()->rootContext()->setContextProperty(QStringLiteral("settingsPresenter"), renewed.get());
    m_renewedSettings = std::move(renewed);
}

} // namespace vireloop::test
