/*
 * Checks the models that offer channel definitions by role, the filters on top of them, a model
 * that joins several others, and a separate list of enums. In the joined case data runs from a
 * QList through ChannelListModel and ChannelOnlyFilter into ListModelConcatenator, and a change at
 * the start has to arrive at the end. ChannelListModel is given a pointer to the list, so the
 * lists are declared before the models and outlive them.
 */
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>

#include "TestEnvironment.h"
#include "presenter/channels/ChannelListModel.h"
#include "presenter/channels/ChannelOnlyFilter.h"
#include "presenter/channels/ChannelRoles.h"
#include "presenter/channels/EnumListModel.h"
#include "presenter/channels/EventOnlyFilter.h"
#include "presenter/channels/ListModelConcatenator.h"
#include "presenter/channels/PersistentFilter.h"

namespace {

// Fills three fields and leaves the rest at their defaults. The event flag is not derived from the
// id, so the event entries below pass both bit 29 and true.
ChannelDefinition channel(quint32 id, const QString& name, bool isEvent = false)
{
    ChannelDefinition c;
    c.id = KorvanId(id);
    c.name = name;
    c.isEvent = isEvent;
    return c;
}

} // namespace

class TestChannelModels : public QObject
{
    Q_OBJECT

private slots:
    void roleTable()
    {
        const QHash<int, QByteArray> roles = channelRoleNames();
        QCOMPARE(roles.size(), 28);
        // The order matters: the position gives the role number, from 256 for channelId to 283 for
        // isUser. A name put in the middle shifts all roles after it.
        const QList<QByteArray> expected{
            "channelId",    "baseId",          "instanceId",  "typeName",     "typeId",     "name",
            "abbreviation", "baseUnits",       "baseUnitsId", "units",        "unitsId",    "quantity",
            "version",      "isEvent",         "isString",    "isPersistent", "category",   "color",
            "decPlaces",    "displayMin",      "displayMax",  "warningMin",   "warningMax", "interpolate",
            "variableName", "enumerationText", "accessLevel", "isUser"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(roles.value(256 + i), expected.at(i));
        QCOMPARE(ChannelListModel().roleNames(), roles);
    }

    void channelListValues()
    {
        // Instance 3 is placed from bit 16 up and base id 145 below it; the roles must return the
        // two apart, without the bit at 24.
        ChannelDefinition c = channel((1u << 24) | (3u << 16) | 145, "Wheel");
        c.abbreviation = "WS";
        c.baseUnits = "kph";
        c.baseUnitsId = 2;
        c.units = "mph";
        c.unitsId = 3;
        c.quantity = "Speed";
        c.isString = true;
        c.category = "Drivetrain";
        c.color = "#ff0000";
        c.baseDecPlaces = 2;
        c.decPlaces = 3;
        c.decPlacesOffset = 1;
        c.displayMin = -1;
        c.displayMax = 2;
        c.warningMin = -3;
        c.warningMax = 4;
        c.interpolate = true;
        c.variableName = "WheelSpeed";
        c.enumerationText = {{0, "a"}};
        c.accessLevel = 3;
        const QList<ChannelDefinition> list{c};
        ChannelListModel model;
        // Attached while the model is empty, so it also watches the list being set.
        QAbstractItemModelTester tester(&model);
        QCOMPARE(model.rowCount(), 0);
        model.setChannels(&list);
        QCOMPARE(model.rowCount(), 1);

        const QModelIndex i = model.index(0);
        using namespace ChannelRoles;
        const QList<std::pair<int, QVariant>> expected{{ChannelId, c.id.raw()},
                                                       {BaseId, 145u},
                                                       {InstanceId, 3u},
                                                       {Name, "Wheel"},
                                                       {Abbreviation, "WS"},
                                                       {BaseUnits, "kph"},
                                                       {BaseUnitsId, 2u},
                                                       {Units, "mph"},
                                                       {UnitsId, 3u},
                                                       {Quantity, "Speed"},
                                                       {Version, 0},
                                                       {IsEvent, false},
                                                       {IsString, true},
                                                       {Category, "Drivetrain"},
                                                       {Color, "#ff0000"},
                                                       {DecPlaces, 3},
                                                       {DisplayMin, -1.0},
                                                       {DisplayMax, 2.0},
                                                       {WarningMin, -3.0},
                                                       {WarningMax, 4.0},
                                                       {Interpolate, true},
                                                       {VariableName, "WheelSpeed"},
                                                       {AccessLevel, 3},
                                                       {IsUser, false}};
        for (const auto& [role, value] : expected)
            QCOMPARE(i.data(role), value);
        // These four roles have names but give no value here, EnumerationText not even with its
        // field filled. 284 is one past the last role and 0 is Qt::DisplayRole.
        for (int role : {int(TypeName), int(TypeId), int(IsPersistent), int(EnumerationText), 284, 0})
            QVERIFY2(!i.data(role).isValid(), QByteArray::number(role));
        QVERIFY(!model.index(1).data(ChannelId).isValid());
    }

    void filtersAndConcatenation()
    {
        QList<ChannelDefinition> fixed;
        for (int i = 0; i < 10; ++i)
            fixed.append(channel((1u << 24) | (100 + i), QStringLiteral("C%1").arg(i)));
        // An eleventh entry, which the channel filter must leave out and the event filter must
        // keep.
        fixed.append(channel((1u << 24) | (1u << 29) | 2, "Event", true));
        const QList<ChannelDefinition> user{channel((1u << 28) | 1, "U1"), channel((1u << 28) | 2, "U2"),
                                            channel((1u << 28) | 3, "U3"),
                                            channel((1u << 28) | (1u << 29) | 4, "UE", true)};
        ChannelListModel fixedModel;
        ChannelListModel userModel;
        ChannelOnlyFilter fixedChannels;
        ChannelOnlyFilter userChannels;
        EventOnlyFilter fixedEvents;
        PersistentFilter persistent;
        // The chain is built while both lists are empty, so the rows counted below can only have
        // come through it as changes.
        fixedChannels.setSourceModel(&fixedModel);
        fixedEvents.setSourceModel(&fixedModel);
        persistent.setSourceModel(&fixedModel);
        userChannels.setSourceModel(&userModel);
        ListModelConcatenator all;
        // The joined model has no role names of its own; with sources added it gives theirs, as
        // checked further down.
        QCOMPARE(all.roleNames(), (QHash<int, QByteArray>{}));
        // The order of adding is the order of the rows: fixed channels first, then the user's.
        all.addSourceModel(&fixedChannels);
        all.addSourceModel(&userChannels);
        QAbstractItemModelTester tester(&all);
        QCOMPARE(all.rowCount(), 0);

        fixedModel.setChannels(&fixed);
        userModel.setChannels(&user);
        QCOMPARE(fixedChannels.rowCount(), 10);
        QCOMPARE(fixedEvents.rowCount(), 1);
        QCOMPARE(fixedEvents.index(0, 0).data(ChannelRoles::Name), QVariant("Event"));
        // ChannelListModel gives no value for IsPersistent, so nothing passes this filter.
        QCOMPARE(persistent.rowCount(), 0);
        // Ten fixed and three user channels, without the two events.
        QCOMPARE(all.rowCount(), 13);
        // Rows 0 to 9 are the fixed channels, so row 10 is the first of the user's.
        QCOMPARE(all.index(10, 0).data(ChannelRoles::Name), QVariant("U1"));
        QCOMPARE(all.roleNames(), channelRoleNames());

        // A source reset reaches the joined rows.
        userModel.setChannels(nullptr);
        // A null list counts as empty: the three user rows are gone and the ten fixed ones stay.
        QCOMPARE(all.rowCount(), 10);
    }

    void filtersWithoutSource()
    {
        // filterAcceptsRow() is protected; the using declarations in these structs make it
        // callable from the test.
        struct Probe : ChannelOnlyFilter
        {
            using ChannelOnlyFilter::filterAcceptsRow;
        };
        struct EventProbe : EventOnlyFilter
        {
            using EventOnlyFilter::filterAcceptsRow;
        };
        struct PersistentProbe : PersistentFilter
        {
            using PersistentFilter::filterAcceptsRow;
        };
        QVERIFY(Probe().filterAcceptsRow(0, {}));
        QVERIFY(EventProbe().filterAcceptsRow(0, {}));
        // With no source there is no role to read. The channel and event filters then let the row
        // through, while this one turns it away.
        QVERIFY(!PersistentProbe().filterAcceptsRow(0, {}));
    }

    void persistentFilterReadsTheRole()
    {
        // A standard model stands in for ChannelListModel, which has no value for the role read
        // here.
        QStandardItemModel source;
        for (bool persistent : {true, false, true}) {
            auto* item = new QStandardItem;
            item->setData(persistent, ChannelRoles::IsPersistent);
            // The source takes ownership of the item.
            source.appendRow(item);
        }
        PersistentFilter filter;
        filter.setSourceModel(&source);
        QCOMPARE(filter.rowCount(), 2);
    }

    void enumListModel()
    {
        EnumListModel model;
        QAbstractItemModelTester tester(&model);
        // The keys are raw enum ids, and this map alone decides which rows exist. Id 17 has no
        // entry in names and the last id has no values, which covers both gaps.
        const QMap<uint, QMap<int, QString>> values{
            {17, {{2, "Two"}, {1, "One"}}}, {3, {{0, "Off"}}}, {(1u << 20) | 1, {}}};
        const QMap<uint, QString> names{{3, "Zebra"}, {(1u << 20) | 1, "User"}, {99, "No values"}};
        const QMap<uint, QMap<int, QString>> shortNames{{17, {{1, "1"}}}};
        model.setEnums(values, names, shortNames);

        QCOMPARE(model.rowCount(), 3); // ordered by raw id, "No values" has no row
        // Id 3 comes before 17, although it was listed after it.
        QCOMPARE(model.index(0).data(EnumListModel::EnumIdRole), QVariant(3u));
        QCOMPARE(model.index(0).data(Qt::DisplayRole), QVariant("Zebra"));
        // Without a name the id itself is shown as text.
        QCOMPARE(model.index(1).data(EnumListModel::EnumNameRole), QVariant("17"));
        const QVariantList list = model.index(1).data(EnumListModel::ValuesRole).toList();
        QCOMPARE(list.size(), 2);
        // The values are sorted by number, so One precedes Two.
        QCOMPARE(list.at(0).toMap(), (QVariantMap{{"value", 1}, {"name", "One"}, {"shortName", "1"}}));
        // A value without a short name gets an empty one, so the key is always there for these
        // entries.
        QCOMPARE(list.at(1).toMap(), (QVariantMap{{"value", 2}, {"name", "Two"}, {"shortName", ""}}));
        // An enum without values keeps its row and gives an empty list.
        QCOMPARE(model.index(2).data(EnumListModel::ValuesRole).toList(), QVariantList());
        QVERIFY(!model.index(0).data(Qt::UserRole).isValid());
        QVERIFY(!model.index(3).data(Qt::DisplayRole).isValid());
        // The list is flat: a row has no children.
        QCOMPARE(model.rowCount(model.index(0)), 0);
        QCOMPARE(model.roleNames().value(EnumListModel::ValuesRole), QByteArray("values"));

        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

VIRELOOP_TEST_MAIN_CORE(TestChannelModels)
#include "tst_channelmodels.moc"
