/*
 * Checks the settings object through its typed properties, its free-form values and its JSON
 * export and import, comparing the results with QSettings and the credential store. Properties are
 * stored in the settings group, free-form values under the prefix customSetting-, and passwords in
 * the credential store. Each test starts with both stores emptied, and a second object built on
 * them stands for a restart. Export is checked for the keys it must leave out, import for the keys
 * and spellings it must refuse.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "SettingsPresenter.h"
#include "TestEnvironment.h"
#include "platform/CredentialStore.h"

namespace {

QByteArray settingsFileContent()
{
    QSettings settings;
    // Pending changes may still be in memory, so they are written out before the file is read as
    // raw bytes.
    settings.sync();
    QFile file(settings.fileName());
    // An unreadable file gives an empty result, which would pass any check that some text is
    // absent. The caller therefore has to test for content first.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TstSettingsPresenter : public QObject
{
    Q_OBJECT

    platform::MemoryCredentialStore m_credentials;

private slots:
    void initTestCase()
    {
        // Default-built QSettings objects find their store by these names, so they must be set
        // before init clears it for the first test.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
        QCoreApplication::setApplicationName(QStringLiteral("Vireloop"));
    }

    void init()
    {
        QSettings().clear();
        // A fresh store drops the secrets of the test before, which a new presenter would
        // otherwise load.
        m_credentials = {};
    }

    void firstStartHasDefaultsAndWritesNothing()
    {
        SettingsPresenter s(&m_credentials);
        QCOMPARE(s.windowCount(), 1);
        QCOMPARE(s.locale(), QString());
        QCOMPARE(s.voicePttKeyCode(), int(Qt::Key_F1));
        QCOMPARE(s.pushToTalkMode(), true);
        QCOMPARE(s.useSSL(), false);
        QCOMPARE(s.voiceUseSSL(), true);
        QCOMPARE(s.voicePriority(), 1);
        QCOMPARE(s.liveDrawerWidth(), 350.0);
        QCOMPARE(s.liveValuesListHeight(), 400.0);
        QCOMPARE(s.windowType0(), QStringLiteral("grid"));
        QCOMPARE(s.windowType3(), QStringLiteral("plots"));
        QCOMPARE(s.connectGpxWaypoints(), true);
        // The map of free-form values exists from the start and is empty, so QML can bind to it
        // before anything is written.
        QVERIFY(s.custom());
        QVERIFY(s.custom()->keys().isEmpty());
        // Defaults live in the object only. Building it and calling the getters above must leave
        // the store without a single key.
        QVERIFY(QSettings().allKeys().isEmpty());
    }

    void changeWritesEveryKeyEqualWritesNothing()
    {
        SettingsPresenter s(&m_credentials);
        QSignalSpy changed(&s, &SettingsPresenter::propertyChanged);
        QSignalSpy width(&s, &SettingsPresenter::liveDrawerWidthChanged);

        // 350 is already the default, so the setter returns false, sends no signal and stores
        // nothing.
        QVERIFY(!s.set_liveDrawerWidth(350));
        QCOMPARE(changed.count(), 0);
        QVERIFY(QSettings().allKeys().isEmpty());

        // A real change returns true and sends two signals: the property's own, which carries the
        // new value, and the general propertyChanged.
        QVERIFY(s.set_liveDrawerWidth(420.5));
        QCOMPARE(width.count(), 1);
        QCOMPARE(width.at(0).at(0).toDouble(), 420.5);
        QCOMPARE(changed.count(), 1);
        QSettings settings;
        QStringList keys = settings.allKeys();
        // Every persisted property but the three passwords, which never reach
        // the plain store.
        QCOMPARE(keys.size(), 26);
        for (const QString& key : keys)
            QVERIFY(key.startsWith(QStringLiteral("settings/")));
        QVERIFY(!keys.contains(QStringLiteral("settings/password")));
        QCOMPARE(settings.value(QStringLiteral("settings/liveDrawerWidth")).toDouble(), 420.5);
    }

    void restartReadsBackValuesAndTypes()
    {
        {
            // The object is destroyed at the end of this scope, so the values checked afterwards
            // can come only from the two stores.
            SettingsPresenter s(&m_credentials);
            s.set_windowCount(3);
            s.set_useSSL(true);
            s.set_pushToTalkMode(false);
            s.set_liveValuesListHeight(123.25);
            s.set_host(QStringLiteral("telemetry.example"));
            s.set_password(QStringLiteral("hunter2"));
            s.set_voicePassword(QStringLiteral("voice-secret"));
            s.write(QStringLiteral("logpath"), QUrl::fromLocalFile(QStringLiteral("/data/logs")));
            s.write(QStringLiteral("number"), 250);
            s.write(QStringLiteral("text"), QStringLiteral("250px"));
            s.write(QStringLiteral("flag"), true);
            s.write(QStringLiteral("a/b"), 1);
        }
        SettingsPresenter s(&m_credentials);
        QCOMPARE(s.windowCount(), 3);
        QCOMPARE(s.useSSL(), true);
        QCOMPARE(s.pushToTalkMode(), false);
        QCOMPARE(s.liveValuesListHeight(), 123.25);
        QCOMPARE(s.host(), QStringLiteral("telemetry.example"));
        QCOMPARE(s.password(), QStringLiteral("hunter2"));
        QCOMPARE(s.voicePassword(), QStringLiteral("voice-secret"));

        QQmlPropertyMap* custom = s.custom();
        // The value was written as the integer 250 but comes back as a double after the restart.
        // The text "250px" stays text although it starts with digits.
        QCOMPARE(custom->value(QStringLiteral("number")).typeId(), QMetaType::Double);
        QCOMPARE(custom->value(QStringLiteral("number")).toDouble(), 250.0);
        QCOMPARE(custom->value(QStringLiteral("text")), QVariant(QStringLiteral("250px")));
        QCOMPARE(custom->value(QStringLiteral("flag")), QVariant(true));
        // The URL is compared after conversion with toUrl, so the test does not fix the type in
        // which it comes back.
        QCOMPARE(custom->value(QStringLiteral("logpath")).toUrl(), QUrl::fromLocalFile(QStringLiteral("/data/logs")));
        // A key with "/" lives in a group, not among the top-level keys.
        QVERIFY(!custom->contains(QStringLiteral("a/b")));
        // QSettings treats the slash as a group separator, which keeps this value out of the map,
        // but reading it by its full name still works.
        QCOMPARE(s.read(QStringLiteral("a/b")).toInt(), 1);
    }

    void writeStoresFreeFormValueOnly()
    {
        SettingsPresenter s(&m_credentials);
        QSignalSpy written(&s, &SettingsPresenter::propertyWritten);
        QSignalSpy changed(&s, &SettingsPresenter::propertyChanged);
        // A name that was never written reads as an invalid QVariant, which callers can tell apart
        // from an empty value.
        QVERIFY(!s.read(QStringLiteral("logpath")).isValid());

        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/logs"));
        s.write(QStringLiteral("logpath"), url);
        QCOMPARE(written.count(), 1);
        QCOMPARE(written.at(0).at(0).toString(), QStringLiteral("logpath"));
        // Free-form writes are announced through propertyWritten only. Code that listens for
        // propertyChanged does not hear of them.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(s.read(QStringLiteral("logpath")).toUrl(), url);
        // The map is updated by the write itself, without a restart.
        QCOMPARE(s.custom()->value(QStringLiteral("logpath")).toUrl(), url);
        // Exactly one key may exist. A changed property would have written the whole settings
        // group as well.
        QCOMPARE(QSettings().allKeys(), QStringList{QStringLiteral("customSetting-logpath")});
    }

    void exportSkipsWindowsPasswordsAndHomePaths()
    {
        {
            // These keys are stored before the presenter is built, as if left by earlier runs. One
            // window key lies in a group and the other at the top level, so the export has to
            // leave out both forms.
            QSettings settings;
            settings.setValue(QStringLiteral("window0/x"), 10);
            settings.setValue(QStringLiteral("windowState"), 1);
            // A plain password left by an earlier version that could not be moved.
            settings.setValue(QStringLiteral("settings/textPassword"), QStringLiteral("legacy"));
            settings.setValue(QStringLiteral("configPackage/tagKey"), QString(32, QLatin1Char('k')));
            settings.setValue(QStringLiteral("crashReport/uploadUrl"), QStringLiteral("https://crash.example/upload"));
            settings.setValue(QStringLiteral("crashReport/uploadToken"), QString(64, QLatin1Char('a')));
        }
        struct FailingStore : platform::MemoryCredentialStore
        {
            bool write(const QString& key, const QString& secret) override
            {
                // The secret is kept in memory but the write reports failure, so the old plain
                // textPassword cannot be moved out of QSettings and the export has a password key
                // to leave out.
                MemoryCredentialStore::write(key, secret);
                return false;
            }
        } failing;
        SettingsPresenter s(&failing);
        s.set_windowCount(2);
        // A path below the home folder must not be exported, while the map path below /srv, set
        // next, must be.
        s.set_gpxFilePath(QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/track.gpx")).toString());
        s.set_trackMapGeoJsonFilePath(QStringLiteral("file:///srv/map.geojson"));
        s.set_password(QStringLiteral("secret"));

        const QString text = s.exportSettingsToString();
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        // The export writes values as strings whatever their type, so the count 3 would appear as
        // "3" and a false flag as "false".
        QCOMPARE(object.value(QStringLiteral("settings/windowCount")).toString(), QStringLiteral("2"));
        // This property was not set here. It is exported because the first change stored the whole
        // set, and the double 350.0 is written without a fraction.
        QCOMPARE(object.value(QStringLiteral("settings/liveDrawerWidth")).toString(), QStringLiteral("350"));
        QCOMPARE(object.value(QStringLiteral("settings/useSSL")).toString(), QStringLiteral("false"));
        QCOMPARE(object.value(QStringLiteral("settings/trackMapGeoJsonFilePath")).toString(),
                 QStringLiteral("file:///srv/map.geojson"));
        QVERIFY(!object.contains(QStringLiteral("settings/gpxFilePath")));
        QVERIFY(!object.contains(QStringLiteral("window0/x")));
        QVERIFY(!object.contains(QStringLiteral("windowState")));
        QVERIFY(!object.contains(QStringLiteral("configPackage/tagKey")));
        QVERIFY(!text.contains(QStringLiteral("crashReport")));
        // Leaving out the first letter matches both password and voicePassword, so one search
        // covers each spelling of the key names.
        for (const QString& key : object.keys())
            QVERIFY2(!key.contains(QStringLiteral("assword")), qPrintable(key));
        // The whole text is searched, so a password stored under some other key would be found
        // too.
        QVERIFY(!text.contains(QStringLiteral("secret")));
        QVERIFY(!text.contains(QStringLiteral("legacy")));
    }

    void import_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");

        // Only the exact lower-case text becomes a bool, as the next row shows with TRUE, which
        // stays a string.
        QTest::newRow("true") << QByteArray(R"({"settings/useSSL":"true"})") << "settings/useSSL" << QVariant(true);
        QTest::newRow("TRUE stays text") << QByteArray(R"({"x":"TRUE"})") << "x" << QVariant(QStringLiteral("TRUE"));
        // Import expects string values. A JSON number read as a string is empty, so the key is
        // stored with empty text instead of being skipped.
        QTest::newRow("number becomes empty text") << QByteArray(R"({"x":5})") << "x" << QVariant(QString());
        // Window keys are left out of an export, but import accepts them when they are present.
        QTest::newRow("any key") << QByteArray(R"({"window1/x":"7"})") << "window1/x" << QVariant(QStringLiteral("7"));
        // An invalid QVariant in the last column means that the key must not be stored at all.
        QTest::newRow("not json") << QByteArray("nonsense") << "x" << QVariant();
        QTest::newRow("package key ignored")
            << QByteArray(R"({"configPackage/cipherKey":"0123456789abcdef0123456789abcdef"})")
            << "configPackage/cipherKey" << QVariant();
        // The escaped slashes in the value are valid JSON and read as plain ones. The key itself
        // is in its usual spelling and is ignored.
        QTest::newRow("crash endpoint ignored")
            << QByteArray("{\"crashReport/uploadUrl\":\"https:\\/\\/crash.example\\/upload\"}")
            << "crashReport/uploadUrl" << QVariant();
        QTest::newRow("crash token ignored")
            << QByteArray(R"({"crashReport/uploadToken":"00"})") << "crashReport/uploadToken" << QVariant();
    }

    void import()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        SettingsPresenter s(&m_credentials);
        s.importSettingsFromString(QString::fromUtf8(json));
        const QVariant value = QSettings().value(key);
        // Some QSettings formats return a bool as text, so this case is compared after conversion
        // and the others as they are.
        if (stored.typeId() == QMetaType::Bool)
            QCOMPARE(value.toBool(), stored.toBool());
        else
            QCOMPARE(value, stored);
    }

    // Every spelling the store folds onto a protected or secret key, and
    // other cases of it: none reaches either store. Only the installation's
    // keys are left out without a warning, as with their own spelling.
    void importRefusesOtherSpellingsOfProtectedKeys_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<bool>("warns");

        const QStringList keys{QStringLiteral("configPackage/cipherKey"), QStringLiteral("configPackage/tagKey"),
                               QStringLiteral("crashReport/uploadUrl"),   QStringLiteral("crashReport/uploadToken"),
                               QStringLiteral("settings/password"),       QStringLiteral("settings/voicePassword"),
                               QStringLiteral("settings/textPassword")};
        for (const QString& key : keys) {
            // The key is cut at its first slash, so that settings/password gives the group
            // settings and the name password, from which the other spellings are put together.
            const QString group = key.section(QLatin1Char('/'), 0, 0);
            const QString name = key.section(QLatin1Char('/'), 1);
            // For settings/password the rows include /settings/password, settings//password and
            // SETTINGS/PASSWORD. The flag of the upper-case form depends on the group: true for
            // settings keys, false for the others. Seven keys with six spellings each make 42
            // rows.
            const QList<std::pair<QString, bool>> spellings{
                {QLatin1Char('/') + key, true},
                {key + QLatin1Char('/'), true},
                {group + QStringLiteral("//") + name, true},
                {group + QLatin1Char('\\') + name, true},
                {QStringLiteral("//") + group + QStringLiteral("\\/") + name + QStringLiteral("\\"), true},
                {key.toUpper(), group == QLatin1String("settings")},
            };
            for (const auto& [spelling, warns] : spellings)
                QTest::newRow(qPrintable(spelling)) << spelling << warns;
        }
    }

    void importRefusesOtherSpellingsOfProtectedKeys()
    {
        QFETCH(QString, spelling);
        QFETCH(bool, warns);
        SettingsPresenter s(&m_credentials);
        const int secretsBefore = m_credentials.records().size();
        // The expectation is set before the import because the message appears during it. Qt Test
        // fails the row if the announced warning does not come.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Settings import: ignoring the key")));
        // An ordinary key travels in the same import, to show that a refusal drops one key and not
        // the rest.
        QJsonObject object{{spelling, QStringLiteral("0123456789abcdef0123456789abcdef")},
                           {QStringLiteral("settings/host"), QStringLiteral("kept.example")}};
        s.importSettingsFromString(QString::fromUtf8(QJsonDocument(object).toJson()));

        QCOMPARE(s.host(), QStringLiteral("kept.example"));
        QSettings settings;
        // The host is the only key allowed, which rules out the refused key under any spelling the
        // store may have given it.
        QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("settings/host")});
        QCOMPARE(m_credentials.records().size(), secretsBefore);
        // The getters are checked as well, since a secret could reach the object without being
        // stored.
        QCOMPARE(s.password(), QString());
        QCOMPARE(s.voicePassword(), QString());
        QCOMPARE(s.textPassword(), QString());
    }

    void importRefusesKeysNotSpeltAsStored()
    {
        // The host is no secret, yet settings//host is refused because it is not the spelling
        // under which the property is stored. The free-form key beside it is accepted.
        SettingsPresenter s(&m_credentials);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Settings import: ignoring the key")));
        s.importSettingsFromString(QStringLiteral("{\"settings//host\":\"other.example\",\"customSetting-a\":\"1\"}"));
        QCOMPARE(s.host(), QString());
        QCOMPARE(QSettings().allKeys(), QStringList{QStringLiteral("customSetting-a")});
    }

    void importSetsPropertiesAndEmits()
    {
        SettingsPresenter s(&m_credentials);
        // The spies are attached before the import, and each property in it must signal exactly
        // once, however the object reloads its values.
        QSignalSpy count(&s, &SettingsPresenter::windowCountChanged);
        QSignalSpy ssl(&s, &SettingsPresenter::useSSLChanged);
        QSignalSpy locale(&s, &SettingsPresenter::localeChanged);
        s.importSettingsFromString(
            QStringLiteral(R"({"settings/windowCount":"3","settings/useSSL":"true","settings/locale":"de",)"
                           R"("settings/textPassword":"chat-secret","customSetting-logpath":"/x"})"));
        QCOMPARE(s.windowCount(), 3);
        QCOMPARE(s.useSSL(), true);
        QCOMPARE(s.locale(), QStringLiteral("de"));
        QCOMPARE(s.textPassword(), QStringLiteral("chat-secret"));
        QCOMPARE(count.count(), 1);
        QCOMPARE(ssl.count(), 1);
        QCOMPARE(locale.count(), 1);
        QCOMPARE(s.custom()->value(QStringLiteral("logpath")).toString(), QStringLiteral("/x"));
        QSettings settings;
        // Import stores the text as it came, and the getter turns "3" into the number 3.
        QCOMPARE(settings.value(QStringLiteral("settings/windowCount")).toString(), QStringLiteral("3"));
        QCOMPARE(settings.value(QStringLiteral("settings/locale")).toString(), QStringLiteral("de"));
        // The reload does not rewrite the whole set.
        QVERIFY(!settings.contains(QStringLiteral("settings/host")));
        // An imported password takes the same way as one set through its property: into the
        // credential store under its settings key, with nothing in QSettings.
        QVERIFY(!settings.contains(QStringLiteral("settings/textPassword")));
        QCOMPARE(m_credentials.read(QStringLiteral("settings/textPassword")), QStringLiteral("chat-secret"));
    }

    void exportImportThroughFiles()
    {
        QTemporaryDir dir;
        const QUrl file = QUrl::fromLocalFile(dir.filePath(QStringLiteral("settings.json")));
        {
            SettingsPresenter s(&m_credentials);
            s.set_voiceHost(QStringLiteral("voice.example"));
            s.exportSettingsToFile(file);
        }
        // With the settings cleared, the voice host can come back only from the exported file.
        QSettings().clear();
        SettingsPresenter s(&m_credentials);
        s.importSettingsFromFile(file);
        QCOMPARE(s.voiceHost(), QStringLiteral("voice.example"));

        // A missing file leads to a warning and no more. Each ignoreMessage call covers one
        // message, so it is repeated before the second attempt.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to open file for reading:")));
        s.importSettingsFromFile(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.json"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to open file for reading:")));
        QCOMPARE(s.readFile(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.txt")))), QString());

        const QUrl text = QUrl::fromLocalFile(dir.filePath(QStringLiteral("page.txt")));
        s.writeFile(text, QStringLiteral("Grüße"));
        QCOMPARE(s.readFile(text), QStringLiteral("Grüße"));
        QFile raw(text.toLocalFile());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The file holds a serialised string, not UTF-8 text: four bytes for the length, here
        // 0000000a or 10, then the five characters as two bytes each, high byte first. Files
        // already written depend on this layout.
        QCOMPARE(raw.readAll().toHex(), QByteArray("0000000a0047007200fc00df0065"));
    }

    void legacyPlainPasswordsMoveToTheProtectedStore()
    {
        {
            // The passwords are stored in plain form before the presenter exists, since the move
            // happens while it is built.
            QSettings settings;
            settings.setValue(QStringLiteral("settings/password"), QStringLiteral("old-telemetry"));
            settings.setValue(QStringLiteral("settings/voicePassword"), QStringLiteral("old-voice"));
        }
        SettingsPresenter s(&m_credentials);
        QCOMPARE(s.password(), QStringLiteral("old-telemetry"));
        QCOMPARE(s.voicePassword(), QStringLiteral("old-voice"));
        QCOMPARE(m_credentials.read(QStringLiteral("settings/password")), QStringLiteral("old-telemetry"));
        QSettings settings;
        // The plain copies must be gone after the move, not merely duplicated in the credential
        // store.
        QVERIFY(!settings.contains(QStringLiteral("settings/password")));
        QVERIFY(!settings.contains(QStringLiteral("settings/voicePassword")));
    }

    void noPasswordEverReachesThePlainFile()
    {
        SettingsPresenter s(&m_credentials);
        // Every secret in this test starts with "pw-", so one search of the file covers them all,
        // including the imported one.
        s.set_password(QStringLiteral("pw-telemetry"));
        s.set_voicePassword(QStringLiteral("pw-voice"));
        s.set_textPassword(QStringLiteral("pw-text"));
        s.set_host(QStringLiteral("h"));
        s.importSettingsFromString(QStringLiteral(R"({"settings/password":"pw-imported"})"));
        // This change comes last to make the presenter write its whole set once more, now that all
        // passwords are in place.
        s.set_windowCount(4);
        const QByteArray file = settingsFileContent();
        // This check comes first because an empty result would satisfy the two searches after it.
        QVERIFY(!file.isEmpty());
        QVERIFY(!file.contains("pw-"));
        QVERIFY(!file.contains("assword"));
        QCOMPARE(s.password(), QStringLiteral("pw-imported"));
        // There is one record for each password property. The imported password replaced the
        // telemetry one and did not add a fourth.
        QCOMPARE(m_credentials.records().size(), 3);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstSettingsPresenter)
#include "tst_settingspresenter.moc"
