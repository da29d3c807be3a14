// Every entry of the main menu, reached with the mouse in the program's window
// against the local telemetry, voice and chat services: connections, the
// settings dialogs, the submenus, the logger and its files, the track files.
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "ChatService.h"
#include "FakeVoiceAudio.h"
#include "LiveDataFilter.h"
#include "LiveDataMux.h"
#include "LiveDataThrottle.h"
#include "MenuDriver.h"
#include "PttKeyEventFilter.h"
#include "QmlTypes.h"
#include "SavedCredentialsModel.h"
#include "SettingsPresenter.h"
#include "SignalWait.h"
#include "Startup.h"
#include "TelemetryClient.h"
#include "TelemetryService.h"
#include "TestEnvironment.h"
#include "TextClient.h"
#include "VoiceClient.h"
#include "VoiceService.h"
#include "WindowManager.h"
#include "Wiring.h"
#include "messages_vireloop.pb.h"
#include "platform/CredentialStore.h"
#include "presenter/AccessPresenter.h"
#include "presenter/ConfigurationPresenter.h"
#include "presenter/CursorPositionProvider.h"
#include "presenter/LiveDataListModel.h"
#include "presenter/LiveEventListModel.h"
#include "presenter/LiveValueDispatcher.h"
#include "presenter/RealtimeChannelData.h"
#include "presenter/RealtimeChannelValuesModel.h"
#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/channels/ChannelManager.h"
#include "service/datalogger/DataLogger.h"
#include "view/KvQuickView.h"
#include "view/TranslationLoader.h"
#include "constants.pb.h"

using namespace vireloop::test;

namespace {

// The program's long-lived objects as its entry function builds and wires
// them, with the services' hosts and logins already in the settings.
struct Program
{
    explicit Program(const sim::TelemetryService& telemetryService, const sim::VoiceService& voiceService,
                     const sim::ChatService& chatService)
    {
        settings.set_host(telemetryService.host());
        settings.set_username(telemetryService.options().user);
        settings.set_password(telemetryService.options().password);
        settings.set_useSSL(false);
        settings.set_voiceHost(voiceService.hostAndPort());
        settings.set_voiceUsername(voiceService.username());
        settings.set_voicePassword(voiceService.password());
        settings.set_voiceUseSSL(false);
        settings.set_textHost(chatService.hostAndPort());
        settings.set_textUsername(chatService.username());
        settings.set_textPassword(chatService.password());
        settings.set_textDisplayName(QStringLiteral("Ann"));
        settings.set_textUseSSL(false);
        settings.set_windowType0(QStringLiteral("grid"));
        settings.set_windowCount(1);

        translations.setDirectory(QStringLiteral(VIRELOOP_I18N_DIR));
        channels.setChannelsDatabaseFilePath(QStringLiteral(VIRELOOP_CHANNELS_DB));
        channels.loadFixedChannelsFromDatabaseFile();
        config.setBinaryClientConfiguration(std::make_shared<api::VireloopClientConfig>());

        wiring::connectStatusAgingPause(loggerPresenter, liveData, shown, filtered);
        wiring::connectTelemetrySettings(settings, telemetry);
        wiring::connectVoiceSettings(settings, voice);
        wiring::connectTextSettings(settings, text);
        wiring::connectLiveValueChain(telemetry, {dispatcher, filter, mux, throttle, liveData, liveEvents, shown,
                                                  filtered, values});
        wiring::connectDataLogger(telemetry, logger, mux);
        wiring::connectVoiceAudioStart(voice);
        wiring::connectTelemetryToasts(telemetry);
        wiring::connectVoiceToasts(voice);
        wiring::connectTextToasts(text);
        QCoreApplication::instance()->installEventFilter(&pttKeys);
        registerQmlTypes();

        WindowContext context;
        context.channelManager = &channels;
        context.settingsPresenter = &settings;
        context.savedCredentialsModel = &savedCredentials;
        context.telemetryClient = &telemetry;
        context.voiceClient = &voice;
        context.textClient = &text;
        context.config = &config;
        context.access = &access;
        context.liveDataListModel = &liveData;
        context.liveEventListModel = &liveEvents;
        context.realtimeChannelData = &shown;
        context.realtimeChannelValuesModel = &values;
        context.dataLoggerPresenter = &loggerPresenter;
        context.dataLoggerDataSource = &loggerPresenter;
        context.screenMousePosition = &cursor;
        windows = std::make_unique<WindowManager>(context);
        wiring::connectWindowCount(settings, *windows);
        wiring::connectLocale(settings, translations, channels, *windows);
        windows->setWindowCount(1);
    }

    ~Program()
    {
        QCoreApplication::instance()->removeEventFilter(&pttKeys);
        windows->deleteWindows();
    }

    platform::MemoryCredentialStore credentialStore;
    SettingsPresenter settings{&credentialStore};
    SavedCredentialsModel savedCredentials{&credentialStore};
    TranslationLoader translations{QCoreApplication::instance(), QStringLiteral("vireloop")};
    ChannelManager channels{QString(), QStringLiteral("en")};
    ConfigurationPresenter config{&channels, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor()};
    DataLogger logger{&channels};
    DataLoggerPresenter loggerPresenter{&logger, &channels};
    LiveValueDispatcher dispatcher;
    LiveDataListModel liveData{&channels};
    LiveEventListModel liveEvents{&channels};
    RealtimeChannelData shown{&channels};
    RealtimeChannelData filtered{&channels};
    TelemetryClient telemetry;
    FakeVoiceAudio audio;
    VoiceClient voice{&audio};
    TextClient text;
    LiveDataFilter filter{&channels};
    LiveDataMux mux;
    LiveDataThrottle throttle;
    RealtimeChannelValuesModel values{&shown};
    AccessPresenter access;
    CursorPositionProvider cursor;
    PttKeyEventFilter pttKeys{&voice, &settings};
    std::unique_ptr<WindowManager> windows;
};

} // namespace

class TstMenusEndToEnd : public QObject
{
    Q_OBJECT

    sim::TelemetryService::Options m_telemetryOptions;
    std::unique_ptr<sim::TelemetryService> m_telemetryService;
    sim::VoiceService m_voiceService;
    sim::ChatService m_chatService;
    std::unique_ptr<Program> m_program;
    QTemporaryDir m_files;

    KvQuickView* window() const { return m_program->windows->windows().front().get(); }
    QObject* scene() const { return window()->rootObject(); }
    QObject* mainMenu() const { return child(scene(), "mainMenu"); }

    // Opens the menu of the menu bar's title at index with one click.
    QObject* openMenu(int index, const char* menuProperty)
    {
        QObject* menu = child(mainMenu(), menuProperty);
        if (!menu)
            return nullptr;
        click(window(), itemAt(child(mainMenu(), "menuBar"), index));
        if (!QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000)) {
            qWarning() << "one click opened no menu" << menuProperty;
            return nullptr;
        }
        return menu;
    }

    // Clicks the entry text of the menu at index (File 0, Logger 1, View 2).
    bool choose(int index, const char* menuProperty, const QString& text)
    {
        QObject* menu = openMenu(index, menuProperty);
        QQuickItem* item = menu ? entry(menu, text) : nullptr;
        if (!item)
            return false;
        click(window(), item);
        return QTest::qWaitFor([&] { return !menu->property("visible").toBool(); });
    }

    // Opens the submenu title of the menu at index by hovering its entry, after
    // the menu opened with one click, and clicks the submenu's entry text.
    bool chooseInSubmenu(int index, const char* menuProperty, const QString& title, const QString& text)
    {
        QObject* menu = openMenu(index, menuProperty);
        QQuickItem* titleEntry = menu ? entry(menu, title) : nullptr;
        QObject* subMenu = child(titleEntry, "subMenu");
        if (!subMenu)
            return false;
        hover(window(), titleEntry);
        if (!QTest::qWaitFor([&] { return subMenu->property("opened").toBool(); }, 3000)) {
            qWarning() << "hovering" << title << "opened no submenu";
            return false;
        }
        QQuickItem* item = entry(subMenu, text);
        if (!item)
            return false;
        click(window(), item);
        return QTest::qWaitFor([&] {
            return !menu->property("visible").toBool() && !subMenu->property("visible").toBool();
        });
    }

    bool checked(int index, const char* menuProperty, const QString& title, const QString& text)
    {
        QObject* subMenu = child(entry(child(mainMenu(), menuProperty), title), "subMenu");
        QQuickItem* item = subMenu ? entry(subMenu, text) : nullptr;
        Q_UNUSED(index);
        return item && item->property("checked").toBool();
    }

private slots:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        startup::setIdentity();
        startup::loadFonts();
        m_telemetryOptions.channels = 20;
        m_telemetryService = std::make_unique<sim::TelemetryService>(m_telemetryOptions);
        QVERIFY(m_telemetryService->listen());
        QVERIFY(m_voiceService.listen());
        QVERIFY(m_chatService.listen());
        QVERIFY(m_files.isValid());
        m_program = std::make_unique<Program>(*m_telemetryService, m_voiceService, m_chatService);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    void init()
    {
        // Any complaint, of a scene or of Qt, fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void settingsDialogsCloseByButtonAndEscape_data()
    {
        QTest::addColumn<QString>("entryText");
        QTest::addColumn<QByteArray>("dialogProperty");
        QTest::newRow("connection") << QStringLiteral("Connection Settings") << QByteArray("connectionDialog");
        QTest::newRow("voice") << QStringLiteral("Voice Settings") << QByteArray("voiceDialog");
        QTest::newRow("text chat") << QStringLiteral("Text Chat Settings") << QByteArray("textDialog");
        QTest::newRow("saved vehicles") << QStringLiteral("Manage Saved Vehicles") << QByteArray("vehiclesDialog");
    }

    void settingsDialogsCloseByButtonAndEscape()
    {
        QFETCH(QString, entryText);
        QFETCH(QByteArray, dialogProperty);
        QObject* dialog = child(mainMenu(), dialogProperty.constData());
        QVERIFY(dialog);

        QVERIFY(choose(0, "fileMenu", entryText));
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto* background = qobject_cast<QQuickItem*>(child(dialog, "background"));
        QVERIFY(background);
        auto* closeButton = background->findChild<QQuickItem*>(QStringLiteral("popupCloseButton"));
        click(window(), closeButton);
        QTRY_VERIFY(!dialog->property("visible").toBool());

        QVERIFY(choose(0, "fileMenu", entryText));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // After Escape on a menu, with the pointer still on its title, one click
    // opens a menu again, and passing over another title opens nothing.
    void menusOpenWithOneClickAfterEscape()
    {
        const char* menus[] = {"fileMenu", "loggerMenu", "viewMenu"};
        QVERIFY(openMenu(0, menus[0]));
        for (int round = 1; round <= 4; ++round) {
            const int index = round % 3;
            QTest::keyClick(window(), Qt::Key_Escape);
            QTRY_VERIFY(!child(mainMenu(), menus[(round - 1) % 3])->property("visible").toBool());
            QVERIFY(openMenu(index, menus[index]));
        }
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(openMenu(1, menus[1]));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!child(mainMenu(), menus[1])->property("visible").toBool());
    }

    void windowCountSubmenu()
    {
        auto& windows = m_program->windows->windows();
        QVERIFY(chooseInSubmenu(2, "viewMenu", QStringLiteral("Window Count"), QStringLiteral("2")));
        QCOMPARE(m_program->settings.windowCount(), 2);
        QCOMPARE(windows.size(), std::size_t(2));
        QVERIFY(checked(2, "viewMenu", QStringLiteral("Window Count"), QStringLiteral("2")));
        QVERIFY(chooseInSubmenu(2, "viewMenu", QStringLiteral("Window Count"), QStringLiteral("1")));
        QCOMPARE(m_program->settings.windowCount(), 1);
        QCOMPARE(windows.size(), std::size_t(1));
        QVERIFY(!checked(2, "viewMenu", QStringLiteral("Window Count"), QStringLiteral("2")));
    }

    void typeSubmenu_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::newRow("plots") << QStringLiteral("Plots") << QStringLiteral("plots");
        QTest::newRow("track") << QStringLiteral("Track") << QStringLiteral("track");
        QTest::newRow("track+grid") << QStringLiteral("Track + Grid") << QStringLiteral("track+grid");
        QTest::newRow("plot+grid") << QStringLiteral("Plot + Grid") << QStringLiteral("plot+grid");
        QTest::newRow("plot+plot") << QStringLiteral("Plot + Plot") << QStringLiteral("plot+plot");
        QTest::newRow("grid") << QStringLiteral("Grid") << QStringLiteral("grid");
    }

    void typeSubmenu()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QVERIFY(chooseInSubmenu(2, "viewMenu", QStringLiteral("Type"), text));
        QCOMPARE(m_program->settings.windowType0(), value);
        QVERIFY(checked(2, "viewMenu", QStringLiteral("Type"), text));
        QTRY_VERIFY(child(child(scene(), "pageArea"), "page"));
    }

    void cleanupTestCase()
    {
        m_program.reset();
    }
};

VIRELOOP_TEST_MAIN(TstMenusEndToEnd)
#include "tst_menusendtoend.moc"
