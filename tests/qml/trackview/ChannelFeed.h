#pragma once

#include <QObject>
#include <QVariant>

#include <memory>

class ChannelManager;
class QQmlEngine;

// The test's side of the live values: a fresh RealtimeChannelData per test
// over the shipped channel catalogue, and values sent into it.
class ChannelFeed : public QObject
{
    Q_OBJECT

public:
    ChannelFeed();
    ~ChannelFeed() override;

    // A RealtimeChannelData with no values yet, owned by the feed.
    Q_INVOKABLE QObject* create();
    Q_INVOKABLE void send(QObject* data, uint channelId, const QVariant& value);

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    std::unique_ptr<ChannelManager> m_channels;
    qulonglong m_timestamp = 0;
};
