/*
 * Checks a list model of names and passwords whose data lives in two places: the names as a JSON
 * array under one QSettings key, the passwords in a credential store passed to the constructor.
 * Each test starts with both emptied, changes or preloads them, and compares the model's rows with
 * what is stored. The shared store outlives the models, so a second model built on it stands for a
 * restart.
 */
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "SavedCredentialsModel.h"
#include "TestEnvironment.h"
#include "platform/CredentialStore.h"

class TstSavedCredentials : public QObject
{
    Q_OBJECT

    platform::MemoryCredentialStore m_credentials;

    // Reads the setting itself, not the model's rows. QSettings objects for the same application
    // share their values within a process, so a write by the model shows here at once.
    static QByteArray storedJson() { return QSettings().value(QStringLiteral("credentials/saved")).toByteArray(); }

private slots:
    void initTestCase()
    {
        // A QSettings object built without arguments finds its store by these names, so they must
        // be set before init clears it.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
        QCoreApplication::setApplicationName(QStringLiteral("Vireloop"));
    }

    void init()
    {
        QSettings().clear();
        // Passwords left by the test before could otherwise turn up under the same record keys.
        m_credentials = {};
    }

    void addUpdateRemove()
    {
        SavedCredentialsModel model(&m_credentials);
        // The tester follows the model's signals from here on and reports any broken model rule as
        // a test failure, so it is attached before the first change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        // Custom roles start above Qt::UserRole, which is 256, so the two roles are 257 and 258.
        QCOMPARE(model.roleNames(), (QHash<int, QByteArray>{{257, "name"}, {258, "password"}}));

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        // Names are compared with case. The first two calls insert rows 0 and 1, and the third
        // finds row 0 and replaces its password, which makes two insertions and one change.
        model.add(QStringLiteral("truck"), QStringLiteral("one"));
        model.add(QStringLiteral("Truck"), QStringLiteral("case"));
        model.add(QStringLiteral("truck"), QStringLiteral("two"));
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{SavedCredentialsModel::PasswordRole});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.passwordAt(0), QStringLiteral("two"));
        QCOMPARE(model.data(model.index(1), SavedCredentialsModel::NameRole).toString(), QStringLiteral("Truck"));
        QCOMPARE(storedJson(), QByteArray(R"([{"name":"truck"},{"name":"Truck"}])"));

        // update may duplicate a name; add then changes the first only.
        model.update(1, QStringLiteral("truck"), QStringLiteral("three"));
        // An empty role list tells views that any role of the row may have changed, unlike add,
        // which names the password role.
        QVERIFY(changed.last().at(2).value<QList<int>>().isEmpty());
        model.add(QStringLiteral("truck"), QStringLiteral("four"));
        QCOMPARE(model.passwordAt(0), QStringLiteral("four"));
        QCOMPARE(model.passwordAt(1), QStringLiteral("three"));

        // With two rows the valid indexes are 0 and 1. Calls with -1, 2 or 5 must send no signal
        // and write nothing, and the getters answer with empty strings.
        const QByteArray before = storedJson();
        const int changes = changed.count();
        model.remove(-1);
        model.remove(2);
        model.update(5, QStringLiteral("x"), QStringLiteral("y"));
        QCOMPARE(removed.count(), 0);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(storedJson(), before);
        QCOMPARE(model.nameAt(-1), QString());
        QCOMPARE(model.passwordAt(2), QString());

        model.remove(0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.rowCount(), 1);
        // Record keys follow row positions. The password "three" belonged to row 1 and must move
        // to the key of row 0 when that row goes, with no record left behind.
        QCOMPARE(m_credentials.records(),
                 (QHash<QString, QString>{{SavedCredentialsModel::recordKey(0), QStringLiteral("three")}}));
    }

    void restartReadsTheSameRows()
    {
        {
            // The inner scope destroys the first model, so the second can know the rows only from
            // the two stores.
            SavedCredentialsModel model(&m_credentials);
            model.add(QStringLiteral("a"), QStringLiteral("pa"));
            model.add(QStringLiteral("b"), QStringLiteral("pb"));
        }
        SavedCredentialsModel model(&m_credentials);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.nameAt(0), QStringLiteral("a"));
        QCOMPARE(model.passwordAt(1), QStringLiteral("pb"));
    }

    void oddStoredValues_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("rows");
        QTest::newRow("not an array") << QByteArray(R"({"name":"x"})") << 0;
        QTest::newRow("garbage") << QByteArray("][") << 0;
        // An element that is not an object still takes up a row, with an empty name and password,
        // so this array gives two rows.
        QTest::newRow("number element") << QByteArray(R"([{"name":"a"},5])") << 2;
    }

    void oddStoredValues()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, rows);
        QSettings().setValue(QStringLiteral("credentials/saved"), stored);
        SavedCredentialsModel model(&m_credentials);
        QCOMPARE(model.rowCount(), rows);
        if (rows == 2) {
            QCOMPARE(model.nameAt(1), QString());
            QCOMPARE(model.passwordAt(1), QString());
        }
    }

    void legacyPlainPasswordsAreMigrated()
    {
        QSettings().setValue(QStringLiteral("credentials/saved"),
                             QByteArray(R"([{"name":"a","password":"pa"},{"name":"b","password":"pb"}])"));
        SavedCredentialsModel model(&m_credentials);
        QCOMPARE(model.passwordAt(0), QStringLiteral("pa"));
        QCOMPARE(model.passwordAt(1), QStringLiteral("pb"));
        // The JSON is rewritten without the passwords as soon as the model has loaded them, and
        // both are now in the store.
        QCOMPARE(storedJson(), QByteArray(R"([{"name":"a"},{"name":"b"}])"));
        QCOMPARE(m_credentials.records().size(), 2);
    }

    // Without a durable protected store the legacy record stays as it was, so
    // the password is not lost, and no new password is written in the clear.
    void legacyPasswordKeptWhenStoreIsNotDurable()
    {
        struct SessionOnly : platform::MemoryCredentialStore
        {
            bool write(const QString& key, const QString& secret) override
            {
                // The secret is kept and can be read back; only the returned false tells the model
                // that it will not last.
                MemoryCredentialStore::write(key, secret);
                return false;
            }
        } sessionOnly;
        QSettings().setValue(QStringLiteral("credentials/saved"), QByteArray(R"([{"name":"a","password":"pa"}])"));
        SavedCredentialsModel model(&sessionOnly);
        model.add(QStringLiteral("b"), QStringLiteral("new-secret"));
        // Adding a row rewrites the array, yet the old record keeps its password field while the
        // new one is stored by name alone.
        QCOMPARE(storedJson(), QByteArray(R"([{"name":"a","password":"pa"},{"name":"b"}])"));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstSavedCredentials)
#include "tst_savedcredentials.moc"
