/*
 * Loads the channel catalogue from a copied database, publishes itself and two folder URLs to QML,
 * and passes test values to live data objects. The application hook must run before create(),
 * which hands the loaded catalogue to each new object.
 */
#include "ChannelFeed.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

#include "QmlTypes.h"
#include "QuickTestMain.h"
#include "presenter/live/RealtimeChannelData.h"
#include "service/channels/ChannelManager.h"

ChannelFeed::ChannelFeed() = default;

ChannelFeed::~ChannelFeed() = default;

void ChannelFeed::applicationAvailable()
{
    const QString copy = QDir::home().filePath(QStringLiteral("channels.db"));
    // Working on a copy leaves the source database alone. QFile::copy does not overwrite, so an
    // existing file would stay in use.
    QFile::copy(QStringLiteral(VIRELOOP_CHANNELS_DB), copy);
    m_channels = std::make_unique<ChannelManager>();
    m_channels->setChannelsDatabaseFilePath(copy);
    m_channels->setPreferencesDatabaseFilePath(QDir::home().filePath(QStringLiteral("prefs.db")));
    m_channels->loadFixedChannelsFromDatabaseFile();
    if (!m_channels->ready())
        qFatal("the channel database did not load");
    registerQmlTypes();
}

void ChannelFeed::qmlEngineAvailable(QQmlEngine* engine)
{
    engine->addImportPath(QStringLiteral("qrc:/modules"));
    QQmlContext* context = engine->rootContext();
    context->setContextProperty(QStringLiteral("channelFeed"), this);
    const auto folderUrl = [](const char* folder) {
        // The trailing slash makes it a folder URL, so relative names resolve inside it.
        return QUrl::fromLocalFile(QString::fromUtf8(folder) + u'/').toString();
    };
    context->setContextProperty(QStringLiteral("fixturesUrl"), folderUrl(QUICK_TEST_SOURCE_DIR "/data"));
    context->setContextProperty(QStringLiteral("courseUrl"), folderUrl(VIRELOOP_COURSE_DIR));
}

QObject* ChannelFeed::create()
{
    return new RealtimeChannelData(m_channels.get(), this);
}

void ChannelFeed::send(QObject* data, uint channelId, const QVariant& value)
{
    // Objects of another type, and null, are ignored. The timestamp is raised before use, so the
    // first value carries 1 and later ones are strictly newer.
    if (auto* target = qobject_cast<RealtimeChannelData*>(data))
        target->realtimeChannelValuesUpdate(++m_timestamp, {{KorvanId(channelId), value}});
}

VIRELOOP_QUICK_TEST_MAIN("trackview", ChannelFeed)
