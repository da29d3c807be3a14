/*
 * Checks how the wiring functions join the settings, the voice and text clients and the toasts. A
 * data-driven case follows one property at a time from SettingsPresenter into a client and back.
 * The connection cases run a client against a local service and read what reaches ToastManager,
 * whose single instance they share, so each makes its own signal spy before it connects. Sockets
 * need the event loop, which runs while a spy waits.
 */
#include <QSignalSpy>
#include <QTest>

#include "ChatService.h"
#include "FakeVoiceAudio.h"
#include "SettingsPresenter.h"
#include "SignalWait.h"
#include "TestEnvironment.h"
#include "links/TextClient.h"
#include "links/VoiceClient.h"
#include "VoiceService.h"
#include "Wiring.h"
#include "platform/CredentialStore.h"
#include "presenter/shell/ToastManager.h"

using vireloop::test::EventuallyMs;
using vireloop::test::FakeVoiceAudio;

class TstVoiceChatWiring : public QObject
{
    Q_OBJECT

    platform::MemoryCredentialStore m_credentials;

private slots:
    // Each row names a property that exists under the same name in the settings and in one client.
    // The stored and edited values differ, so a copy that never happened shows up in the
    // comparison.
    void settingsCopiedInAndWrittenBack_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("edited");
        QTest::newRow("voiceHost") << QByteArray("voiceHost") << QVariant("voice.example:8443") << QVariant("b");
        QTest::newRow("voiceUsername") << QByteArray("voiceUsername") << QVariant("ann") << QVariant("bob");
        QTest::newRow("voicePassword") << QByteArray("voicePassword") << QVariant("s1") << QVariant("s2");
        QTest::newRow("voiceUseSSL") << QByteArray("voiceUseSSL") << QVariant(false) << QVariant(true);
        QTest::newRow("pushToTalkMode") << QByteArray("pushToTalkMode") << QVariant(false) << QVariant(true);
        QTest::newRow("voicePriority") << QByteArray("voicePriority") << QVariant(7) << QVariant(2);
        QTest::newRow("textHost") << QByteArray("textHost") << QVariant("chat.example") << QVariant("c");
        QTest::newRow("textDisplayName") << QByteArray("textDisplayName") << QVariant("Ann") << QVariant("A");
        QTest::newRow("textUsername") << QByteArray("textUsername") << QVariant("ann") << QVariant("bob");
        QTest::newRow("textPassword") << QByteArray("textPassword") << QVariant("s1") << QVariant("s2");
        QTest::newRow("textUseSSL") << QByteArray("textUseSSL") << QVariant(false) << QVariant(true);
    }

    void settingsCopiedInAndWrittenBack()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, edited);
        SettingsPresenter settings(&m_credentials);
        // The value goes in before the wiring, because the connect calls below copy it to the
        // client. setProperty returns false for a name the class does not declare, so a misspelt
        // row fails here.
        QVERIFY(settings.setProperty(property, stored));
        FakeVoiceAudio audio;
        VoiceClient voice(&audio);
        TextClient text;
        wiring::connectVoiceSettings(settings, voice);
        wiring::connectTextSettings(settings, text);
        // The prefix picks the client: "textHost" is looked up in the text client, "voiceHost" and
        // also "pushToTalkMode" in the voice client.
        QObject& client = property.startsWith("text") ? static_cast<QObject&>(text) : voice;
        QCOMPARE(client.property(property), stored);
        QVERIFY(client.setProperty(property, edited));
        QCOMPARE(settings.property(property), edited);
        // One way: the store does not reach the running client.
        QVERIFY(settings.setProperty(property, stored));
        QCOMPARE(client.property(property), edited);
    }

    void voiceConnectionStartsAudioBeforeItsToast()
    {
        sim::VoiceService service;
        QVERIFY(service.listen());
        FakeVoiceAudio audio;
        VoiceClient voice(&audio);
        voice.set_voiceHost(service.hostAndPort());
        voice.set_voiceUsername(service.username());
        voice.set_voicePassword(service.password());
        // The audio start is wired ahead of the toasts, as Qt calls the direct slots of one signal
        // in the order they were connected.
        wiring::connectVoiceAudioStart(voice);
        wiring::connectVoiceToasts(voice);
        bool audioAtToast = false;
        QSignalSpy toasts(&ToastManager::instance(), &ToastManager::toastRequested);
        // Declared after the locals the lambda captures, so it is destroyed first and ends the
        // connection to the shared toast manager.
        QObject scope;
        connect(&ToastManager::instance(), &ToastManager::toastRequested, &scope,
                [&] { audioAtToast = audio.captureOpen() && audio.playbackOpen(); });
        voice.connectToServer();
        QVERIFY(toasts.wait(EventuallyMs));
        QCOMPARE(toasts.first(), (QVariantList{"Voice connected", int(ToastManager::Success), 6000}));
        // Checked before the service closes, because the lambda runs again for the disconnect
        // toast and overwrites the flag.
        QVERIFY(audioAtToast);

        service.closeAll();
        QVERIFY(toasts.wait(EventuallyMs));
        QCOMPARE(toasts.at(1), (QVariantList{"Voice disconnected", int(ToastManager::Warning), 6000}));
        // Still one open each: losing the link does not open the devices again.
        QCOMPARE(audio.captureOpens, 1);
        QCOMPARE(audio.playbackOpens, 1);
    }

    void refusedChatLoginBecomesAToast()
    {
        sim::ChatService service;
        QVERIFY(service.listen());
        TextClient text;
        text.set_textHost(service.hostAndPort());
        text.set_textUsername(service.username());
        // Only the password differs from what the service expects, so the login fails and not the
        // address or the user name.
        text.set_textPassword(QStringLiteral("wrong"));
        text.set_textDisplayName(QStringLiteral("Ann"));
        text.set_textUseSSL(false);
        wiring::connectTextToasts(text);
        QSignalSpy toasts(&ToastManager::instance(), &ToastManager::toastRequested);
        text.connectToServer();
        QVERIFY(toasts.wait(EventuallyMs));
        QCOMPARE(toasts.first(),
                 (QVariantList{"Chat login failed: Invalid credentials", int(ToastManager::Error), 6000}));
    }
};

VIRELOOP_TEST_MAIN(TstVoiceChatWiring)
#include "tst_voicechatwiring.moc"
