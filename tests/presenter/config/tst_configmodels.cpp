/*
 * Tests the list, map and single-element models that expose a protobuf configuration by path.
 * Before a test, a presenter gets a small document, which the test class also holds, so tests can
 * fill it directly before binding or inspect it afterwards. Changes made while models are bound go
 * through the presenter's commands, and the tests compare the signals and values that reach the
 * models. Further tests remove or replace the parents of bound models and check that reading
 * leaves the document as it was.
 */
#include "presenter/config/ConfigListModel.h"
#include "presenter/config/ConfigMapModel.h"
#include "presenter/config/ConfigModel.h"
#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigurationPresenter.h"

#include "ConfigTestSupport.h"
#include "TestEnvironment.h"
#include "cfgtest.pb.h"
#include "constants.pb.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using cfgtestsupport::fromText;
using Cmd = ConfigurationCommand::Cmd;

namespace {
// The names tell the lists apart: screens.layers holds l0 to l2, screenList[0] holds a, and
// screenList[1] holds b and c. Only l0 has ids and only l1 has a position, which gives the tests
// one filled and one unset case for both.
const QString kScreens = QStringLiteral(
    "screens { layers { name: 'l0' ids: [7, 9] } layers { name: 'l1' position { x: 1 } } layers { name: 'l2' } }"
    " screenList { layers { name: 'a' } } screenList { layers { name: 'b' } layers { name: 'c' } }");
}

class TestConfigModels : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigurationPresenter> m_presenter;
    // Shared with the presenter, so a direct change shows up in the models' data but sends them no
    // signal. Once a test loads another document, this still points to the first one.
    std::shared_ptr<cfgtest::DeviceConfig> m_doc;

    ConfigRoot* root() const { return m_presenter->root(); }
    void modify(Cmd cmd, const QString& path, const QVariant& value = {}) { m_presenter->modify(cmd, path, value); }

private slots:
    void init()
    {
        m_presenter = std::make_unique<ConfigurationPresenter>(nullptr, QStringLiteral("api"),
                                                               api::EnumReflectionAnchor_descriptor());
        m_doc = fromText<cfgtest::DeviceConfig>(kScreens);
        m_presenter->setBinaryConfiguration(m_doc);
    }

    void listRolesAndValues()
    {
        ConfigListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_root(root());
        model.set_path(QStringLiteral("screens.layers"));
        QVERIFY(model.valid());
        QCOMPARE(model.length(), 3);
        const QHash<int, QByteArray> roles = model.roleNames();
        // Role 256 is Qt::UserRole. The path and the whole row come first, then the fields from
        // 258 on, with the fields of a sub-message joined to its name by an underscore.
        QCOMPARE(roles.value(256), QByteArray("path"));
        QCOMPARE(roles.value(257), QByteArray("modelData"));
        QCOMPARE(roles.value(258), QByteArray("name"));
        QCOMPARE(roles.value(259), QByteArray("position_x"));
        QCOMPARE(roles.value(260), QByteArray("position_y"));
        QCOMPARE(roles.value(261), QByteArray("position_a")); // one level only
        QCOMPARE(roles.value(262), QByteArray("ids"));
        QCOMPARE(roles.value(263), QByteArray("channelId"));
        QVERIFY(!roles.values().contains("items"));

        QCOMPARE(model.data(model.index(2), 256), QVariant(QStringLiteral("screens.layers[2]")));
        // The role of a repeated scalar gives its first entry, here 7 out of [7, 9], and an
        // invalid value when the list is empty, as in row 1.
        QCOMPARE(model.data(model.index(0), 262), QVariant(7u));
        QVERIFY(!model.data(model.index(1), 262).isValid());
        QCOMPARE(model.data(model.index(1), 259), QVariant(1.0));
        QCOMPARE(model.data(model.index(0), 257).toHash().value("name"), QVariant(QStringLiteral("l0")));
        QCOMPARE(model.value(QStringLiteral("name"), 1), QVariant(QStringLiteral("l1")));
        // A row past the end or below zero gives an invalid value and no failure.
        QVERIFY(!model.value(QStringLiteral("name"), 5).isValid());
        QVERIFY(!model.value(QStringLiteral("name"), -1).isValid());
        // value() takes a field name of the element itself, so the joined role name position_x
        // finds nothing although data() knows it.
        QVERIFY(!model.value(QStringLiteral("position_x"), 0).isValid());

        ConfigListModel strings;
        // The names are added behind the presenter's back, so this has to happen before the model
        // is bound to them.
        m_doc->add_names("x");
        m_doc->add_names("y");
        strings.set_root(root());
        strings.set_path(QStringLiteral("names"));
        // A list of scalars has no fields, which leaves the path and the value itself as roles.
        QCOMPARE(strings.roleNames().size(), 2);
        QCOMPARE(strings.data(strings.index(1), 257), QVariant(QStringLiteral("y")));

        ConfigListModel bad;
        bad.set_root(root());
        bad.set_path(QStringLiteral("nosuch.layers"));
        QVERIFY(!bad.valid());
        QCOMPARE(bad.rowCount(), 0);
    }

    void listFollowsCommands()
    {
        ConfigListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_root(root());
        model.set_path(QStringLiteral("screens.layers"));
        // The spies are connected after binding, so the counts below start at zero and cover the
        // commands alone.
        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy length(&model, &ConfigListModel::lengthChanged);

        modify(Cmd::Edit, QStringLiteral("screens.layers[1].name"), QStringLiteral("n"));
        QCOMPARE(data.count(), 1);
        QCOMPARE(data.last().at(0).toModelIndex().row(), 1);
        QCOMPARE(data.last().at(2).value<QList<int>>(), QList<int>{258});
        // The index -1 means the last of three layers, so the signal names row 2. The change
        // inside position is reported under the joined role position_x.
        modify(Cmd::Edit, QStringLiteral("screens.layers[-1].position.x"), 4.0);
        QCOMPARE(data.last().at(0).toModelIndex().row(), 2);
        QCOMPARE(data.last().at(2).value<QList<int>>(), QList<int>{259});
        // Cleared so that the next check can ask for no signal at all: position.a.x lies one level
        // below the deepest role.
        data.clear();
        modify(Cmd::Edit, QStringLiteral("screens.layers[1].position.a.x"), 1.0);
        QCOMPARE(data.count(), 0);

        modify(Cmd::Append, QStringLiteral("screens.layers"));
        QCOMPARE(inserted.count(), 1);
        // Appending also announces a change of the path role, after which the length signal
        // carries the new count of 4.
        QCOMPARE(data.last().at(2).value<QList<int>>(), QList<int>{256});
        QCOMPARE(length.last().at(0).toInt(), 4);
        modify(Cmd::Remove, QStringLiteral("screens.layers[0]"));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.length(), 3);
        // The layer renamed to n was at index 1 and moves up to 0 when l0 is removed.
        QCOMPARE(model.data(model.index(0), 258), QVariant(QStringLiteral("n")));
        // The value is the final index: n goes from row 0 to row 2, the last of three.
        modify(Cmd::Move, QStringLiteral("screens.layers[0]"), 2);
        QCOMPARE(model.data(model.index(2), 258), QVariant(QStringLiteral("n")));
        modify(Cmd::Resize, QStringLiteral("screens.layers"), 6);
        QCOMPARE(model.rowCount(), 6);
        modify(Cmd::Resize, QStringLiteral("screens.layers"), 1);
        QCOMPARE(model.rowCount(), 1);

        modify(Cmd::RecursizeOverwrite, QStringLiteral("screenList[1]"), QStringLiteral("screens"));
        // A count of one also shows that the edits, the append, the removal, the move and both
        // resizes above managed without a reset.
        QCOMPARE(reset.count(), 1); // the parent was replaced: rebound
        QCOMPARE(model.length(), 2);
        QCOMPARE(model.data(model.index(1), 258), QVariant(QStringLiteral("c")));

        m_presenter->setBinaryConfiguration(fromText<cfgtest::DeviceConfig>(""));
        QCOMPARE(model.length(), 0);
        // An empty document still has the field screens.layers, so the model is valid with no
        // rows. After close() there is no document left to bind to.
        QVERIFY(model.valid());
        m_presenter->close();
        QVERIFY(!model.valid());
    }

    void negativePathsMatchAfterNormalising()
    {
        ConfigListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_root(root());
        model.set_path(QStringLiteral("screenList[1].layers"));
        QSignalSpy aboutToInsert(&model, &QAbstractItemModel::rowsAboutToBeInserted);
        // The command counts from the end while the model was bound with a positive index. Both
        // mean element 1, so the model has to announce the new row before it is added, at index 2
        // behind b and c.
        modify(Cmd::Append, QStringLiteral("screenList[-1].layers"));
        QCOMPARE(aboutToInsert.count(), 1);
        QCOMPARE(aboutToInsert.last().at(1).toInt(), 2);
        QCOMPARE(model.length(), 3);
    }

    // A bound model whose list lies inside an element that is removed or
    // replaced rebinds before it reads again (run under AddressSanitizer).
    void removalAboveBoundModels()
    {
        ConfigListModel list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.set_root(root());
        list.set_path(QStringLiteral("screenList[1].layers"));
        ConfigModel element;
        element.set_root(root());
        element.set_path(QStringLiteral("screenList[1].layers[1]"));
        ConfigMapModel map;
        map.set_root(root());
        map.set_path(QStringLiteral("screenList[1].layers"));
        map.set_keyField(QStringLiteral("name"));
        // The key c matches the second layer, so the map starts out on the same element as the
        // model bound by index.
        map.set_key(QStringLiteral("c"));
        QVERIFY(map.valid());

        // With one screen left, index 1 no longer exists and the three models lose their target.
        // They keep their paths, and the steps below rely on that to bring them back.
        modify(Cmd::Remove, QStringLiteral("screenList[1]"));
        QVERIFY(!list.valid());
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(!element.valid());
        QVERIFY(!map.valid());
        // Later changes anywhere reach the models without touching freed memory.
        modify(Cmd::Append, QStringLiteral("screenList"), QVariantMap{{"name", "new"}});
        // The new layer c sits at index 0 and no longer at 1, so the map has to search for its key
        // again to find it. The channelId set next shows that it did.
        modify(Cmd::Append, QStringLiteral("screenList[1].layers"), QVariantMap{{"name", "c"}});
        modify(Cmd::Edit, QStringLiteral("screenList[1].layers[0].channelId"), 3);
        QVERIFY(map.valid());
        QCOMPARE(map.data()->value("channelId"), QVariant(3u));

        // FileLoad-like replacement of the whole document rebinds too.
        m_presenter->updateBinaryConfiguration(fromText<cfgtest::DeviceConfig>(kScreens));
        // In the reloaded document screenList[1] again has b and c, so the element bound to
        // layers[1] also has a target again.
        QCOMPARE(list.length(), 2);
        QVERIFY(element.valid());
        QCOMPARE(element.data()->value("name"), QVariant(QStringLiteral("c")));
    }

    // Shrinking or replacing the element above bound models: they rebind and
    // read the new content (run under AddressSanitizer).
    void replacementAboveBoundModels_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("layers"); // rows of screenList[1].layers afterwards
        // The -1 stands for a list that no longer exists, because shrinking to one screen drops
        // index 1.
        QTest::newRow("Resize") << int(Cmd::Resize) << QStringLiteral("screenList") << -1;
        // Source "screens", destination screenList[1].
        QTest::newRow("RecursizeOverwrite") << int(Cmd::RecursizeOverwrite) << QStringLiteral("screens") << 3;
        QTest::newRow("FileLoad") << int(Cmd::FileLoad) << QStringLiteral("screenList[1]") << 3;
    }

    void replacementAboveBoundModels()
    {
        QFETCH(int, cmd);
        QFETCH(QString, path);
        QFETCH(int, layers);
        QTemporaryDir dir;
        const QString url = QUrl::fromLocalFile(dir.filePath("screen.part")).toString();
        // Saved for every row, although FileLoad alone reads the file, and before the models are
        // bound so that it plays no part in what they see.
        modify(Cmd::FileSave, QStringLiteral("screens"), url);

        ConfigListModel list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.set_root(root());
        list.set_path(QStringLiteral("screenList[1].layers"));
        ConfigModel element;
        element.set_root(root());
        element.set_path(QStringLiteral("screenList[1].layers[1]"));
        ConfigMapModel map;
        map.set_root(root());
        map.set_path(QStringLiteral("screenList[1].layers"));
        map.set_keyField(QStringLiteral("name"));
        // At this point screenList[1] has b and c but no l2. The map can match only after the
        // content of screens has arrived there, so its validity is not checked before the command.
        map.set_key(QStringLiteral("l2"));
        QVERIFY(element.valid());

        // The value means something else for each command: a new size, a destination path or the
        // URL of the saved part.
        const QVariant value = cmd == int(Cmd::Resize) ? QVariant(1)
            : cmd == int(Cmd::RecursizeOverwrite)      ? QVariant(QStringLiteral("screenList[1]"))
                                                       : QVariant(url);
        modify(Cmd(cmd), path, value);
        if (layers < 0) {
            QVERIFY(!list.valid());
            QCOMPARE(list.rowCount(), 0);
            QVERIFY(!element.valid());
            QVERIFY(!map.valid());
            return;
        }
        QVERIFY(list.valid());
        QCOMPARE(list.rowCount(), layers);
        QCOMPARE(list.value(QStringLiteral("name"), 0), QVariant(QStringLiteral("l0")));
        QVERIFY(element.valid());
        QCOMPARE(element.data()->value("name"), QVariant(QStringLiteral("l1")));
        QVERIFY(map.valid());
        // The layer l2 is the third one in the copied screen, so the map must have searched the
        // new list.
        QCOMPARE(map.dataPath(), QStringLiteral("screenList[1].layers[2]"));
    }

    void configModelMaps()
    {
        // These fields are set directly in the shared document, which works because no model is
        // bound yet.
        m_doc->mutable_screens()->set_name("main");
        m_doc->mutable_screens()->add_offsets(0.5f);
        m_doc->mutable_screens()->mutable_calibrationtable()->set_name("cal");
        ConfigModel model;
        model.set_root(root());
        model.set_path(QStringLiteral("screens"));
        QVERIFY(model.valid());
        QQmlPropertyMap* map = model.data();
        // The three keys are name, offsets and the joined calibrationTable_name. The list of
        // layers is not among them, as it holds messages.
        QCOMPARE(map->keys().size(), 3);
        QCOMPARE(map->value("name"), QVariant(QStringLiteral("main")));
        QCOMPARE(map->value("offsets").toList().size(), 1);
        QCOMPARE(map->value("calibrationTable_name"), QVariant(QStringLiteral("cal")));

        QSignalSpy rebuilt(&model, &ConfigModel::dataChanged);
        modify(Cmd::Edit, QStringLiteral("screens.name"), QStringLiteral("other"));
        QCOMPARE(rebuilt.count(), 1);
        // A rebuild hands out a new map object, so a pointer taken earlier must not be used after
        // a change. Here the old one is merely compared.
        QVERIFY(model.data() != map);
        QCOMPARE(model.data()->value("name"), QVariant(QStringLiteral("other")));
        modify(Cmd::Edit, QStringLiteral("screens.layers[0].position.a.x"), 2.0);
        QCOMPARE(rebuilt.count(), 1); // too deep below
        // The layers are no key of this map, so appending one causes no rebuild.
        modify(Cmd::Append, QStringLiteral("screens.layers"));
        QCOMPARE(rebuilt.count(), 1);
        modify(Cmd::Resize, QStringLiteral("screens.offsets"), 0);
        QCOMPARE(rebuilt.count(), 2); // a list of scalars is a key of the map
        QCOMPARE(model.data()->value("offsets").toList().size(), 0);

        ConfigModel whole;
        // Without a path the model shows the document itself, and the path "/" further down is
        // accepted as well.
        whole.set_root(root());
        QVERIFY(whole.valid());
        QVERIFY(whole.data()->contains("iteration"));
        QSignalSpy wholeRebuilt(&whole, &ConfigModel::dataChanged);
        modify(Cmd::Edit, QStringLiteral("values"), 1); // no change: a list without index
        modify(Cmd::Append, QStringLiteral("values"), 1.5);
        QVERIFY(wholeRebuilt.count() >= 1);
        // A size of one shows that the edit without an index added nothing and the append added
        // its single value.
        QCOMPARE(whole.data()->value("values").toList().size(), 1);
        ConfigModel slash;
        slash.set_root(root());
        slash.set_path(QStringLiteral("/"));
        QVERIFY(slash.valid());
    }

    // Showing a message must not change it: an unset sub-message stays unset,
    // so the bytes written after the next edit are the same.
    void readingLeavesSubMessagesUnset()
    {
        // The bytes are the strictest measure: a sub-message that is present but empty still
        // writes its tag and a zero length, so creating one by accident would show up here.
        const std::string before = m_doc->SerializeAsString();
        ConfigListModel list;
        list.set_root(root());
        list.set_path(QStringLiteral("screens.layers"));
        // The position of this layer is unset, so the read has to yield the default 0.0 without
        // creating the message. The role is looked up by name and does not depend on the
        // numbering.
        QCOMPARE(list.data(list.index(2), list.roleNames().key("position_x")), QVariant(0.0));
        ConfigModel layer;
        layer.set_root(root());
        layer.set_path(QStringLiteral("screens.layers[2]"));
        QCOMPARE(layer.data()->value("position_y"), QVariant(0.0));
        QVERIFY(!m_doc->screens().layers(2).has_position());
        QCOMPARE(m_doc->SerializeAsString(), before);
    }

    void mapModelFindsKeys()
    {
        auto doc = fromText<cfgtest::DeviceConfig>(
            "constantChannelValues { channelId: 3 value: 1 } constantChannelValues { channelId: 7 value: 2 }"
            " constantChannelValues { channelId: 7 value: 3 }");
        m_presenter->setBinaryConfiguration(doc);
        ConfigMapModel map;
        map.set_root(root());
        map.set_keyField(QStringLiteral("channelId"));
        // The key is set before the path, so the lookup must also work when the list is the last
        // thing to arrive.
        map.set_key(7);
        map.set_path(QStringLiteral("constantChannelValues"));
        QVERIFY(map.valid());
        // Two entries have channel 7 and the first one wins, which is index 1 with the value 2.
        // The length counts the whole list and not the matches.
        QCOMPARE(map.dataPath(), QStringLiteral("constantChannelValues[1]"));
        QCOMPARE(map.length(), 3);
        QCOMPARE(map.data()->value("value"), QVariant(2.0));

        QQmlPropertyMap* before = map.data();
        map.set_key(9);
        // A key that is not found keeps the last match: the same map object and path remain and
        // the model stays valid. Callers therefore have to ask missingKey() to notice it.
        QVERIFY(map.missingKey());
        QVERIFY(map.valid());
        QCOMPARE(map.data(), before);
        QCOMPARE(map.dataPath(), QStringLiteral("constantChannelValues[1]"));

        // Key 3 moves the map to index 0, so the edit there must reach it.
        map.set_key(3);
        modify(Cmd::Edit, QStringLiteral("constantChannelValues[0].value"), 8.0);
        QCOMPARE(map.data()->value("value"), QVariant(8.0));

        // An expected message has to be registered before the call that logs it, and the test
        // fails if it never comes. The field screens is a single message, so there is no list to
        // search.
        QTest::ignoreMessage(QtInfoMsg, "ConfigMapModel must point at a repeated field");
        map.set_path(QStringLiteral("screens"));
        QVERIFY(!map.valid());
        // The entries of values are plain numbers and have no channelId to compare with.
        QTest::ignoreMessage(QtInfoMsg, "Failed to get key field descriptor, invalid key name?");
        map.set_path(QStringLiteral("values"));
        QTest::ignoreMessage(QtInfoMsg, "Failed to get key field descriptor, invalid key name?");
        map.set_path(QStringLiteral("constantChannelValues"));
        // The path is good again, but its entries have no field of this name, so the map turns
        // invalid.
        map.set_keyField(QStringLiteral("nosuch"));
        QVERIFY(!map.valid());
    }
};

VIRELOOP_TEST_MAIN(TestConfigModels)
#include "tst_configmodels.moc"
