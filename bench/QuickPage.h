#pragma once

#include <QFile>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

#include "BenchApplication.h"
#include "QmlTypes.h"
#include "constants.pb.h"
#include "messages_vireloop.pb.h"
#include "presenter/channels/ChannelCatalogue.h"
#include "presenter/config/ConfigurationPresenter.h"

namespace bench {

// A 1280x720 window drawn by Qt Quick's software renderer, with the shipped
// catalogue and an empty client layout: what a page benchmark shows one of
// the program's views in. Pages are kept until exit, like the application's:
// Qt Quick's render loop is gone by the time static objects are destroyed.
struct QuickPage
{
    QuickPage()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
        QFile::copy(QStringLiteral(VIRELOOP_CHANNELS_DB), dir.filePath("channels.db"));
        channels.setChannelsDatabaseFilePath(dir.filePath("channels.db"));
        channels.setPreferencesDatabaseFilePath(dir.filePath("prefs.db"));
        channels.loadFixedChannelsFromDatabaseFile();
        config.setBinaryClientConfiguration(std::make_shared<api::VireloopClientConfig>());
        registerQmlTypes();
        engine.addImportPath(QStringLiteral("qrc:/modules"));
        engine.rootContext()->setContextProperty(QStringLiteral("config"), &config);
        engine.rootContext()->setContextProperty(QStringLiteral("channelManager"), &channels);
    }

    // Creates the view of qml/views named view and shows it in the window.
    void show(const char* view)
    {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nimport \"qrc:/qml/views\"\n") + view + " {}\n", QUrl());
        page.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!page)
            qFatal("%s", qPrintable(component.errorString()));
        window.resize(1280, 720);
        page->setParentItem(window.contentItem());
        page->setSize(window.size());
        window.show();
    }

    // Before every other member: they need the application.
    struct Application
    {
        Application()
        {
            ensureApplication();
            static const bool software = [] {
                QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
                return true;
            }();
            Q_UNUSED(software)
        }
    } application;
    QTemporaryDir dir;
    ChannelCatalogue channels{QString(), QStringLiteral("en")};
    ConfigurationPresenter config{&channels, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor()};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> page;
};

} // namespace bench
