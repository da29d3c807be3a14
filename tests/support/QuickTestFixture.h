#pragma once

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QVariantMap>

#include <initializer_list>
#include <memory>

#include "FakeVoiceAudio.h"
#include "platform/CredentialStore.h"

class Composition;
class QQmlContext;
class QQmlEngine;
class SettingsPresenter;

namespace vireloop::test {

// \brief The program's composition for a Qt Quick Test executable: a private
// data folder with no client layout, secrets in memory, no sound devices and
// the live test catalogue. A test folder derives from it, hands each test
// engine the objects its scenes read (under the window's context names) and
// adds what is its own. The composition is built when the application object
// exists and goes at cleanupTestCase, before the application does.
class QuickTestFixture : public QObject
{
    Q_OBJECT

public:
    QuickTestFixture();
    ~QuickTestFixture() override;

    // The client layout as the JSON object of its fields that are set.
    Q_INVOKABLE QVariantMap clientDocument() const;
    // A new settings store on the same files, as after a restart.
    Q_INVOKABLE void renewSettings();

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();

protected:
    // Once the composition exists.
    virtual void prepare() {}
    // For each test engine; publish() what its scenes read.
    virtual void publishTo(QQmlContext& context) = 0;
    // Before the composition goes.
    virtual void cleanUp() {}

    // The composition's objects under these of the window's context names,
    // and this fixture as "testSetup".
    void publish(QQmlContext& context, std::initializer_list<const char*> names);

    [[nodiscard]] Composition& program() const { return *m_program; }
    // The engine of the running test file, if any.
    [[nodiscard]] QQmlEngine* engine() const;
    // The store the scenes see: the composition's, or the last renewed one.
    [[nodiscard]] SettingsPresenter& settings() const;

private:
    QTemporaryDir m_dataFolder;
    platform::MemoryCredentialStore m_credentials;
    FakeVoiceAudio m_audio;
    std::unique_ptr<Composition> m_program;
    std::unique_ptr<SettingsPresenter> m_renewedSettings;
    QPointer<QQmlEngine> m_engine;
};

} // namespace vireloop::test
