/*
 * Turns the talk key into push-to-talk state: a press starts talking, and a release or the loss of
 * application focus ends it. Events it does not act on go to the base class, which returns false,
 * so they travel on to their receiver.
 */
#include "PttKeyEventFilter.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "SettingsPresenter.h"
#include "VoiceClient.h"

PttKeyEventFilter::PttKeyEventFilter(VoiceClient* voiceClient, SettingsPresenter* settings)
    : m_voiceClient(voiceClient)
    , m_settings(settings)
{}

bool PttKeyEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationStateChange) {
        const auto state = static_cast<QApplicationStateChangeEvent*>(event)->applicationState();
        if (state != Qt::ApplicationActive && m_voiceClient->pushToTalkActive())
            m_voiceClient->setPushToTalkActive(false);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Holding a key down yields repeated key events; skipping them keeps one hold one stretch of
    // talking.
    if (key->isAutoRepeat() || !m_voiceClient->pushToTalkMode())
        return QObject::eventFilter(watched, event);
    const int configured = m_settings->voicePttKeyCode();
    // Only the key code is compared, so modifiers held at the same time make no difference.
    if (key->key() != (configured == 0 ? int(Qt::Key_F1) : configured))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        m_voiceClient->setPushToTalkActive(true);
    else if (m_voiceClient->pushToTalkActive()) // not already ended by a focus loss
        m_voiceClient->setPushToTalkActive(false);
    return true;
}
