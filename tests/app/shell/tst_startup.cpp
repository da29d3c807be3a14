/*
 * Checks the steps the application takes at start: data folder, log file with rotation, locale,
 * number of windows and device folder. The settings and the standard data folder both depend on
 * the application identity, so that is set once before the first case. The settings are then
 * cleared before each case. The log cases share the global startup::logFile, so a case that opens
 * a log also closes it.
 */
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "SettingsPresenter.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "platform/CredentialStore.h"

class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startup::setIdentity(); }

    // Qt Test also calls this before each data row, so a locale stored by one row cannot reach the
    // next.
    void init() { QSettings().clear(); }

    void firstStartCreatesTwoLevelDataFolderAndEmptyLog()
    {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // Removes what an earlier run left behind; otherwise the log could already have content
        // and the size check of 0 would fail.
        QDir(data).removeRecursively();
        QVERIFY(!QDir(data + QStringLiteral("/..")).exists());

        QCOMPARE(startup::prepareDataFolder(), data);
        QVERIFY(QDir(data).exists());
        QFile* log = startup::openLogFile(data);
        QVERIFY(log && log->isOpen());
        // The returned pointer and the global are the same object. closeLogFile() sets the global
        // back to null.
        QCOMPARE(startup::logFile, log);
        QCOMPARE(QFileInfo(data + QStringLiteral("/app.log")).size(), 0);
        startup::closeLogFile();
        QCOMPARE(startup::logFile, nullptr);
    }

    void logRotation_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("rotated");
        // The limit is 32 * 1024 * 1024 = 33554432 bytes and is itself still allowed: a log of
        // that size is kept, and 33554433 bytes rotates.
        QTest::newRow("exactly 32 MiB") << qint64(33554432) << false;
        QTest::newRow("one byte more") << qint64(33554433) << true;
    }

    void logRotation()
    {
        QFETCH(qint64, size);
        QFETCH(bool, rotated);
        QTemporaryDir dir;
        {
            // The enclosing block closes both files before openLogFile() runs, so their content is
            // flushed and no open handle hinders a rename.
            QFile old(dir.filePath(QStringLiteral("app.log.old")));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older");
            QFile log(dir.filePath(QStringLiteral("app.log")));
            QVERIFY(log.open(QIODevice::WriteOnly));
            QVERIFY(log.resize(size));
        }
        QVERIFY(startup::openLogFile(dir.path()));
        startup::closeLogFile();
        const QFileInfo log(dir.filePath(QStringLiteral("app.log")));
        const QFileInfo old(dir.filePath(QStringLiteral("app.log.old")));
        QCOMPARE(log.size(), rotated ? 0 : size);
        // After a rotation the old file has exactly the former log's size, so "older" was replaced
        // and not appended to. Without a rotation it keeps its 5 bytes.
        QCOMPARE(old.size(), rotated ? size : qint64(5));
    }

    void unopenableLogFileLeavesNull()
    {
        QVERIFY(!startup::openLogFile(QStringLiteral("/nonexistent/folder")));
        QCOMPARE(startup::logFile, nullptr);
    }

    void localeResolution_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("message");

        QTest::newRow("empty") << QString() << QString() << "en_AU"
                               << "en_AU"
                               << "Cfg locale empty. Initializing with \"en_AU\"";
        QTest::newRow("unknown") << "xx" << QString() << "en_AU"
                                 << "en_AU"
                                 << "Cfg locale \"xx\"  invalid. Re-initializing with \"en_AU\"";
        // A bare language resolves to a full locale, but the setting keeps its short form. Only
        // the empty and the unknown value are rewritten.
        QTest::newRow("ja") << "ja" << QString() << "ja_JP"
                            << "ja"
                            << "Cfg locale \"ja_JP\"";
        // The argument decides the result for this start and leaves the stored "fr" untouched.
        QTest::newRow("argument wins") << "fr"
                                       << "de"
                                       << "de_DE"
                                       << "fr"
                                       << "Arg locale \"de_DE\"";
    }

    void localeResolution()
    {
        QFETCH(QString, stored);
        QFETCH(QString, argument);
        QFETCH(QString, chosen);
        QFETCH(QString, storedAfter);
        QFETCH(QString, message);

        platform::MemoryCredentialStore credentials;
        SettingsPresenter settings(&credentials);
        settings.set_locale(stored);
        const std::optional<QLocale> arg =
            argument.isEmpty() ? std::nullopt : std::optional<QLocale>(QLocale(argument));
        // Expected messages must be registered before the call. One that does not arrive fails the
        // case, so this also checks the logging.
        QTest::ignoreMessage(QtInfoMsg, message.toUtf8().constData());
        // The stored setting is still evaluated and logged when an argument overrides it, so a
        // second message is due.
        if (!argument.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Cfg locale")));
        const QLocale locale = startup::resolveLocale(settings, QLocale(QStringLiteral("en_AU")), arg);
        QCOMPARE(locale.name(), chosen);
        QCOMPARE(settings.locale(), storedAfter);
        // A fresh QSettings shows that the value reached the store and not just the presenter.
        QCOMPARE(QSettings().value(QStringLiteral("settings/locale")).toString(), storedAfter);
    }

    void windowCount_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("opened");
        // The stored count is clamped to 1..8: 0 and -3 give 1, 9 gives 8.
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("-3") << -3 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("4") << 4 << 4;
        QTest::newRow("8") << 8 << 8;
        QTest::newRow("9") << 9 << 8;
    }

    void windowCount()
    {
        QFETCH(int, stored);
        QFETCH(int, opened);
        QCOMPARE(startup::windowCountToOpen(stored), opened);
    }

    void channelDatabaseIsCopiedOnce()
    {
        QTemporaryDir data;
        QTemporaryDir exe;
        const auto writeFile = [](const QString& path, const QByteArray& content) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        };
        writeFile(exe.filePath(QStringLiteral("channels.db")), "shipped v1");
        startup::prepareDeviceFolder(data.path(), exe.path());
        // A changed source on the second start must not overwrite the copy in the data folder,
        // which therefore still reads "shipped v1".
        writeFile(exe.filePath(QStringLiteral("channels.db")), "shipped v2");
        startup::prepareDeviceFolder(data.path(), exe.path());

        QFile copy(data.filePath(QStringLiteral("device/channels.db")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("shipped v1"));
    }
};

VIRELOOP_TEST_MAIN(TstStartup)
#include "tst_startup.moc"
