/*
 * Checks the two models that expose protobuf messages to QML: one shows a repeated field as rows
 * with roles, the other shows the fields of a single message as properties. Messages are parsed
 * from text and handed over as shared pointers, so the tests can check that model and owner work
 * on the same object. The map model is also driven from a small QML component, whose writes must
 * reach the message and come back as a signal.
 */
#include "presenter/config/ProtobufListModel.h"
#include "presenter/config/ProtobufMapModel.h"

#include "ConfigTestSupport.h"
#include "TestEnvironment.h"
#include "cfgtest.pb.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

using cfgtestsupport::fromText;

namespace {
// Three elements with different fields set: only "a" has a channel, ids and a position, only "b" a
// shade, and "c" nothing but its name.
const QString kLayers = QStringLiteral("layers { name: 'a' channelId: 1 ids: [1, 2] position { x: 2 } }"
                                       " layers { name: 'b' shade: ShadeDark } layers { name: 'c' }");

// Sorts its own copy, so that key comparisons do not depend on the order in which the map returns
// them.
QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}
} // namespace

class TestProtobufModels : public QObject
{
    Q_OBJECT

private slots:
    // Any warning fails the test unless it was announced with ignoreMessage. This belongs in init
    // because Qt Test drops the setting after each test function.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    // One role per singular field of the element, sub-messages included;
    // repeated fields have none.
    void listRolesAndValues()
    {
        ProtobufListModel model;
        // Watches the model's signals during the whole test and fails it if rows change without
        // the matching begin and end notifications.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy length(&model, &ProtobufListModel::lengthChanged);
        std::shared_ptr<google::protobuf::Message> message = fromText<cfgtest::DeviceConfig>(kLayers);
        model.setMessage(message, "layers");
        QCOMPARE(model.length(), 3);
        QCOMPARE(length.count(), 1);
        QCOMPARE(model.rowCount(), 3);
        const QHash<int, QByteArray> roles = model.roleNames();
        // Roles are numbered from 256, which is Qt::UserRole, without gaps: the repeated ids field
        // is skipped and uses up no number.
        QCOMPARE(roles, (QHash<int, QByteArray>{{256, "name"}, {257, "position"}, {258, "channelId"}, {259, "shade"}}));
        QCOMPARE(model.data(model.index(0), 256), QVariant(QStringLiteral("a")));
        QCOMPARE(model.data(model.index(0), 258), QVariant(1u));
        QCOMPARE(model.data(model.index(1), 259), QVariant(int(cfgtest::ShadeDark)));
        // A sub-message arrives as a hash of its fields.
        QCOMPARE(model.data(model.index(0), 257).toHash().value("x"), QVariant(2.0));
        // 260 is one past the last role.
        QVERIFY(!model.data(model.index(0), 260).isValid());
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        // The model shares the message with its owner.
        message.reset();
        QCOMPARE(model.data(model.index(2), 256), QVariant(QStringLiteral("c")));

        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.length(), 0);
        QVERIFY(model.roleNames().isEmpty());
    }

    // Going from a valid field to an unknown one must also empty the model: the three rows of the
    // first call may not remain.
    void listWithoutTheField()
    {
        ProtobufListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMessage(fromText<cfgtest::DeviceConfig>(kLayers), "layers");
        QTest::ignoreMessage(QtWarningMsg, "Could not find repeated field: nosuch");
        model.setMessage(fromText<cfgtest::DeviceConfig>(kLayers), "nosuch");
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.length(), 0);
        // A repeated scalar field has rows but no roles.
        model.setMessage(fromText<cfgtest::DeviceConfig>(QStringLiteral("values: [1, 2]")), "values");
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(model.roleNames().isEmpty());
        QVERIFY(!model.data(model.index(0), 256).isValid());
        // A null message empties the model without a warning, which init would turn into a
        // failure.
        model.setMessage(nullptr, "layers");
        QCOMPARE(model.rowCount(), 0);
    }

    void mapKeys()
    {
        ProtobufMapModel map;
        QSignalSpy valid(&map, &ProtobufMapModel::validChanged);
        QSignalSpy valueChanged(&map, &QQmlPropertyMap::valueChanged);
        map.setMessage(fromText<cfgtest::Layer>(QStringLiteral("name: 'a' channelId: 4 ids: [1]")));
        QVERIFY(map.valid());
        QCOMPARE(valid.count(), 1);
        // shade has a key although the text never sets it, so unset scalar fields appear too. The
        // repeated ids and the sub-message position get no key, while the list model does have a
        // role for position.
        QCOMPARE(sorted(map.keys()), (QStringList{"channelId", "name", "shade"}));
        QCOMPARE(map.value("channelId"), QVariant(4u));
        QCOMPARE(valueChanged.count(), 0); // inserts from native code are silent
        // Keys of an earlier message of another type stay.
        map.setMessage(fromText<cfgtest::Item>(QStringLiteral("label: 'l'")));
        QCOMPARE(sorted(map.keys()), (QStringList{"channelId", "label", "name", "shade"}));
        map.setMessage(nullptr);
        QVERIFY(!map.valid());
        // The signal follows the state and not the calls: the switch from Layer to Item kept the
        // map valid, so the count went from one to two only with the null message.
        QCOMPARE(valid.count(), 2);
    }

    // QML writes go back into the shared message and are announced with it.
    void qmlWrites()
    {
        auto layer = fromText<cfgtest::Layer>(QStringLiteral("name: 'a' channelId: 4"));
        auto item = fromText<cfgtest::Item>(QStringLiteral("label: 'l'"));
        ProtobufMapModel map;
        // Layer, Item and Layer again: this leaves the key "label" in the map while the current
        // message has no such field, which the last write below needs.
        map.setMessage(layer);
        map.setMessage(item);
        map.setMessage(layer);
        QSignalSpy edited(&map, &ProtobufMapModel::userEdited);

        QQmlEngine engine;
        // Must be set before the component is created, since the binding to layer.name is
        // evaluated then.
        engine.rootContext()->setContextProperty(QStringLiteral("layer"), &map);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nQtObject {\n"
                          "  property string shown: layer.name\n"
                          "  function write(key, value) { layer[key] = value }\n"
                          "}",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("shown").toString(), QStringLiteral("a"));

        // Untyped parameters of a QML function are QVariants, so the arguments must be passed as
        // such for the call to be found.
        QMetaObject::invokeMethod(object.get(), "write", Q_ARG(QVariant, "name"), Q_ARG(QVariant, "A"));
        QCOMPARE(layer->name(), "A");
        QCOMPARE(edited.count(), 1);
        // Compares addresses: the signal carries the very message that was set, not a copy.
        QCOMPARE(edited.last().at(0).value<std::shared_ptr<google::protobuf::Message>>().get(), layer.get());
        // The binding in the component has been evaluated again after the write.
        QCOMPARE(object->property("shown").toString(), QStringLiteral("A"));

        QMetaObject::invokeMethod(object.get(), "write", Q_ARG(QVariant, "channelId"), Q_ARG(QVariant, 9));
        QCOMPARE(layer->channelid(), 9u);
        QCOMPARE(edited.count(), 2);

        // "label" came with the other message; the layer has no such field.
        QTest::ignoreMessage(QtWarningMsg, "Could not find field: label");
        QMetaObject::invokeMethod(object.get(), "write", Q_ARG(QVariant, "label"), Q_ARG(QVariant, "x"));
        // The failed write is not announced, and neither the current message nor the earlier one
        // has changed.
        QCOMPARE(edited.count(), 2);
        QCOMPARE(item->label(), "l");
        QCOMPARE(layer->name(), "A");
    }

    void dataProperty()
    {
        ProtobufMapModel map;
        QQmlPropertyMap other;
        QSignalSpy changed(&map, &ProtobufMapModel::dataChanged);
        // The setter returns whether the pointer changed. Setting the same object again returns
        // false and emits nothing, hence the single signal.
        QVERIFY(map.set_data(&other));
        QVERIFY(!map.set_data(&other));
        QCOMPARE(map.data(), &other);
        QCOMPARE(changed.count(), 1);
    }
};

VIRELOOP_TEST_MAIN(TestProtobufModels)
#include "tst_protobufmodels.moc"
