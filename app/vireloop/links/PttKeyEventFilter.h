#pragma once

#include <QObject>

class SettingsPresenter;
class VoiceClient;

// \brief Push-to-talk from anywhere in the application: installed on the
// application object, it turns presses and releases of the configured key
// into VoiceClient::setPushToTalkActive and consumes them.
//
// The key is read from the settings at every event, so a rebinding takes
// effect at once; a stored 0 means F1. Talking also stops when the
// application loses the focus, since the release then goes elsewhere.
class PttKeyEventFilter : public QObject
{
    Q_OBJECT

public:
    // Both objects outlive the filter.
    PttKeyEventFilter(VoiceClient* voiceClient, SettingsPresenter* settings);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VoiceClient* m_voiceClient;
    SettingsPresenter* m_settings;
};
