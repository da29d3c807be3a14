// Every entry of the main menu, reached with the mouse in the program's window
// against the local telemetry, voice and chat services: connections, the
// settings dialogs, the submenus, the logger and its files, the track files.
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "ChatService.h"
#include "Composition.h"
#include "FakeVoiceAudio.h"
#include "MenuDriver.h"
#include "SignalWait.h"
#include "Startup.h"
#include "TelemetryService.h"
#include "TestEnvironment.h"
#include "VoiceService.h"
#include "platform/CredentialStore.h"
#include "presenter/shell/ToastManager.h"
#include "view/KvQuickView.h"

using namespace vireloop::test;

namespace {

// The program's composition with the services' hosts and logins already in
// the settings, secrets in memory, voice without sound devices and a private
// data folder.
CompositionOptions programOptions(const sim::TelemetryService& telemetryService, const sim::VoiceService& voiceService,
                                  const sim::ChatService& chatService, platform::CredentialStore* credentials,
                                  VoiceAudio* audio, const QString& dataFolder)
{
    // The raw pointers credentials and audio are stored as given and stay the caller's.
    // TstMenusEndToEnd passes its own members, which outlive the program.
    CompositionOptions options;
    options.dataFolder = dataFolder;
    options.channelsDatabase = QStringLiteral(VIRELOOP_CHANNELS_DB);
    options.translationsFolder = QStringLiteral(VIRELOOP_I18N_DIR);
    options.credentials = credentials;
    options.voiceAudio = audio;
    // The lambda holds references to the three services, not copies, so they must still exist
    // whenever the program calls it. It asks them for their addresses and logins only at that
    // moment, not when programOptions runs.
    options.presetSettings = [&telemetryService, &voiceService, &chatService](SettingsPresenter& settings) {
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
        // This name comes back in two later checks: the chat service's member list, and the "name"
        // field of the relayed message.
        settings.set_textDisplayName(QStringLiteral("Ann"));
        settings.set_textUseSSL(false);
        // The type "grid" and the single window are the state that the View tests start from and
        // return to.
        settings.set_windowType0(QStringLiteral("grid"));
        settings.set_windowCount(1);
    };
    return options;
}

} // namespace

// Drives one program through its menus, with the services running in the same process. The tests
// share that program, and Qt Test runs them in the order they are declared, so the order matters:
// the logger test needs samples from the connection made in fileMenuConnectsTheServices, and the
// last chat and connection tests need the services disconnected again. A test that changes a
// setting should put it back or leave what the next ones expect. Helpers open menus and dialogs
// with mouse and keys; the tests then check settings, clients and services directly.
class TstMenusEndToEnd : public QObject
{
    Q_OBJECT

    sim::TelemetryService::Options m_telemetryOptions;
    // Built in initTestCase and not with the fixture, because the options, such as the number of
    // channels, have to be filled in first.
    std::unique_ptr<sim::TelemetryService> m_telemetryService;
    sim::VoiceService m_voiceService;
    sim::ChatService m_chatService;
    // The program gets plain pointers to this store and to the audio below, so both are declared
    // before m_program and are destroyed after it.
    platform::MemoryCredentialStore m_credentials;
    vireloop::test::FakeVoiceAudio m_audio;
    QTemporaryDir m_dataFolder;
    std::unique_ptr<Composition> m_program;
    // Holds the logs and track files that the tests write and pick in dialogs, apart from the
    // program's own data folder.
    QTemporaryDir m_files;

    // Takes the first window anew at each call. The list must not be empty, so this works only
    // after initTestCase has set the window count.
    KvQuickView* window() const { return m_program->windows.windows().front().get(); }
    QObject* scene() const { return window()->rootObject(); }
    QObject* mainMenu() const { return child(scene(), "mainMenu"); }

    QObject* openMenu(int index, const char* menuProperty)
    {
        // The qualified name is needed: inside the class the member openMenu hides the namespace's
        // function, and the plain name would find only the member with two parameters.
        return vireloop::test::openMenu(window(), mainMenu(), index, menuProperty);
    }

    // Clicks the entry text of the menu at index (File 0, Logger 1, View 2).
    bool choose(int index, const char* menuProperty, const QString& text)
    {
        // A menu that did not open and an entry that was not found both end in the warning below,
        // so the caller sees one kind of failure.
        QObject* menu = openMenu(index, menuProperty);
        QQuickItem* item = menu ? entry(menu, text) : nullptr;
        if (!item) {
            // init() makes warnings fail the test, so this line also puts the name of the missing
            // entry in the failure.
            qWarning() << "no entry" << text;
            return false;
        }
        click(window(), item);
        // Returning only when the menu is hidden lets the next openMenu start from a closed menu.
        // True means that the menu closed, not that the entry did its work; callers check the
        // effect themselves.
        return QTest::qWaitFor([&] { return !menu->property("visible").toBool(); });
    }

    bool chooseInSubmenu(int index, const char* menuProperty, const QString& title, const QString& text)
    {
        // Qualified for the same reason as in openMenu: the member's name hides the function of
        // the namespace.
        return vireloop::test::chooseInSubmenu(window(), mainMenu(), index, menuProperty, title, text);
    }

    // Whether the entry text of the submenu title is checked.
    bool checked(const char* menuProperty, const QString& title, const QString& text) const
    {
        // Reads the check mark from the objects without opening the menu. A submenu or entry that
        // is not found also gives false.
        QObject* subMenu = child(entry(child(mainMenu(), menuProperty), title), "subMenu");
        QQuickItem* item = subMenu ? entry(subMenu, text) : nullptr;
        return item && item->property("checked").toBool();
    }

    // The first visible item under root that satisfies accept, depth first.
    template <typename Accept>
    static QQuickItem* findItem(QQuickItem* root, Accept accept)
    {
        // Takes a null root, so callers can pass the result of a failed cast or search. A hidden
        // item ends the search of its branch, since isVisible() is also false for the children of
        // a hidden parent.
        if (!root || !root->isVisible())
            return nullptr;
        if (accept(root))
            return root;
        // Walks the visual children, not the QObject children, so it also reaches items that are
        // shown under a parent which does not own them, such as the content of popups.
        for (QQuickItem* item : root->childItems()) {
            if (QQuickItem* found = findItem(item, accept))
                return found;
        }
        return nullptr;
    }

    QQuickItem* findNamed(const QString& objectName) const
    {
        // Starts at the window's content item, not at the scene's root object: popups and dialogs
        // are shown in an overlay beside the scene, and a search from the root would miss them.
        return findItem(window()->contentItem(), [&](QQuickItem* item) { return item->objectName() == objectName; });
    }

    // Waits until the open file dialog has listed its folder: only then has
    // it settled in its place.
    bool fileDialogSettled() const
    {
        return QTest::qWaitFor([this] {
            // Looked up again at each poll, because the list may not be there yet when the waiting
            // starts.
            QQuickItem* list = findNamed(QStringLiteral("fileDialogListView"));
            QObject* folder = child(list, "model");
            return folder && folder->property("status").toInt() == 1; // FolderListModel.Ready
        });
    }

    // A button of the open file dialog, by its text ("Save", "Open").
    QQuickItem* dialogButton(const QString& text) const
    {
        // Climbs from the file list to the popup around it and searches only there, so a button
        // with the same text elsewhere in the window is not taken. Without an open dialog the
        // climb ends at null, and so does the result.
        QQuickItem* dialog = findNamed(QStringLiteral("fileDialogListView"));
        while (dialog && !dialog->inherits("QQuickPopupItem"))
            dialog = dialog->parentItem();
        return findItem(dialog, [&](QQuickItem* item) {
            // inherits() looks at the C++ base class, so it matches whatever QML button type the
            // style puts in the dialog.
            return item->inherits("QQuickAbstractButton") && item->property("text").toString() == text;
        });
    }

    // Saves through the logger entry text: its dialog opens in the folder of
    // the last log, takes the typed name and writes the file savedName.
    void saveThroughDialog(const QString& entryText, const char* dialogName, const QString& fileName,
                           const QString& savedName)
    {
        // QVERIFY and its relatives return only from the function they stand in. After a failure
        // here the caller would carry on, so callers look at QTest::currentTestFailed() after each
        // call; the same holds for the other void helpers that check.
        QObject* dialog = mainMenu()->findChild<QObject*>(QLatin1String(dialogName));
        QVERIFY(dialog);
        QVERIFY(choose(1, "loggerMenu", entryText));
        QTRY_VERIFY(dialog->property("visible").toBool());
        QVERIFY(fileDialogSettled());
        QQuickItem* field = findNamed(QStringLiteral("fileNameTextField"));
        QVERIFY(field);
        typeInto(window(), field, fileName);
        // Qt's dialog takes a typed name on Return; only then is Save enabled.
        QTest::keyClick(window(), Qt::Key_Return);
        click(window(), dialogButton(QStringLiteral("Save")));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The name on disk may differ from the typed one: "run" is typed and "run.dlf" is awaited.
        // The folder starts empty, so a name not used before can only come from this save.
        QTRY_VERIFY(QFileInfo::exists(m_files.filePath(savedName)));
    }

    // Loads the log fileName of the logs' folder, chosen in the Load dialog
    // with the mouse.
    void loadThroughDialog(const QString& fileName)
    {
        QObject* loadDialog = mainMenu()->findChild<QObject*>(QStringLiteral("loadLogDialog"));
        QVERIFY(choose(1, "loggerMenu", QStringLiteral("Load Log from File")));
        QTRY_VERIFY(loadDialog->property("visible").toBool());
        QVERIFY(fileDialogSettled());
        QQuickItem* file = nullptr;
        // Repeats the search until the list shows the file, and keeps the item found for the click
        // below. Items without a fileName property give an empty string and so do not match.
        QTRY_VERIFY((file = findItem(window()->contentItem(), [&](QQuickItem* item) {
                         return item->property("fileName").toString() == fileName;
                     })));
        click(window(), file);
        click(window(), dialogButton(QStringLiteral("Open")));
        // Only the closing of the dialog is checked, not the success of the load, because the
        // damaged log goes through here too. Callers check the outcome.
        QTRY_VERIFY(!loadDialog->property("visible").toBool());
    }
    // Every logged channel's samples, by channel.
    QMap<KorvanId::Raw, QList<float>> loggedSeries() const
    {
        // The channel ids come from the rows of the live data, the samples from the logger, over
        // its whole recorded span. series[id] creates the entry even for a channel without
        // samples, so the size of the map counts the distinct ids. Two results compare equal only
        // if their floats match exactly.
        QMap<KorvanId::Raw, QList<float>> series;
        const DataLogger& logger = m_program->logger;
        const auto& rows = m_program->liveData;
        const int idRole = rows.roleNames().key("channelID");
        for (int row = 0; row < rows.rowCount(); ++row) {
            const auto id = rows.index(row, 0).data(idRole).value<KorvanId::Raw>();
            logger.getSeriesInWindow(KorvanId(id), logger.oldestRecordedData(), logger.newestRecordedData(), 0,
                                     series[id], true);
        }
        return series;
    }

    // Opens the dialog of the View entry text and chooses path by typing it
    // into the dialog's location field (Ctrl+L); Return accepts.
    void openThroughDialog(const QString& entryText, const char* dialogName, const QString& path)
    {
        QObject* dialog = mainMenu()->findChild<QObject*>(QLatin1String(dialogName));
        QVERIFY(dialog);
        QVERIFY(choose(2, "viewMenu", entryText));
        QTRY_VERIFY(dialog->property("visible").toBool());
        QVERIFY(fileDialogSettled());
        QTest::keyClick(window(), Qt::Key_L, Qt::ControlModifier);
        QQuickItem* focused = nullptr;
        // The keys below go to whatever item has the focus, so typing waits until a text field has
        // taken it.
        QTRY_VERIFY((focused = window()->activeFocusItem()) && focused->inherits("QQuickTextField"));
        // Selects the text already in the field, so the typed path replaces it instead of being
        // added to it.
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        typeText(window(), path);
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // Opens the popup of an entry twice: closed by its close button, then by Escape.
    void closeByButtonAndEscape(int index, const char* menuProperty, const QString& entryText, QObject* popup)
    {
        // Opening the popup a second time also shows that closing it by the button leaves it able
        // to open again.
        QVERIFY(popup);
        QVERIFY(choose(index, menuProperty, entryText));
        // "opened" turns true only after the opening transition has ended, so the click below does
        // not aim at a button that is still moving.
        QTRY_VERIFY(popup->property("opened").toBool());
        // The close button belongs to the popup's background, not to its content, so the search
        // starts there.
        auto* background = qobject_cast<QQuickItem*>(child(popup, "background"));
        QVERIFY(background);
        click(window(), background->findChild<QQuickItem*>(QStringLiteral("popupCloseButton")));
        QTRY_VERIFY(!popup->property("visible").toBool());

        QVERIFY(choose(index, menuProperty, entryText));
        QTRY_VERIFY(popup->property("opened").toBool());
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
    }

    // The button of File > Connection Settings, read with the dialog open;
    // Escape closes it again.
    QString connectionDialogButton()
    {
        // QVERIFY cannot be used in a function that returns a value. Each failed step returns a
        // text in angle brackets instead, and the caller's QCOMPARE then shows, for example, "<not
        // opened>" where "Disconnect" was expected.
        QObject* dialog = child(mainMenu(), "connectionDialog");
        if (!choose(0, "fileMenu", QStringLiteral("Connection Settings")))
            return QStringLiteral("<no menu entry>");
        if (!QTest::qWaitFor([dialog] { return dialog->property("opened").toBool(); }))
            return QStringLiteral("<not opened>");
        // The dialog's content is made when it first opens, maybe later.
        QQuickItem* button = nullptr;
        if (!QTest::qWaitFor([&] {
                // A content item that does not exist yet gives a null root, findItem returns null,
                // and the polling goes on.
                button = findItem(qobject_cast<QQuickItem*>(child(dialog, "contentItem")),
                                  [](QQuickItem* item) { return item->objectName() == "connectButton"; });
                return button != nullptr;
            }))
            return QStringLiteral("<no button>");
        const QString text = button->property("text").toString();
        QTest::keyClick(window(), Qt::Key_Escape);
        // Waits until the dialog is gone, since the caller goes straight on with the menus.
        if (!QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }))
            return QStringLiteral("<not closed>");
        return text;
    }

private slots:
    // Starts the services, then the one program that the tests share. If a step fails here, Qt
    // Test runs none of the tests.
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        startup::setIdentity();
        startup::loadFonts();
        // Must be set before the service is built from these options. The tests read the same
        // field as the expected number of live rows and of logged series.
        m_telemetryOptions.channels = 20;
        m_telemetryService = std::make_unique<sim::TelemetryService>(m_telemetryOptions);
        // The services listen before the program is built, because its preset settings ask them
        // for the addresses to connect to.
        QVERIFY(m_telemetryService->listen());
        QVERIFY(m_voiceService.listen());
        QVERIFY(m_chatService.listen());
        QVERIFY(m_files.isValid());
        parkPointer();
        m_program = std::make_unique<Composition>(programOptions(
            *m_telemetryService, m_voiceService, m_chatService, &m_credentials, &m_audio, m_dataFolder.path()));
        // window() reads the front of the window list, so the count is set before its first use.
        m_program->windows.setWindowCount(1);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        // What a window manager does for a new window; keyboard shortcuts
        // reach only the active window.
        window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

    // Qt Test drops the patterns of failOnWarning at the end of each test function, so the call in
    // initTestCase does not cover the tests. init() runs before each test and each data row.
    void init()
    {
        // Any complaint, of a scene or of Qt, fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    // The second column is the name under which the main menu holds the dialog. It is a QByteArray
    // because child() takes a plain C string.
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
        closeByButtonAndEscape(0, "fileMenu", entryText, child(mainMenu(), dialogProperty.constData()));
    }

    // After Escape on a menu, with the pointer still on its title, one click
    // opens a menu again, and passing over another title opens nothing.
    void menusOpenWithOneClickAfterEscape()
    {
        const char* menus[] = {"fileMenu", "loggerMenu", "viewMenu"};
        QVERIFY(openMenu(0, menus[0]));
        // Each round closes the menu of the round before and opens the next one: round 1 closes
        // File and opens Logger, round 2 opens View, round 3 opens File again, and round 4 leaves
        // Logger open.
        for (int round = 1; round <= 4; ++round) {
            const int index = round % 3;
            QTest::keyClick(window(), Qt::Key_Escape);
            QTRY_VERIFY(!child(mainMenu(), menus[(round - 1) % 3])->property("visible").toBool());
            QVERIFY(openMenu(index, menus[index]));
        }
        // The loop moved to another title each time. Here Logger, left open by round 4, is closed
        // and opened again from the same title.
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(openMenu(1, menus[1]));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!child(mainMenu(), menus[1])->property("visible").toBool());
    }

    void fileMenuConnectsTheServices()
    {
        // Created before the first connection, so that no toast is missed.
        QSignalSpy toastSpy(&ToastManager::instance(), &ToastManager::toastRequested);
        const auto toasts = [&toastSpy] {
            QStringList messages;
            for (const QList<QVariant>& toast : std::as_const(toastSpy))
                messages.append(toast.at(0).toString());
            return messages;
        };
        QVERIFY(choose(0, "fileMenu", QStringLiteral("Connect")));
        QTRY_VERIFY_WITH_TIMEOUT(m_program->telemetry.connected(), EventuallyMs);
        QVERIFY(choose(0, "fileMenu", QStringLiteral("Connect Voice")));
        QTRY_VERIFY_WITH_TIMEOUT(m_program->voice.connected(), EventuallyMs);
        QVERIFY(choose(0, "fileMenu", QStringLiteral("Connect Text Chat")));
        QTRY_VERIFY_WITH_TIMEOUT(m_program->text.connected(), EventuallyMs);
        // "Ann" is the display name from the preset settings, so this shows that the chat login
        // used them.
        QTRY_COMPARE_WITH_TIMEOUT(m_chatService.memberNames(), QStringList{QStringLiteral("Ann")}, EventuallyMs);
        QObject* fileMenu = child(mainMenu(), "fileMenu");
        for (const char* text : {"Connect", "Connect Voice", "Connect Text Chat"})
            QVERIFY(!entry(fileMenu, QLatin1String(text))->isEnabled());
        // The live data gains its rows as values arrive, so the full number of 20 is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(m_program->liveData.rowCount(), m_telemetryOptions.channels, EventuallyMs);
        // Voice capture started with the connection; each service said so.
        QVERIFY(m_audio.captureOpen());
        // Each connection was awaited before the next was chosen, which fixes the order of the
        // messages. The whole list is compared, so one toast too many fails as well; polling
        // allows for a toast that comes shortly after connected() turns true.
        QTRY_COMPARE(toasts(), (QStringList{QStringLiteral("Telemetry connected"), QStringLiteral("Voice connected"),
                                            QStringLiteral("Chat connected")}));
    }

    // In push-to-talk mode the key talks while it is held, in the window.
    void pushToTalkKeyTalksWhileHeld()
    {
        VoiceClient& voice = m_program->voice;
        // Kept and written back at the end, so that later tests find the mode as it was.
        const bool mode = voice.pushToTalkMode();
        voice.set_pushToTalkMode(true);
        // Press and release are sent separately, because keyClick would leave no moment in between
        // to see the key held.
        QTest::keyPress(window(), Qt::Key_F1);
        QVERIFY(voice.pushToTalkActive());
        QTest::keyRelease(window(), Qt::Key_F1);
        QVERIFY(!voice.pushToTalkActive());
        voice.set_pushToTalkMode(mode);
    }

    // Pause, the default window, a saved log and the visible window (a name
    // typed without a suffix gets the filter's), cleared and loaded back
    // from its file with the same values; a damaged file that does not load
    // says so and keeps the log; and resume.
    void loggerMenuSavesAndLoadsALog()
    {
        DataLogger& logger = m_program->logger;
        DataLoggerPresenter& presenter = m_program->loggerPresenter;
        // The samples come from the telemetry connection made by fileMenuConnectsTheServices; on
        // its own this test would wait here in vain.
        QTRY_VERIFY_WITH_TIMEOUT(logger.sampleCount() >= 20, EventuallyMs);
        // The folder of the last log, as an earlier run left it.
        m_program->settings.write(QStringLiteral("logpath"), QUrl::fromLocalFile(m_files.path()).toString());

        // The log must stand still from here on: the sample counts and series compared further
        // down were taken at different times, and live values still arriving would change them.
        QVERIFY(choose(1, "loggerMenu", QStringLiteral("Pause Logging")));
        QVERIFY(presenter.paused());

        QObject* windowDialog = child(mainMenu(), "defaultWindowDialog");
        closeByButtonAndEscape(1, "loggerMenu", QStringLiteral("Set Default Window (ms): 10000"), windowDialog);
        // A check that fails inside a helper ends only the helper, so the test has to stop itself
        // here and after each further helper.
        if (QTest::currentTestFailed())
            return;
        // The entry's text contains the current value. Finding it with 10000 again shows that
        // neither way of closing the dialog changed the window.
        QVERIFY(choose(1, "loggerMenu", QStringLiteral("Set Default Window (ms): 10000")));
        QTRY_VERIFY(windowDialog->property("opened").toBool());
        QQuickItem* input = nullptr;
        QTRY_VERIFY((input = findNamed(QStringLiteral("defaultWindowInput"))));
        // The next keys are sent to the window and reach the item with the focus, so the input
        // must have it first.
        QTRY_VERIFY(input->hasActiveFocus());
        // Selects the old value; without this the typed digits would join it, for example as
        // 100002500.
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        typeText(window(), QStringLiteral("2500"));
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(!windowDialog->property("visible").toBool());
        QCOMPARE(presenter.defaultRealTimeWindowMs(), 2500.0);

        saveThroughDialog(QStringLiteral("Save Log to File"), "saveLogDialog", QStringLiteral("run"),
                          QStringLiteral("run.dlf"));
        if (QTest::currentTestFailed())
            return;
        // The suffix has to be part of the one file written, not the mark of a second file beside
        // a bare "run".
        QVERIFY(!QFileInfo::exists(m_files.filePath(QStringLiteral("run"))));
        // This name already has the suffix and must be kept as typed.
        saveThroughDialog(QStringLiteral("Save Visible Window to File"), "saveVisibleLogDialog",
                          QStringLiteral("visible.dlf"), QStringLiteral("visible.dlf"));
        if (QTest::currentTestFailed())
            return;
        // Taken after saving, but the log is paused, so these are still the samples that run.dlf
        // holds.
        const int samples = logger.sampleCount();
        const auto series = loggedSeries();
        QCOMPARE(series.size(), m_telemetryOptions.channels);

        // Emptying the log first means that the values compared below can only have come from the
        // file.
        QVERIFY(choose(1, "loggerMenu", QStringLiteral("Clear Logged Data")));
        QCOMPARE(logger.sampleCount(), 0);

        loadThroughDialog(QStringLiteral("run.dlf"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(presenter.lastOpenedLogName(), QStringLiteral("run.dlf"));
        QCOMPARE(logger.sampleCount(), samples);
        QCOMPARE(loggedSeries(), series);

        // Makes a damaged log from the first half of the valid one.
        QFile whole(m_files.filePath(QStringLiteral("run.dlf")));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile cut(m_files.filePath(QStringLiteral("cut.dlf")));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        QVERIFY(cut.write(whole.read(whole.size() / 2)) > 0);
        // Closing writes out what QFile still buffers, so the dialog's load finds the whole half
        // on disk.
        cut.close();
        // A new spy starts at zero, so the toasts of earlier steps do not count towards the single
        // one expected.
        QSignalSpy toasts(&ToastManager::instance(), &ToastManager::toastRequested);
        loadThroughDialog(QStringLiteral("cut.dlf"));
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(toasts.count(), 1);
        const QString message = toasts.at(0).at(0).toString();
        // The prefix alone is not enough: the length check asks for a reason after the colon.
        QVERIFY2(message.startsWith(QStringLiteral("Cannot load log cut.dlf: ")) &&
                     message.size() > QStringLiteral("Cannot load log cut.dlf: ").size(),
                 qPrintable(message));
        QCOMPARE(toasts.at(0).at(1).toInt(), int(ToastManager::Error));
        // A failed load must leave the log as it was: the name, the count and the values are still
        // those of run.dlf.
        QCOMPARE(presenter.lastOpenedLogName(), QStringLiteral("run.dlf"));
        QCOMPARE(logger.sampleCount(), samples);
        QCOMPARE(loggedSeries(), series);

        // Logging goes on for the tests that follow.
        QVERIFY(choose(1, "loggerMenu", QStringLiteral("Resume Logging")));
        QVERIFY(!presenter.paused());
    }

    void viewMenuShowsTheChatAndSetsTheTrackFiles()
    {
        QObject* chat = child(scene(), "chatOverlay");
        QVERIFY(!chat->property("showChat").toBool());
        QVERIFY(choose(2, "viewMenu", QStringLiteral("Show Chat Console")));
        QVERIFY(chat->property("showChat").toBool());
        // Fully faded in, as a person would see it before closing it again.
        QTRY_COMPARE(chat->property("opacity").toDouble(), 1.0);
        // Closing with the overlay's own button hides the chat again for the tests that follow.
        click(window(), qobject_cast<QQuickItem*>(scene()->findChild<QObject*>(QStringLiteral("chatClose"))));
        QVERIFY(!chat->property("showChat").toBool());

        const QString track = m_files.filePath(QStringLiteral("circuit.geojson"));
        const QString gpx = m_files.filePath(QStringLiteral("lap.gpx"));
        for (const auto& [path, text] :
             {std::pair(track, QByteArray(R"({"type": "FeatureCollection", "features": []})")),
              {gpx, QByteArray(R"(<?xml version="1.0"?><gpx version="1.1"><wpt lat="51" lon="10"/></gpx>)")}}) {
            // The file is local to the loop body, so it is closed, and its text written out, at
            // the end of each round and before a dialog opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        SettingsPresenter& settings = m_program->settings;
        openThroughDialog(QStringLiteral("Set Track File"), "trackFileDialog", track);
        if (QTest::currentTestFailed())
            return;
        // The setting holds a URL while the test holds a local path, so it is converted before
        // comparing.
        QCOMPARE(QUrl(settings.trackMapGeoJsonFilePath()).toLocalFile(), track);
        QCOMPARE(settings.gpxFilePath(), QString());
        openThroughDialog(QStringLiteral("Set GPX File"), "gpxFileDialog", gpx);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QUrl(settings.gpxFilePath()).toLocalFile(), gpx);
        // Track file and GPX file exclude each other: choosing the GPX file has emptied the track
        // path that was set a moment ago.
        QCOMPARE(settings.trackMapGeoJsonFilePath(), QString());

        // The test does not assume a starting value. The first choice must flip it, and the second
        // brings it back.
        const bool connected = settings.connectGpxWaypoints();
        QVERIFY(choose(2, "viewMenu", QStringLiteral("Connect Waypoints")));
        QCOMPARE(settings.connectGpxWaypoints(), !connected);
        QVERIFY(choose(2, "viewMenu", QStringLiteral("Connect Waypoints")));
        QCOMPARE(settings.connectGpxWaypoints(), connected);
    }

    void windowCountSubmenu()
    {
        // A reference to the program's own list, so size() below follows windows being added and
        // removed.
        auto& windows = m_program->windows.windows();
        QVERIFY(chooseInSubmenu(2, "viewMenu", QStringLiteral("Window Count"), QStringLiteral("2")));
        QCOMPARE(m_program->settings.windowCount(), 2);
        QCOMPARE(windows.size(), std::size_t(2));
        QVERIFY(checked("viewMenu", QStringLiteral("Window Count"), QStringLiteral("2")));
        // Back to one window, the number that the other tests work with.
        QVERIFY(chooseInSubmenu(2, "viewMenu", QStringLiteral("Window Count"), QStringLiteral("1")));
        QCOMPARE(m_program->settings.windowCount(), 1);
        QCOMPARE(windows.size(), std::size_t(1));
        QVERIFY(!checked("viewMenu", QStringLiteral("Window Count"), QStringLiteral("2")));
    }

    // The order matters: the program starts with "grid", so each row, from "plots" to the last
    // one, really changes the type, and the last row restores "grid".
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
        QVERIFY(checked("viewMenu", QStringLiteral("Type"), text));
        // The setting alone does not show that the view followed, so the page itself is awaited in
        // the page area.
        QTRY_VERIFY(child(child(scene(), "pageArea"), "page"));
    }

    // The README's picture: all three services connected, live values in the
    // drawer, once the connection toasts are gone.
    void liveValuesScreenshot()
    {
        QObject* toasts = child(child(scene(), "toastOverlay"), "toasts");
        QTRY_VERIFY_WITH_TIMEOUT(toasts->property("count").toInt() == 0, EventuallyMs);
        // The last menu choice left the pointer on an entry. A third across and half way down
        // takes it away from the menus before the picture is taken.
        QTest::mouseMove(window(), QPoint(window()->width() / 3, window()->height() / 2));
        // Waits until the window yields an image at all; the line below then grabs the one that is
        // saved.
        QTRY_VERIFY(!window()->grabWindow().isNull());
        QVERIFY(window()->grabWindow().save(QStringLiteral(VIRELOOP_SCREENSHOT)));
    }

    void languageSubmenu()
    {
        SettingsPresenter& settings = m_program->settings;
        // The submenu is looked up by this same text after each switch, so its title is expected
        // to stay "Language" in the other languages too.
        const QString title = QStringLiteral("Language");
        QVERIFY(chooseInSubmenu(0, "fileMenu", title, QStringLiteral("Deutsch (German)")));
        QCOMPARE(settings.locale(), QStringLiteral("de"));
        // The catalogue names the channels in the new language.
        constexpr KorvanId::Raw engineSpeed = 16777316u;
        QCOMPARE(m_program->channels.name(engineSpeed), QStringLiteral("Motordrehzahl"));
        QVERIFY(checked("fileMenu", title, QStringLiteral("Deutsch (German)")));
        QVERIFY(chooseInSubmenu(0, "fileMenu", title, QStringLiteral("日本語 (Japanese)")));
        QCOMPARE(settings.locale(), QStringLiteral("ja"));
        // Ending in English is needed by the tests below, which find their menu entries by the
        // English texts.
        QVERIFY(chooseInSubmenu(0, "fileMenu", title, QStringLiteral("English")));
        QCOMPARE(settings.locale(), QStringLiteral("en"));
        QCOMPARE(m_program->channels.name(engineSpeed), QStringLiteral("Engine Speed"));
        QVERIFY(checked("fileMenu", title, QStringLiteral("English")));
        QVERIFY(!checked("fileMenu", title, QStringLiteral("Deutsch (German)")));
    }

    void fileMenuDisconnectsTheServices()
    {
        // Leaves all three services disconnected, the state in which the tests after this one
        // begin.
        QVERIFY(choose(0, "fileMenu", QStringLiteral("Disconnect Text Chat")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_program->text.connected(), EventuallyMs);
        QVERIFY(choose(0, "fileMenu", QStringLiteral("Disconnect Voice")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_program->voice.connected(), EventuallyMs);
        QVERIFY(choose(0, "fileMenu", QStringLiteral("Disconnect")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_program->telemetry.connected(), EventuallyMs);
        QObject* fileMenu = child(mainMenu(), "fileMenu");
        for (const char* text : {"Connect", "Connect Voice", "Connect Text Chat"})
            QVERIFY(entry(fileMenu, QLatin1String(text))->isEnabled());
        for (const char* text : {"Disconnect", "Disconnect Voice", "Disconnect Text Chat"})
            QVERIFY(!entry(fileMenu, QLatin1String(text))->isEnabled());
    }

    // With the chat disconnected a typed message waits in the input with Send
    // disabled; once the chat is connected it goes out and the input empties.
    void chatMessageWaitsForTheConnection()
    {
        TextClient& text = m_program->text;
        // The test needs a disconnected chat to begin with, as the test before leaves it.
        QVERIFY(!text.connected());
        QObject* chat = child(scene(), "chatOverlay");
        QVERIFY(choose(2, "viewMenu", QStringLiteral("Show Chat Console")));
        QTRY_COMPARE(chat->property("opacity").toDouble(), 1.0);
        auto* input = qobject_cast<QQuickItem*>(child(chat, "input"));
        QQuickItem* send = findNamed(QStringLiteral("chatSend"));
        QVERIFY(input && send);
        // The service keeps what it relayed before, so the test counts from here instead of from
        // zero.
        const qsizetype relayed = m_chatService.relayed().size();
        typeInto(window(), input, QStringLiteral("hello"));
        // Tries both ways of sending, Return and the button. Neither may empty the input or reach
        // the service.
        QTest::keyClick(window(), Qt::Key_Return);
        click(window(), send);
        QVERIFY(!send->isEnabled());
        QCOMPARE(input->property("text").toString(), QStringLiteral("hello"));
        QCOMPARE(m_chatService.relayed().size(), relayed);

        QVERIFY(choose(0, "fileMenu", QStringLiteral("Connect Text Chat")));
        QTRY_VERIFY_WITH_TIMEOUT(text.connected(), EventuallyMs);
        QVERIFY(send->isEnabled());
        // One click must send the waiting text once: the count goes up by exactly one, and the
        // message carries the display name "Ann" from the settings.
        click(window(), send);
        QTRY_COMPARE_WITH_TIMEOUT(m_chatService.relayed().size(), relayed + 1, EventuallyMs);
        QCOMPARE(m_chatService.relayed().last(), QStringLiteral(R"({"msg":"hello","name":"Ann"})"));
        QCOMPARE(input->property("text").toString(), QString());

        // Puts things back for the next tests: chat disconnected and the console closed.
        QVERIFY(choose(0, "fileMenu", QStringLiteral("Disconnect Text Chat")));
        QTRY_VERIFY_WITH_TIMEOUT(!text.connected(), EventuallyMs);
        click(window(), qobject_cast<QQuickItem*>(scene()->findChild<QObject*>(QStringLiteral("chatClose"))));
        QVERIFY(!chat->property("showChat").toBool());
    }

    // Against a peer that accepts the connection and never answers, File >
    // Disconnect is enabled during the attempt and cancels it, and the
    // connection dialog's button reads Disconnect meanwhile.
    void disconnectCancelsAConnectionAttempt()
    {
        QTcpServer silent;
        // Without a port argument the system picks a free one, which serverPort() gives below.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> accepted;
        // One signal can stand for several waiting connections, so the loop takes them all. The
        // sockets belong to the server and go with it; the list only points to them.
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* connection = silent.nextPendingConnection())
                accepted.append(connection);
        });
        TelemetryClient& telemetry = m_program->telemetry;
        const QString host = telemetry.host();
        telemetry.set_host(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        // The test, not the deadline, ends this attempt.
        telemetry.setConnectDeadlineMs(24 * 3600 * 1000);

        QObject* fileMenu = child(mainMenu(), "fileMenu");
        QVERIFY(choose(0, "fileMenu", QStringLiteral("Connect")));
        QVERIFY(telemetry.connecting());
        QVERIFY(entry(fileMenu, QStringLiteral("Disconnect"))->isEnabled());
        QVERIFY(!entry(fileMenu, QStringLiteral("Connect"))->isEnabled());
        // Waits until the peer has really taken the connection, so that there is an open socket
        // whose end can be seen below.
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, EventuallyMs);
        QCOMPARE(connectionDialogButton(), QStringLiteral("Disconnect"));
        // Opening the dialog and leaving it with Escape must not have ended the attempt.
        QVERIFY(telemetry.connecting());

        QVERIFY(choose(0, "fileMenu", QStringLiteral("Disconnect")));
        QVERIFY(!telemetry.connecting());
        QVERIFY(!telemetry.connected());
        QVERIFY(entry(fileMenu, QStringLiteral("Connect"))->isEnabled());
        QVERIFY(!entry(fileMenu, QStringLiteral("Disconnect"))->isEnabled());
        QCOMPARE(connectionDialogButton(), QStringLiteral("Connect"));
        // Seen from the peer, the socket has closed: Disconnect dropped the connection itself and
        // did not just reset the client's state.
        QTRY_COMPARE_WITH_TIMEOUT(accepted.first()->state(), QAbstractSocket::UnconnectedState, EventuallyMs);

        // Later tests use the same client, so the usual deadline and the real service's address
        // are put back.
        telemetry.setConnectDeadlineMs(TelemetryClient::connectDeadlineMs);
        telemetry.set_host(host);
    }

    void exitEndsTheProgram()
    {
        // Exit is recognised by the QML engine's quit signal, which Qt.quit() emits, so the test
        // itself can go on and count it.
        QSignalSpy quit(window()->engine(), &QQmlEngine::quit);
        QVERIFY(choose(0, "fileMenu", QStringLiteral("Exit")));
        QCOMPARE(quit.count(), 1);
    }

    // Destroys the program while the services and both folders still exist. Left to the member
    // destructors, m_files would go first, since it is declared after m_program.
    void cleanupTestCase() { m_program.reset(); }
};

VIRELOOP_TEST_MAIN(TstMenusEndToEnd)
#include "tst_menusendtoend.moc"
