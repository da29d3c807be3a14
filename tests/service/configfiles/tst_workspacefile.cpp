/*
 * Checks which keys of a workspace's JSON count as connection data and what is left once they are
 * taken out. The table test sends one key at a time through both functions, while the last test
 * puts several keys in one object, where removing one must not disturb another.
 */
#include "service/configfiles/WorkspaceFile.h"

#include "TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestWorkspaceFile : public QObject
{
    Q_OBJECT

private slots:
    void connectionKeys_data()
    {
        QTest::addColumn<QString>("key");
        // skipped is what isConnectionKey must answer, kept is whether the key survives
        // withoutConnectionKeys. They are separate because a badly spelt key is dropped without
        // being a connection key, so both can be false.
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<bool>("kept");
        QTest::newRow("host") << "settings/host" << true << false;
        QTest::newRow("leading slash") << "/settings/textPassword" << true << false;
        QTest::newRow("backslash") << "settings\\voiceUsername" << true << false;
        QTest::newRow("trailing slash") << "settings/username/" << true << false;
        QTest::newRow("case") << "Settings/TextHost" << true << false;
        QTest::newRow("saved logins") << "credentials/saved" << true << false;
        QTest::newRow("locale") << "settings/locale" << false << true;
        QTest::newRow("display name") << "settings/textDisplayName" << false << true;
        QTest::newRow("host as custom key") << "customSetting-host" << false << true;
        // Not spelt as the store keeps keys: dropped whatever it names.
        QTest::newRow("other key, doubled slash") << "settings//locale" << false << false;
        QTest::newRow("other key, leading slash") << "/customSetting-a" << false << false;
        QTest::newRow("empty key") << "" << false << false;
    }

    void connectionKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, skipped);
        QFETCH(bool, kept);
        QCOMPARE(workspacefile::isConnectionKey(key), skipped);
        // Building the text with QJsonDocument gets the backslash in a key escaped properly.
        const QJsonObject out =
            QJsonDocument::fromJson(
                workspacefile::withoutConnectionKeys(QString::fromUtf8(QJsonDocument(QJsonObject{{key, "x"}}).toJson()))
                    .toUtf8())
                .object();
        QCOMPARE(out.contains(key), kept);
    }

    // Every login goes, also where a key mixes Latin-1 and wider letters
    // (this Qt's QJsonObject::remove misses such keys).
    void connectionKeysAmongWideKeys()
    {
        // U+00C3 still fits Latin-1 and U+FFFD does not, so one key holds both kinds.
        const QString wide = QStringView(u"credentials/saved\u00C3").toString() + QString(20, QChar(0xFFFD));
        const QString json = QStringLiteral(R"({"tis/Host":"b","%1":"[]","credentials/sant":"4"})").arg(wide);
        const QJsonObject out =
            QJsonDocument::fromJson(workspacefile::withoutConnectionKeys(json).toUtf8()).object();
        // credentials/sant must go too, so matching credentials/saved alone would not pass.
        // tis/Host stays: ending in Host is not enough.
        QCOMPARE(out.keys(), QStringList{"tis/Host"});
    }
};

VIRELOOP_TEST_MAIN_CORE(TestWorkspaceFile)
#include "tst_workspacefile.moc"
