#pragma once

#include <QVariantMap>

#include "QuickTestFixture.h"

// Gives each test engine a window's context objects for the grid pages:
// "config" (real presenter, empty client layout and function documents),
// "channelManager" (a tiny catalogue), "realtimeChannelData" (fed by the
// tests) and "settingsPresenter", and itself as "testSetup".
class DataGridTestSetup : public vireloop::test::QuickTestFixture
{
    Q_OBJECT

public:
    // Empty documents and no stored selection.
    Q_INVOKABLE void reset();
    // The function document's bytes, hexadecimal.
    Q_INVOKABLE QString functionDocument() const;
    Q_INVOKABLE void feed(uint channelId, double value);
    // Raw ids of the catalogue's channels by name.
    Q_INVOKABLE QVariantMap channelIds() const;

protected:
    void prepare() override;
    void publishTo(QQmlContext& context) override;

private:
    qulonglong m_timestamp = 0;
};
