#pragma once

#include <QVariantMap>

#include "QuickTestFixture.h"

// Gives each test engine a window's context objects for the logging pages:
// "config" (real presenter, empty client layout), "channelManager" (a tiny
// catalogue), "dataLoggerPresenter" over a DataLogger the tests feed,
// "settingsPresenter", "windowIndex" 0, and itself as "testSetup".
class LoggingTestSetup : public vireloop::test::QuickTestFixture
{
    Q_OBJECT

public:
    // Empty documents, an empty logger and no stored selection.
    Q_INVOKABLE void reset();
    // Logs one batch of the given channel values (raw id to value).
    Q_INVOKABLE void log(const QVariantMap& values);
    // Raw ids of the catalogue's channels by name.
    Q_INVOKABLE QVariantMap channelIds() const;

protected:
    void prepare() override;
    void publishTo(QQmlContext& context) override;

private:
    qulonglong m_timestamp = 1000;
};
