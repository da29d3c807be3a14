/*
 * Checks four list models that present parts of a configuration to views: channels, the values of
 * an enumeration, a plain repeated field and a list of variant maps. Before each test a new
 * presenter mounts the same sample document, and a model is tied to its root and then to a path
 * or, for enumerations, a name. Changes go through the presenter, whose root signals reach the
 * models, and the tests look at the rows, the data and the signals that follow. A
 * QAbstractItemModelTester watches most of the item models and reports rows that appear or vanish
 * unannounced.
 */
#include "presenter/channels/ChannelRoles.h"
#include "presenter/config/ConfigChannelListModel.h"
#include "presenter/config/ConfigEnumListModel.h"
#include "presenter/config/ConfigFieldListModel.h"
#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigVariantListModel.h"
#include "presenter/config/ConfigurationPresenter.h"

#include "ConfigTestSupport.h"
#include "TestEnvironment.h"
#include "cfgtest.pb.h"
#include "constants.pb.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QtTest>

using cfgtestsupport::fromText;
using Cmd = ConfigurationCommand::Cmd;
namespace R = ChannelRoles;

namespace {
// Channel 1 is a user channel: bit 28, index 2, base id 261.
const QString kDocument = QStringLiteral(
    "userChannels { channels { id: 5 name: 'speed' units: 'km/h' unitsId: 4 }"
    "               channels { id: 268566789 name: 'user' units: 'V' decPlaces: 2 type: 3 variableName: 'u' } }"
    " tableChannels { table { columnCount: 4 rowCount: 1 columnHeaders: [1, 2, 3.5, 4] rows { columns: [0, 0, 0, 0] } "
    "} }"
    " layers { name: 'a' channelId: 1 } layers { name: 'b' channelId: 2 shade: ShadeDark } layers { name: 'c' }"
    " layersB { name: 'x' }");
// Points at four doubles in the sample document. The 3.5 at index 2 shows that fractions survive
// on the way to the view.
const QString kHeaders = QStringLiteral("tableChannels[0].table.columnHeaders");
} // namespace

// The models are locals of the tests and so are gone before init replaces the presenter they are
// tied to. Only enumModelOutlivesRoot reverses this order, and does so on purpose.
class TestConfigListViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigurationPresenter> m_presenter;

    // Fetched anew on each call, since init replaces the presenter and with it the root.
    ConfigRoot* root() const { return m_presenter->root(); }
    // Leaves the document type at its default, which is the document that root() shows. A change
    // to another document would not reach the models under test.
    void modify(Cmd cmd, const QString& path, const QVariant& value = {}) { m_presenter->modify(cmd, path, value); }

private slots:
    void init()
    {
        // Qt Test drops these patterns at the end of each test function, so they are set here
        // again. Info messages do not count as warnings, which is why tests can still expect some
        // of them.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_presenter = std::make_unique<ConfigurationPresenter>(nullptr, QStringLiteral("api"),
                                                               api::EnumReflectionAnchor_descriptor());
        m_presenter->setBinaryConfiguration(fromText<cfgtest::DeviceConfig>(kDocument));
    }

    // --- channel list -------------------------------------------------------

    void channelIdBits_data()
    {
        QTest::addColumn<uint>("id");
        QTest::addColumn<uint>("baseId");
        QTest::addColumn<uint>("instanceId");
        QTest::addColumn<uint>("version");
        QTest::addColumn<bool>("isUser");
        QTest::addColumn<bool>("isEvent");
        QTest::addColumn<bool>("isString");
        // The id is cut into fields: the low 16 bits are the base id, the 8 bits from bit 16 the
        // instance, bit 24 the version, and bits 28, 29 and 30 mark user, event and string. Here 2
        // shifted by 16 is 131072, so the id is 268435456 + 131072 + 261 = 268566789.
        QTest::newRow("user, index 2, base 261")
            << ((1u << 28) | (2u << 16) | 261u) << 261u << 2u << 0u << true << false << false;
        QTest::newRow("plain") << 5u << 5u << 0u << 0u << false << false << false;
        QTest::newRow("version") << ((1u << 24) | 7u) << 7u << 0u << 1u << false << false << false;
        QTest::newRow("event") << ((1u << 29) | 0xFFFFu) << 0xFFFFu << 0u << 0u << false << true << false;
        QTest::newRow("string, index 255") << ((1u << 30) | (255u << 16)) << 0u << 255u << 0u << false << false << true;
        // With all bits set each field must still be masked to its own width. The version comes
        // out as 1, so bits 25 to 27 must not leak into it, and the instance stops at 255.
        QTest::newRow("every bit") << 0xFFFFFFFFu << 0xFFFFu << 255u << 1u << true << true << true;
    }

    void channelIdBits()
    {
        QFETCH(uint, id);
        auto doc = fromText<cfgtest::DeviceConfig>(QStringLiteral("userChannels { channels { } }"));
        // The id is set through the message, so the number from the row is used as it is and need
        // not be written into the text. Mounting this document replaces the one from init.
        doc->mutable_userchannels()->mutable_channels(0)->set_id(id);
        m_presenter->setBinaryConfiguration(doc);
        ConfigChannelListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_root(root());
        model.set_path(QStringLiteral("userChannels.channels"));
        const QModelIndex row = model.index(0);
        QCOMPARE(model.data(row, R::ChannelId), QVariant(id));
        // toUInt in the next check would also convert an int, so the type of the variant is
        // checked separately.
        QCOMPARE(model.data(row, R::BaseId).typeId(), QMetaType::UInt);
        QTEST(model.data(row, R::BaseId).toUInt(), "baseId");
        QTEST(model.data(row, R::InstanceId).toUInt(), "instanceId");
        QTEST(model.data(row, R::Version).toUInt(), "version");
        QTEST(model.data(row, R::IsUser).toBool(), "isUser");
        QTEST(model.data(row, R::IsEvent).toBool(), "isEvent");
        QTEST(model.data(row, R::IsString).toBool(), "isString");
        // No bit of the id marks a channel as persistent, so this holds for each row, even the one
        // with all bits set. The type name is likewise an empty string and not an invalid variant.
        QCOMPARE(model.data(row, R::IsPersistent), QVariant(false));
        QCOMPARE(model.data(row, R::TypeName), QVariant(QString()));
    }

    void channelRolesFromFields()
    {
        ConfigChannelListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The names come from the shared channelRoleNames function, so delegates can use this
        // model with the same role names as others built on it.
        QCOMPARE(model.roleNames(), channelRoleNames());
        model.set_root(root());
        model.set_path(QStringLiteral("userChannels.channels"));
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex user = model.index(1);
        QCOMPARE(model.data(user, R::Name), QVariant(QStringLiteral("user")));
        QCOMPARE(model.data(user, R::Units), QVariant(QStringLiteral("V")));
        QCOMPARE(model.data(user, R::DecPlaces), QVariant(2u));
        QCOMPARE(model.data(user, R::TypeId), QVariant(3u));
        QCOMPARE(model.data(user, R::VariableName), QVariant(QStringLiteral("u")));
        // Computed from the id and not read from a field: the low 16 bits of 268566789 are 261.
        QCOMPARE(model.data(user, R::BaseId), QVariant(261u));
        QVERIFY(model.data(user, R::IsUser).toBool());
        // Served neither by a field nor by the id, though the element has "unitsId".
        for (int role : {int(R::UnitsId), int(R::BaseUnits), int(R::BaseUnitsId), int(R::AccessLevel), 300})
            QVERIFY2(!model.data(model.index(0), role).isValid(), qPrintable(QString::number(role)));
        // The base's element value slot still answers by field name.
        QCOMPARE(model.value(QStringLiteral("unitsId"), 0), QVariant(4u));
    }

    // Views, proxies and the tester listen to the item model's own signal:
    // an edit reaches them with the channel role.
    void channelChangesUseChannelRoles()
    {
        ConfigChannelListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_root(root());
        model.set_path(QStringLiteral("userChannels.channels"));
        // The spy names the signal of the base class, because that is the one views and proxies
        // connect to.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        modify(Cmd::Edit, QStringLiteral("userChannels.channels[1].units"), QStringLiteral("mV"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 1);
        // The field units is translated into the matching role, so a view refreshes just that role
        // of row 1.
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>{R::Units});
        QCOMPARE(model.data(model.index(1), R::Units), QVariant(QStringLiteral("mV")));
        modify(Cmd::Edit, QStringLiteral("userChannels.channels[0].id"), 9);
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>{R::ChannelId});
        // The field is called type while its role is TypeId, and -1 has to end up as row 1, the
        // last of the two channels.
        modify(Cmd::Edit, QStringLiteral("userChannels.channels[-1].type"), 4);
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>{R::TypeId});
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 1);
        // A change of the whole list announces all roles.
        modify(Cmd::Move, QStringLiteral("userChannels.channels[0]"), 1);
        // In Qt an empty role list means that any role may have changed. After a move each row can
        // show another channel, so naming single roles would leave views out of date.
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>{});
        QCOMPARE(model.data(model.index(0), R::Name), QVariant(QStringLiteral("user")));
    }

    // --- enumeration list ---------------------------------------------------

    void enumNameFormatting_data()
    {
        // The rows pin down where spaces go: before a capital that does not follow another
        // capital, and wherever digits and other characters meet. The first character never gets
        // one.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << "GreaterThanOrEqualTo"
                               << "Greater Than Or Equal To";
        QTest::newRow("digits") << "Periodic10Hz"
                                << "Periodic 10 Hz";
        // H follows a small letter and gets a space, C follows a capital and does not, so the two
        // stay together as HCenter.
        QTest::newRow("capital run") << "AlignHCenter"
                                     << "Align HCenter";
        QTest::newRow("trailing digit") << "CAN1"
                                        << "CAN 1";
        QTest::newRow("two words") << "LittleEndian"
                                   << "Little Endian";
        QTest::newRow("all capitals") << "RPM"
                                      << "RPM";
        QTest::newRow("lower case") << "disabled"
                                    << "disabled";
        // The single character and the empty name guard the ends of the text, where there is no
        // previous character to look at.
        QTest::newRow("one capital") << "A"
                                     << "A";
        QTest::newRow("one digit") << "7"
                                   << "7";
        QTest::newRow("empty") << ""
                               << "";
        // A small letter after a digit is split off as well, so this reads 1 st Gear.
        QTest::newRow("leading digit") << "1stGear"
                                       << "1 st Gear";
        QTest::newRow("leading digits") << "10Hz"
                                        << "10 Hz";
        // The underscore is kept and is not a capital, so the A behind it still gets its space.
        QTest::newRow("underscore") << "Mode_A"
                                    << "Mode_ A";
    }

    void enumNameFormatting()
    {
        QFETCH(QString, name);
        QTEST(ConfigEnumListModel::formatEnumName(name), "text");
    }

    void enumModelRows()
    {
        ConfigEnumListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The setter reports whether something changed: the first call returns true, and repeating
        // it with the same root returns false.
        QVERIFY(model.set_root(root()));
        QVERIFY(!model.set_root(root()));
        QCOMPARE(model.rowCount(), 0);
        model.set_name(QStringLiteral("ConditionComparison"));
        QCOMPARE(model.rowCount(), 8);
        // 256 is Qt::UserRole. QML delegates reach these roles by the names number and text, so
        // renaming them would break such delegates.
        QCOMPARE(model.roleNames().value(256), QByteArray("number"));
        QCOMPARE(model.roleNames().value(257), QByteArray("text"));
        QCOMPARE(model.data(model.index(5), 256), QVariant(5));
        QCOMPARE(model.data(model.index(5), 257), QVariant(QStringLiteral("Greater Than Or Equal To")));
        // Only the two named roles carry data. A plain widget view that asks for the display role
        // gets nothing.
        QVERIFY(!model.data(model.index(5), Qt::DisplayRole).isValid());

        model.set_name(QStringLiteral("TxCanTriggerType"));
        QCOMPARE(model.numberToText(3), QStringLiteral("Periodic 100 Hz"));
        // The lookup takes the formatted text and compares it exactly, so the same word in small
        // letters and without spaces gives -1.
        QCOMPARE(model.textToNumber(QStringLiteral("Periodic 100 Hz")), 3);
        QCOMPARE(model.textToNumber(QStringLiteral("periodic100hz")), -1);
        QCOMPARE(model.numberToText(10), QStringLiteral("On Change"));
        QCOMPARE(model.numberToText(6), QString());
        QCOMPARE(model.textToNumber(QString()), -1);
        // Rows and numbers drift apart when an enumeration has gaps. Here row 6 holds number 10,
        // while 6 itself belongs to no value and has no text, so a row must not be used as a
        // number.
        QCOMPARE(model.data(model.index(6), 256), QVariant(10));

        // Earlier calls have already reset the model, so the check counts from here: clearing the
        // name adds exactly one.
        const int resets = reset.count();
        model.set_name(QString());
        QCOMPARE(reset.count(), resets + 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.numberToText(3), QString());
        QCOMPARE(model.textToNumber(QStringLiteral("OnChange")), -1);
        // An unknown name behaves like an empty one. It gives no rows, and a warning would fail
        // the test because of init.
        model.set_name(QStringLiteral("NoSuchEnumeration"));
        QCOMPARE(model.rowCount(), 0);
    }

    // The model holds no connection to its root, and outlives it safely.
    void enumModelOutlivesRoot()
    {
        // Created without a parent and outside the presenter, so that the test can delete it while
        // the model is still alive.
        auto* own = new ConfigRoot(ConfigurationPresenter::Device, QStringLiteral("api"),
                                   api::EnumReflectionAnchor_descriptor(), nullptr);
        ConfigEnumListModel model;
        model.set_root(own);
        model.set_name(QStringLiteral("ConditionComparison"));
        // No document was mounted in this root, so the values come from the type descriptions and
        // not from a message.
        QCOMPARE(model.rowCount(), 8);
        delete own;
        // The root is gone by now. The model has to notice this and stay empty; following the old
        // pointer would be undefined behaviour.
        model.set_name(QStringLiteral("TxCanTriggerType"));
        QCOMPARE(model.rowCount(), 0);
    }

    // --- field list ---------------------------------------------------------

    void fieldListValuesAndEdits()
    {
        ConfigFieldListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_root(root());
        model.set_path(kHeaders);
        QVERIFY(model.valid());
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.data(model.index(2), Qt::DisplayRole), QVariant(3.5));
        // Values are offered for display only, so an editor delegate has nothing to start from;
        // changes go through the presenter.
        QVERIFY(!model.data(model.index(2), Qt::EditRole).isValid());
        QCOMPARE(model.roleNames().value(Qt::DisplayRole), QByteArray("display"));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The message names the changed element by its full path and has to be registered before
        // the edit.
        QTest::ignoreMessage(QtInfoMsg,
                             "ConfigFieldListModel::rootDataChanged \"tableChannels[0].table.columnHeaders[2]\"");
        modify(Cmd::Edit, kHeaders + QStringLiteral("[2]"), 7.0);
        QCOMPARE(changed.count(), 1);
        // Only element 2 was edited, but the announced range runs over the whole list, rows 0 to
        // 3.
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.last().at(1).toModelIndex().row(), 3);
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>{Qt::DisplayRole});
        QCOMPARE(model.data(model.index(2), Qt::DisplayRole), QVariant(7.0));

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The four headers occupy rows 0 to 3, so the appended one is announced as first and last
        // row 4.
        QTest::ignoreMessage(QtInfoMsg, "ConfigFieldListModel::rootBeginInsertRows 4 4");
        modify(Cmd::Append, kHeaders, 9.0);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.rowCount(), 5);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Going from 5 entries to 2 removes rows 2 to 4, which arrives as a single removal.
        modify(Cmd::Resize, kHeaders, 2);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.rowCount(), 2);

        // Another spelling of the path is not forwarded row by row; the model
        // rebinds instead, so views never see rows appear unannounced.
        modify(Cmd::Append, QStringLiteral("tableChannels[-1].table.columnHeaders"), 1.0);
        // The count stays at 1 from the earlier append. The path with -1 differs as text from the
        // bound one with 0, so the new row shows up through the reset below.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 3);

        // A scalar field: bound, no rows.
        model.set_path(QStringLiteral("tableChannels[0].table.columnCount"));
        // Valid says only that the field exists. A caller that needs rows has to look at rowCount
        // too.
        QVERIFY(model.valid());
        QCOMPARE(model.rowCount(), 0);
    }

    void fieldListFollowsTheTable()
    {
        ConfigFieldListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_root(root());
        model.set_path(kHeaders);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Rebinding to a field that is still there leaves validity alone.
        QSignalSpy valid(&model, &ConfigFieldListModel::validChanged);
        // A change of the whole table above the list rebinds it.
        modify(Cmd::TableResize, QStringLiteral("tableChannels[0].table"), QSize(6, 2));
        // The changed path is the table, a parent of the bound field, so one reset covers the
        // growth from 4 to 6 headers.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 6);
        // A new document rebinds as well.
        m_presenter->setBinaryConfiguration(
            fromText<cfgtest::DeviceConfig>(QStringLiteral("tableChannels { table { columnHeaders: [8] } }")));
        QCOMPARE(reset.count(), 2);
        QCOMPARE(valid.count(), 0);
        QVERIFY(model.valid());
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole), QVariant(8.0));
        // A sibling or unrelated change does nothing.
        modify(Cmd::Edit, QStringLiteral("tableChannels[0].name"), QStringLiteral("n"));
        modify(Cmd::Append, QStringLiteral("values"), 1.0);
        // The name of the same table shares the first part of the path but is neither above nor
        // below the headers, so it must not cause a rebind.
        QCOMPARE(reset.count(), 2);
    }

    void fieldListUnbound()
    {
        ConfigFieldListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.set_root(root());
        model.set_path(QStringLiteral("nosuch[3].columnHeaders"));
        QVERIFY(!model.valid());
        QCOMPARE(model.rowCount(), 0);
        // The model had no rows before and has none now, so there is nothing to reset.
        QCOMPARE(reset.count(), 0);
        QSignalSpy valid(&model, &ConfigFieldListModel::validChanged);
        model.set_path(kHeaders);
        QCOMPARE(model.rowCount(), 4);
        m_presenter->close();
        QVERIFY(!model.valid());
        // One signal for binding to the headers and one for losing the document on close, each
        // carrying the new state as its argument.
        QCOMPARE(valid.count(), 2);
        QCOMPARE(valid.at(0).at(0).toBool(), true);
        QCOMPARE(valid.at(1).at(0).toBool(), false);
        QCOMPARE(model.rowCount(), 0);
    }

    // --- variant list -------------------------------------------------------

    void variantListMaps()
    {
        ConfigVariantListModel model;
        model.set_root(root());
        model.set_path(QStringLiteral("layers"));
        QVERIFY(model.valid());
        const QVariantList list = model.list();
        QCOMPARE(list.size(), 3);
        const QVariantMap second = list[1].toMap();
        // Only fields that are set become keys, so the empty list ids is missing. QVariantMap
        // sorts its keys, which gives this alphabetical order.
        QCOMPARE(second.keys(), (QStringList{"channelId", "name", "shade"}));
        QCOMPARE(second.value("name"), QVariant(QStringLiteral("b")));
        QCOMPARE(second.value("channelId"), QVariant(2u));
        // Enumeration values arrive as plain numbers, not as names.
        QCOMPARE(second.value("shade"), QVariant(int(cfgtest::ShadeDark)));
    }

    void variantListChangeCounts()
    {
        ConfigVariantListModel model;
        model.set_root(root());
        model.set_path(QStringLiteral("layers"));
        // Connected after the path is set, so the first filling of the list is not counted.
        QSignalSpy listChanged(&model, &ConfigVariantListModel::listChanged);

        modify(Cmd::Edit, QStringLiteral("layers[0].name"), QStringLiteral("A"));
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(model.list()[0].toMap().value("name"), QVariant(QStringLiteral("A")));
        // An announced change that leaves the list as it was.
        emit root()->dataChanged(QStringLiteral("layers[0].name"));
        // The model rebuilds its list on the signal, finds it equal to the one it holds and stays
        // silent. Without this comparison QML would recreate its delegates for nothing.
        QCOMPARE(listChanged.count(), 1);
        // Nothing is signalled here at all, because the presenter drops an edit to the same value
        // before the model hears of it.
        modify(Cmd::Edit, QStringLiteral("layers[0].name"), QStringLiteral("A"));
        QCOMPARE(listChanged.count(), 1);
        // The prefix sibling "layersB" rebuilds the list, which stays the same.
        modify(Cmd::Edit, QStringLiteral("layersB[0].name"), QStringLiteral("y"));
        QCOMPARE(listChanged.count(), 1);
        modify(Cmd::Append, QStringLiteral("layers"), QVariantMap{{"name", "d"}});
        // An append sends a begin and an end signal from the root, but the list must be announced
        // once only. The same holds for the removal below.
        QCOMPARE(listChanged.count(), 2);
        QCOMPARE(model.list().size(), 4);
        modify(Cmd::Remove, QStringLiteral("layers[0]"));
        QCOMPARE(listChanged.count(), 3);
        QCOMPARE(model.list()[0].toMap().value("name"), QVariant(QStringLiteral("b")));
    }

    void variantListInvalidPaths()
    {
        ConfigVariantListModel model;
        model.set_root(root());
        model.set_path(QStringLiteral("layers"));
        QTest::ignoreMessage(QtInfoMsg,
                             "ConfigVariantListModel must point at a repeated field which is a message type");
        // This field is repeated but holds numbers. The model needs both a list and messages, and
        // screens further down fails for the opposite reason: a message, but not a list.
        model.set_path(QStringLiteral("values"));
        // Check valid before using the list, because an invalid path does not empty it.
        QVERIFY(!model.valid());
        QCOMPARE(model.list().size(), 3); // the last list stays
        QTest::ignoreMessage(QtInfoMsg,
                             "ConfigVariantListModel must point at a repeated field which is a message type");
        model.set_path(QStringLiteral("screens"));
        model.set_path(QStringLiteral("nosuch.layers"));
        QVERIFY(!model.valid());
    }
};

VIRELOOP_TEST_MAIN(TestConfigListViews)
#include "tst_configlistviews.moc"
