/*
 * Exercises saving and loading workspace files with real presenters and a real channel catalogue
 * over a temporary folder. A test builds a Program around one of two layout message types, saves a
 * workspace or writes a file by hand, changes the live state and then loads. With the client type
 * the file carries the layout alone; the cfgtest type also has fields for exported settings and
 * the channel preference database. Results are read from the configChanged signal, client.bin, the
 * undo history and QSettings, which the whole process shares and which is therefore cleared before
 * each test.
 */
#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/config/WorkspacePresenter.h"
#include "service/channels/ChannelManager.h"

#include "ConfigTestSupport.h"
#include "SettingsPresenter.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TinyChannelDatabase.h"
#include "Wiring.h"
#include "cfgtest.pb.h"
#include "constants.pb.h"
#include "messages_vireloop.pb.h"
#include "platform/CredentialStore.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Cmd = ConfigurationCommand::Cmd;
using cfgtestsupport::difference;
using cfgtestsupport::fromText;

namespace {

// Decimal places are overridden and reset by the low part alone, 101, but read back through this
// full raw id, 16777216 + 101 = 16777317.
constexpr KorvanId::Raw kCoolant = (1u << 24) | 101;

using vireloop::test::writeFile;
using vireloop::test::contents;

// Protobuf text format, parsed into both layout types, so both must have these field names. The
// tests depend on the order: gridGroups[0] is Engine, gridGroups[1] is Chassis and
// loggingGroups[0] is Laps.
const char* const kLayoutText = R"(
gridGroups { name: "Engine" gridViews { name: "Temps" columns: 4 rows: 3 components {} components {} } }
gridGroups { name: "Chassis" gridViews { name: "Ride" columns: 2 rows: 2 } }
loggingGroups { name: "Laps" pages { name: "Speed" components {} } pages { name: "Brakes" } }
)";

// The program's parts as the start-up builds them, over files in one
// temporary folder: settings, the channel catalogue with its preference
// database, the configuration presenter with the client layout written back
// to "client.bin".
struct Program
{
    // Layout picks the message type and with it what a workspace file has room for. The Program
    // lives on the heap and is not moved, because its members hold the addresses of their
    // siblings.
    template <typename Layout>
    static std::unique_ptr<Program> start(const QString& folder)
    {
        auto p = std::make_unique<Program>(folder);
        p->layout = fromText<Layout>(QString::fromLatin1(kLayoutText));
        p->presenter.setBinaryClientConfiguration(p->layout);
        // Connected after the layout is set, so a signal sent while setting it cannot reach the
        // write-back; later changes can.
        wiring::connectClientConfigWriteBack(p->presenter, p->clientBin);
        return p;
    }

    // Builds the catalogue from a small SQLite file with one channel, Coolant, at one decimal
    // place. The layout is still null here; start() supplies it.
    explicit Program(const QString& folder)
        : clientBin(folder + QStringLiteral("/client.bin"))
        , presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor())
        , settings(&credentials)
        , workspaces(&presenter, &settings, &catalogue)
    {
        using namespace vireloop::test;
        QStringList db = tinyChannelSchema();
        db << tinyChannelInsert({.qualifiedId = kCoolant, .name = QStringLiteral("Coolant"), .decPlaces = 1});
        const QString channels = folder + QStringLiteral("/channels.db");
        // Ends the whole run, since a catalogue without its channel would make the later checks
        // meaningless.
        if (!writeSqliteFile(channels, db))
            qFatal("cannot write the channel database");
        // The load below takes no path of its own, so the channel path has to be set before it.
        catalogue.setChannelsDatabaseFilePath(channels);
        catalogue.setPreferencesDatabaseFilePath(folder + QStringLiteral("/prefs.db"));
        catalogue.loadFixedChannelsFromDatabaseFile();
    }

    // Edits the client configuration; the last argument picks it among the presenter's
    // configurations. Paths use the field spelling of the text format, such as gridGroups[0].name,
    // not the lower-case C++ accessor names.
    void edit(const QString& path, const QVariant& value)
    {
        presenter.modify(Cmd::Edit, path, value, ConfigurationPresenter::Client);
    }

    // Declaration order matters from here on: settings is given the address of credentials, and
    // workspaces those of presenter, settings and catalogue. Members are destroyed in reverse, so
    // workspaces goes before the parts it points to.
    QString clientBin;
    platform::MemoryCredentialStore credentials;
    ChannelManager catalogue;
    ConfigurationPresenter presenter;
    SettingsPresenter settings;
    WorkspacePresenter workspaces;
    // Shared with the presenter, so an edit or a load that works in place is visible here without
    // asking the presenter again.
    std::shared_ptr<google::protobuf::Message> layout;
};

QUrl url(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace

class TestWorkspacePresenter : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Usable only after init() has created the folder.
    QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }

private slots:
    // QSettings objects made without arguments take their storage location from these two names,
    // so they must be set before init() clears that storage.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
        QCoreApplication::setApplicationName(QStringLiteral("Vireloop"));
    }

    // Qt Test runs this before each test and each data row. Assigning the new folder deletes the
    // previous one; the Program that used it was local to its test and is already gone.
    void init()
    {
        QSettings().clear();
        m_dir = std::make_unique<QTemporaryDir>();
    }

    // The layout survives a save, later edits and a load, while settings and channel preferences
    // stay outside the file.
    void clientLayoutRoundTrip()
    {
        auto p = Program::start<api::VireloopClientConfig>(m_dir->path());
        QVERIFY(p->catalogue.ready());
        // Give the settings and the preference database something of their own before saving, so
        // the checks of the file and of the later load are not made against untouched defaults.
        p->settings.set_host(QStringLiteral("telemetry.test"));
        p->catalogue.overrideDecimalPlaces(101, 3);
        // Parsed separately from p->layout, which the edits and the load change in place and which
        // therefore cannot serve as the reference.
        const auto saved = fromText<api::VireloopClientConfig>(QString::fromLatin1(kLayoutText));
        p->workspaces.saveToFile(url(path("mine.workspace")));
        // The file is the layout alone.
        api::VireloopClientConfig inFile;
        const QByteArray bytes = contents(path("mine.workspace"));
        QVERIFY(inFile.ParseFromArray(bytes.constData(), int(bytes.size())));
        // difference() gives an empty string for equal messages; otherwise its text shows up in
        // the failure output.
        QCOMPARE(difference(inFile, *saved), QString());

        p->edit(QStringLiteral("gridGroups[0].name"), QStringLiteral("Changed"));
        p->presenter.modify(Cmd::Remove, QStringLiteral("loggingGroups[0]"), {}, ConfigurationPresenter::Client);
        // Both snapshots are taken after the edits and right before the load, so a difference
        // later can only come from loading.
        const QString settingsBefore = p->settings.exportSettingsToString();
        const QByteArray prefsBefore = p->catalogue.getPreferencesDatabaseAsBytes();
        QSignalSpy changed(&p->presenter, &ConfigurationPresenter::configChanged);

        p->workspaces.loadFromFile(url(path("mine.workspace")));
        // One signal for the whole load, although both a changed name and a removed group are put
        // back.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(p->presenter.clientConfig(), p->layout); // loaded in place
        QCOMPARE(difference(*p->layout, *saved), QString());
        // The write-back ran on that signal: client.bin now holds the same bytes as the workspace
        // file.
        QCOMPARE(contents(p->clientBin), bytes);
        // Neither the settings nor the preference database was touched.
        QCOMPARE(p->settings.exportSettingsToString(), settingsBefore);
        QCOMPARE(p->catalogue.getPreferencesDatabaseAsBytes(), prefsBefore);
        // The undo history went with the old layout.
        p->presenter.undo(nullptr);
        // An undo step left from before the load would have changed the restored layout here.
        QCOMPARE(difference(*p->layout, *saved), QString());
    }

    // Each kind names a way of preparing bad.workspace in the test below. The kind "missing" has
    // no branch there, so the path simply does not exist.
    void badFileChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("cut in the middle") << "half";
        QTest::newRow("last byte missing") << "short";
        QTest::newRow("an image") << "png";
        QTest::newRow("a settings export") << "json";
        QTest::newRow("missing") << "missing";
        QTest::newRow("a folder") << "folder";
    }

    // A workspace that cannot be read leaves the layout, client.bin and the undo history as they
    // were, and sends no configChanged.
    void badFileChangesNothing()
    {
        QFETCH(QString, kind);
        auto p = Program::start<api::VireloopClientConfig>(m_dir->path());
        // Saved before the edit below, so a damaged copy that was partly applied would bring back
        // Chassis and be noticed.
        p->workspaces.saveToFile(url(path("good.workspace")));
        const QByteArray good = contents(path("good.workspace"));
        const QString bad = path("bad.workspace");
        if (kind == QLatin1String("half"))
            writeFile(bad, good.left(good.size() / 2));
        else if (kind == QLatin1String("short"))
            writeFile(bad, good.chopped(1));
        else if (kind == QLatin1String("png"))
            QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(bad, "PNG"));
        else if (kind == QLatin1String("json"))
            writeFile(bad, p->settings.exportSettingsToString().toUtf8());
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(bad));

        // Makes one undo step and moves the live layout away from the saved one; the expected copy
        // below gets the same change by hand.
        p->edit(QStringLiteral("gridGroups[1].name"), QStringLiteral("Edited"));
        const auto before = fromText<api::VireloopClientConfig>(QString::fromLatin1(kLayoutText));
        before->mutable_gridgroups(1)->set_name("Edited");
        const QByteArray clientBin = contents(p->clientBin);
        QSignalSpy changed(&p->presenter, &ConfigurationPresenter::configChanged);

        // Must be registered before the load. Qt Test fails the test if the announced message
        // never comes, so the warning itself is required.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Workspace not loaded")));
        p->workspaces.loadFromFile(url(bad));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(difference(*p->layout, *before), QString());
        QCOMPARE(contents(p->clientBin), clientBin);
        // The undo history is still there.
        p->presenter.undo(nullptr);
        // Undo takes back the edit made before the failed load, turning Edited into Chassis again.
        QCOMPARE(static_cast<api::VireloopClientConfig&>(*p->layout).gridgroups(1).name(), std::string("Chassis"));
    }

    // With a layout type that has fields for them, settings and channel preferences travel in the
    // file, but the receiver keeps their own host, user name and voice host.
    void settingsAndPreferencesTravelWhenTheTypeHasRoom()
    {
        auto p = Program::start<cfgtest::WorkspaceLayout>(m_dir->path());
        QVERIFY(p->catalogue.ready());
        p->settings.set_windowCount(3);
        p->settings.set_locale(QStringLiteral("de"));
        p->settings.set_host(QStringLiteral("theirs.test"));
        p->settings.set_username(QStringLiteral("their-car"));
        p->settings.set_voiceHost(QStringLiteral("voice.theirs.test"));
        p->settings.write(QStringLiteral("logpath"), QStringLiteral("logs"));
        p->catalogue.overrideDecimalPlaces(101, 3);
        // Read back instead of assumed to be 3, so the test holds whatever the catalogue makes of
        // the override.
        const int overridden = p->catalogue.decPlaces(kCoolant);
        const QByteArray prefs = p->catalogue.getPreferencesDatabaseAsBytes();
        QVERIFY(!prefs.isEmpty());
        p->workspaces.saveToFile(url(path("shared.workspace")));

        cfgtest::WorkspaceLayout inFile;
        const QByteArray bytes = contents(path("shared.workspace"));
        QVERIFY(inFile.ParseFromArray(bytes.constData(), int(bytes.size())));
        // The preference database travels byte for byte, while the settings travel as a JSON
        // object with keys like settings/locale.
        QCOMPARE(QByteArray::fromStdString(inFile.channelpreferencesdb()), prefs);
        const QJsonObject exported = QJsonDocument::fromJson(QByteArray::fromStdString(inFile.preferences())).object();
        QCOMPARE(exported.value(QStringLiteral("settings/locale")).toString(), QStringLiteral("de"));
        QCOMPARE(inFile.gridgroups_size(), 2);

        // The user's own set-up, then the workspace from someone else.
        p->settings.set_windowCount(1);
        // Each setting gets a value unlike the saved one, so the checks after loading can tell
        // imported values from kept ones.
        p->settings.set_locale(QStringLiteral("fr"));
        p->settings.set_host(QStringLiteral("mine.test"));
        p->settings.set_username(QStringLiteral("my-car"));
        p->settings.set_voiceHost(QStringLiteral("voice.mine.test"));
        p->settings.write(QStringLiteral("logpath"), QStringLiteral("elsewhere"));
        p->catalogue.resetDecimalPlaces(101);
        // Makes sure the reset took effect; otherwise the check after loading would pass without
        // the database being imported.
        QVERIFY(p->catalogue.decPlaces(kCoolant) != overridden);
        p->edit(QStringLiteral("gridGroups[0].name"), QStringLiteral("Mine"));

        p->workspaces.loadFromFile(url(path("shared.workspace")));
        // Window count, locale and log path come from the file; the host, user name and voice host
        // below keep the receiver's values.
        QCOMPARE(p->settings.windowCount(), 3);
        QCOMPARE(p->settings.locale(), QStringLiteral("de"));
        QCOMPARE(p->settings.read(QStringLiteral("logpath")).toString(), QStringLiteral("logs"));
        QCOMPARE(p->settings.host(), QStringLiteral("mine.test"));
        QCOMPARE(p->settings.username(), QStringLiteral("my-car"));
        QCOMPARE(p->settings.voiceHost(), QStringLiteral("voice.mine.test"));
        QCOMPARE(p->catalogue.decPlaces(kCoolant), overridden);
        QCOMPARE(static_cast<cfgtest::WorkspaceLayout&>(*p->layout).gridgroups(0).name(), std::string("Engine"));
    }

    // A hand-made file tries to set login keys, some of them in odd spellings. QSettings drops
    // leading and doubled slashes, so comparing the plain text of a key would miss some of them.
    void loginKeysAreSkippedInAnySpelling()
    {
        auto p = Program::start<cfgtest::WorkspaceLayout>(m_dir->path());
        // Written straight to QSettings, so the check at the end can compare the raw stored bytes.
        QSettings().setValue(QStringLiteral("credentials/saved"), QByteArray(R"([{"name":"my-car"}])"));
        p->settings.set_host(QStringLiteral("mine.test"));
        QJsonObject theirs;
        for (const char* key : {"settings/host", "/settings/host", "settings//host", "settings\\host", "SETTINGS/HOST",
                                "settings/username", "settings/password", "settings/useSSL", "settings/voiceHost",
                                "settings/voiceUsername", "settings/voicePassword", "settings/voiceUseSSL",
                                "settings/textHost", "settings/textUsername", "settings/textPassword",
                                "settings/textUseSSL", "credentials/saved", "credentials"})
            theirs.insert(QLatin1String(key), QStringLiteral("false"));
        // An allowed key among the skipped ones. Its arrival shows the import really ran and did
        // not reject the preferences as a whole.
        theirs.insert(QStringLiteral("settings/windowType0"), QStringLiteral("plots"));
        // Only the preferences field is filled; the file has no grid or logging groups and no
        // preference database.
        cfgtest::WorkspaceLayout file;
        file.set_preferences(QJsonDocument(theirs).toJson().toStdString());
        writeFile(path("crafted.workspace"), QByteArray::fromStdString(file.SerializeAsString()));
        const QStringList keysBefore = QSettings().allKeys();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not replaced|refused")));
        p->workspaces.loadFromFile(url(path("crafted.workspace")));
        QCOMPARE(p->settings.windowType0(), QStringLiteral("plots"));
        QCOMPARE(p->settings.host(), QStringLiteral("mine.test"));
        // The file says "false" for this key, so true means the value was not taken over.
        QCOMPARE(p->settings.voiceUseSSL(), true);
        QCOMPARE(QSettings().value(QStringLiteral("credentials/saved")).toByteArray(),
                 QByteArray(R"([{"name":"my-car"}])"));
        // An equal key list also shows that no odd spelling was stored as a new key of its own.
        QCOMPARE(QSettings().allKeys(), keysBefore);
    }
};

VIRELOOP_TEST_MAIN(TestWorkspacePresenter)
#include "tst_workspacepresenter.moc"
