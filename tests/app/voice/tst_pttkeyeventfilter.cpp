/*
 * Sends key events to a real window and checks how the push-to-talk filter splits them between
 * voice control and the text field. The filter sits on the application, so it sees an event before
 * the window does and can consume it. A consumed press reaches the voice client, which plays its
 * cues through the fake audio; other keys end up as text in the field. Each case builds these
 * objects anew, while the credential store and the QML engine last for the whole run.
 */
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "FakeVoiceAudio.h"
#include "links/PttKeyEventFilter.h"
#include "SettingsPresenter.h"
#include "SignalWait.h"
#include "TestEnvironment.h"
#include "links/VoiceClient.h"
#include "platform/CredentialStore.h"

using vireloop::test::EventuallyMs;
using vireloop::test::FakeVoiceAudio;
using Cue = VoiceAudio::Cue;

// A window with a focused text field, the filter installed on the application.
class TstPttKeyEventFilter : public QObject
{
    Q_OBJECT

    platform::MemoryCredentialStore m_credentials;
    std::unique_ptr<SettingsPresenter> m_settings;
    std::unique_ptr<FakeVoiceAudio> m_audio;
    std::unique_ptr<VoiceClient> m_voice;
    std::unique_ptr<PttKeyEventFilter> m_filter;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Owned by the window, so it is valid only between init() and cleanup().
    QQuickItem* m_field = nullptr;

    // The C++ class behind TextInput is not public, so the text is read as a property.
    [[nodiscard]] QString typed() const { return m_field->property("text").toString(); }

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsPresenter>(&m_credentials);
        m_settings->set_voicePttKeyCode(Qt::Key_F1); // the store persists between cases
        m_audio = std::make_unique<FakeVoiceAudio>();
        m_voice = std::make_unique<VoiceClient>(m_audio.get());
        m_voice->set_pushToTalkMode(true);
        // The filter gets plain pointers to the voice client and the settings, so both are created
        // before it.
        m_filter = std::make_unique<PttKeyEventFilter>(m_voice.get(), m_settings.get());
        qApp->installEventFilter(m_filter.get());
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nWindow { width: 200; height: 60; visible: true\n"
                          "  TextInput { objectName: \"field\"; anchors.fill: parent; focus: true } }",
                          QUrl());
        // create() returns null when the QML is faulty, and errorString() then names the reason.
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), EventuallyMs));
        m_window->requestActivate();
        m_field = m_window->findChild<QQuickItem*>(QStringLiteral("field"));
        // Activation is asynchronous, and typed keys reach the field only once it has active
        // focus.
        QTRY_VERIFY_WITH_TIMEOUT(m_field->hasActiveFocus(), EventuallyMs);
    }

    void cleanup()
    {
        // Takes things down in reverse order of use: no events come from the window once it is
        // gone, and the filter goes before the objects it points to. Destroying the filter also
        // removes it from the application.
        m_window.reset();
        m_filter.reset();
        m_voice.reset();
        m_audio.reset();
        m_settings.reset();
    }

    void configuredKeyTalksAndIsConsumed_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("key");
        QTest::newRow("default F1") << int(Qt::Key_F1) << int(Qt::Key_F1);
        // A stored 0 stands for no choice and falls back to F1.
        QTest::newRow("0 means F1") << 0 << int(Qt::Key_F1);
        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::Key_A);
    }

    void configuredKeyTalksAndIsConsumed()
    {
        QFETCH(int, stored);
        QFETCH(int, key);
        m_settings->set_voicePttKeyCode(stored);
        // Shift is held for the press but not for the release, so modifiers must not affect the
        // match.
        QTest::keyPress(m_window.get(), Qt::Key(key), Qt::ShiftModifier);
        QVERIFY(m_voice->pushToTalkActive());
        QVERIFY(m_voice->voiceActivityDetected());
        // Auto-repeats pass on: a letter types its repeats.
        const QString text = key == Qt::Key_A ? QStringLiteral("a") : QString();
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, text, true);
        QCoreApplication::sendEvent(m_window.get(), &repeat);
        QTest::keyRelease(m_window.get(), Qt::Key(key));
        QVERIFY(!m_voice->pushToTalkActive());
        QCOMPARE(m_audio->cues(), (QList<Cue>{Cue::Start, Cue::Stop}));
        // For the letter A the first press is consumed and only the repeat types, so the field
        // holds "a" and not two letters. The cue list above also shows that the repeat starts no
        // second talk.
        QCOMPARE(typed(), text);
    }

    void rebindingTakesEffectAtOnce()
    {
        // Set after the filter was created, so the filter must follow the setting and not keep the
        // earlier key.
        m_settings->set_voicePttKeyCode(Qt::Key_F5);
        QTest::keyClick(m_window.get(), Qt::Key_F1);
        QVERIFY(m_audio->cues().isEmpty());
        QTest::keyClick(m_window.get(), Qt::Key_B);
        QCOMPARE(typed(), QStringLiteral("b"));
        QTest::keyPress(m_window.get(), Qt::Key_F5);
        QVERIFY(m_voice->pushToTalkActive());
        QTest::keyRelease(m_window.get(), Qt::Key_F5);
        QCOMPARE(m_audio->cues(), (QList<Cue>{Cue::Start, Cue::Stop}));
    }

    void openMicrophoneLeavesTheKeyAlone()
    {
        // Without push-to-talk mode the configured key is an ordinary letter: it types and plays
        // no cue.
        m_voice->set_pushToTalkMode(false);
        m_settings->set_voicePttKeyCode(Qt::Key_C);
        QTest::keyClick(m_window.get(), Qt::Key_C);
        QCOMPARE(typed(), QStringLiteral("c"));
        QVERIFY(m_audio->cues().isEmpty());
    }

    void focusLossStopsTalking()
    {
        QTest::keyPress(m_window.get(), Qt::Key_F1);
        QVERIFY(m_voice->pushToTalkActive());
        QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
        // Delivered to the application object, where the filter is installed. Talking must end
        // here, since the key release may go to another window.
        QCoreApplication::sendEvent(qApp, &inactive);
        QVERIFY(!m_voice->pushToTalkActive());
        QVERIFY(!m_voice->voiceActivityDetected());
        QCOMPARE(m_audio->cues(), (QList<Cue>{Cue::Start, Cue::Stop}));
        // The release that arrives later plays no second stop cue.
        QApplicationStateChangeEvent active(Qt::ApplicationActive);
        QCoreApplication::sendEvent(qApp, &active);
        QTest::keyRelease(m_window.get(), Qt::Key_F1);
        QCOMPARE(m_audio->cues().size(), 2);
    }
};

VIRELOOP_TEST_MAIN(TstPttKeyEventFilter)
#include "tst_pttkeyeventfilter.moc"
