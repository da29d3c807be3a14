/*
 * Runs user channels, events, enumerations and their associations from protobuf messages through a
 * ChannelCatalogue and checks the lookups and list models it offers. Before each test, init()
 * builds a new catalogue over a temporary database holding one fixed channel, so user data can be
 * checked beside fixed data. Each setter replaces what the previous message of its kind delivered,
 * and a null message clears it. Value texts depend on three sources together: the associated
 * enumeration, the channel's own texts and the plain number.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "TestEnvironment.h"
#include "TinyChannelDatabase.h"
#include "messages.pb.h"
#include "presenter/channels/ChannelCatalogue.h"
#include "presenter/channels/ChannelListModel.h"
#include "presenter/channels/ChannelOnlyFilter.h"
#include "presenter/channels/EnumListModel.h"
#include "presenter/channels/EventOnlyFilter.h"
#include "presenter/channels/ListModelConcatenator.h"
#include "service/channels/ChannelManager.h"

using namespace vireloop::test;

namespace {

// Bit 28 marks a user channel, and the low bits carry its number.
constexpr quint32 kUser = 1u << 28;
constexpr quint32 kFixed = (1u << 24) | 101;
constexpr quint32 kA = kUser | 1;
constexpr quint32 kB = kUser | 2;
// Bit 29 on top of the user bit marks an event.
constexpr quint32 kE = kUser | (1u << 29) | 3;
// Enumerations have a user bit of their own, bit 20, so this id is 1048576 + 7 = 1048583.
constexpr quint32 kUserEnum7 = 7u | (1u << 20);

// The list owns the new element; the returned pointer lets the caller set further fields and stays
// valid when more elements are added.
api::ChannelProperties* addChannel(google::protobuf::RepeatedPtrField<api::ChannelProperties>* list, quint32 id,
                                   const char* name, uint unitsId = 1)
{
    api::ChannelProperties* p = list->Add();
    p->set_id(id);
    p->set_name(name);
    p->set_unitsid(unitsId);
    return p;
}

// Channels A (°C, 2 places, 5 Hz) and B (a unit no table has, with value
// texts), event E.
std::shared_ptr<api::Channels> channelsABE()
{
    auto channels = std::make_shared<api::Channels>();
    api::ChannelProperties* a = addChannel(channels->mutable_channels(), kA, "Ansaug Temp", 2);
    a->set_abbreviation("AT");
    a->set_units("degC");
    a->set_quantity("Temperature");
    a->set_category("Engine");
    a->set_variablename(" intakeTemp ");
    a->set_decplaces(2);
    // The four limits are exactly representable as float, so they can later be compared with
    // double literals without rounding differences.
    a->set_displaymin(-40.5f);
    a->set_displaymax(150.25f);
    a->set_warningmin(1.5f);
    a->set_warningmax(120.0f);
    a->set_interpolate(true);
    a->set_lowpassfrequencyhz(5.0);
    a->set_color("#ff0000");
    api::ChannelProperties* b = addChannel(channels->mutable_channels(), kB, "Mode", 99);
    // The blanks around the text must not disturb parsing: value 1 is later expected to show as
    // "Run".
    b->set_enumerationtext("  0=Idle;1=Run  ");
    b->set_lowpassfrequencyhz(5.0);
    // Set beside the plain frequency of 5 Hz to show that the override, 2 Hz, is the one reported.
    b->set_lowpassfrequencyoverridehz(2.0);
    addChannel(channels->mutable_events(), kE, "Button");
    return channels;
}

} // namespace

class TstUserChannels : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after the directory and so destroyed before it, which lets go of the database files
    // before their folder is deleted.
    std::unique_ptr<ChannelCatalogue> m_catalogue;

    // Reads the channel ids in row order. Role 256 is Qt::UserRole, under which these models give
    // the id.
    static QList<quint32> ids(const QAbstractItemModel* model)
    {
        QList<quint32> result;
        for (int row = 0; row < model->rowCount(); ++row)
            result << model->index(row, 0).data(256).toUInt();
        return result;
    }

private slots:
    // Qt Test calls this before each test function, so no user data carries over from one test to
    // the next.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(writeSqliteFile(m_dir->filePath("channels.db"),
                                tinyChannelSchema() << tinyChannelInsert({kFixed, "Coolant", 2, 1})));
        m_catalogue = std::make_unique<ChannelCatalogue>();
        // Both paths have to be known before the load; ready() then confirms that the fixed
        // channels are there.
        m_catalogue->setChannelsDatabaseFilePath(m_dir->filePath("channels.db"));
        m_catalogue->setPreferencesDatabaseFilePath(m_dir->filePath("prefs.db"));
        m_catalogue->loadFixedChannelsFromDatabaseFile();
        QVERIFY(m_catalogue->ready());
    }

    // Drops the catalogue while its directory still exists; the next init() replaces the
    // directory.
    void cleanup() { m_catalogue.reset(); }

    void channelsThenEventsInMessageOrder()
    {
        ChannelCatalogue& m = *m_catalogue;
        QSignalSpy properties(&m, &ChannelManagerCommon::channelPropertiesChanged);
        QSignalSpy reset(m.userChannelsAndEvents(), &QAbstractItemModel::modelReset);
        // The count covers channels and events together: two channels and one event.
        QTest::ignoreMessage(QtInfoMsg, "Loaded 3 user channels.");
        m.setUserChannelsFromProtobuf(channelsABE());
        // One signal and one model reset stand for the whole message, not one per channel.
        QCOMPARE(properties.size(), 1);
        QCOMPARE(reset.size(), 1);

        QCOMPARE(ids(m.userChannelsAndEvents()), (QList<quint32>{kA, kB, kE}));
        QCOMPARE(ids(m.userChannels()), (QList<quint32>{kA, kB}));
        QCOMPARE(ids(m.userEvents()), QList<quint32>{kE});
        // Fixed rows first, then the user rows.
        QCOMPARE(ids(m.allChannels()), (QList<quint32>{0, kFixed, kA, kB}));
        // The event list has no leading row with id 0, unlike the channel list above.
        QCOMPARE(ids(m.allEvents()), QList<quint32>{kE});
        QCOMPARE(m.name(kFixed), QStringLiteral("Coolant"));
    }

    void fieldsOfAUserChannel()
    {
        ChannelCatalogue& m = *m_catalogue;
        m.setUserChannelsFromProtobuf(channelsABE());
        const ChannelDefinition* a = m.findChannel(KorvanId(kA));
        QVERIFY(a);
        QCOMPARE(a->abbreviation, QStringLiteral("AT"));
        // The unit text of the message is kept as it came, while units() below finds "°C" through
        // units id 2.
        QCOMPARE(a->baseUnits, QStringLiteral("degC"));
        QCOMPARE(a->quantity, QStringLiteral("Temperature"));
        QCOMPARE(a->category, QStringLiteral("Engine"));
        QCOMPARE(a->variableName, QStringLiteral(" intakeTemp ")); // not trimmed
        QCOMPARE(a->displayMin, -40.5);
        QCOMPARE(a->displayMax, 150.25);
        QCOMPARE(a->warningMin, 1.5);
        QCOMPARE(a->warningMax, 120.0);
        QVERIFY(a->interpolate);
        QVERIFY(a->isRuntime);
        QVERIFY(!a->isEvent);
        QCOMPARE(a->color, QString()); // not read
        QCOMPARE(a->overrideUnitsId, 0u);
        QVERIFY(m.findChannel(KorvanId(kE))->isEvent);

        // Shown in their own unit, empty where the unit table has none.
        QCOMPARE(m.units(kA), QStringLiteral("°C"));
        QCOMPARE(m.units(kB), QString());
        QCOMPARE(m.decPlaces(kA), 2);
        // Two decimal places are applied with rounding: 21.456 becomes 21.46.
        QCOMPARE(m.displayValue(kA, 21.456), QStringLiteral("21.46"));
        QCOMPARE(m.displayValue(kB, 1), QStringLiteral("Run"));
        // B has texts for 0 and 1; another value is shown as unknown together with its number.
        QCOMPARE(m.displayValue(kB, 4), QStringLiteral("Unknown: 4"));
        QCOMPARE(m.variableName(kA), QStringLiteral(" intakeTemp "));

        // Never low-pass filtered by the live chain, whatever the frequency.
        QCOMPARE(m.lowpassFilterHz(KorvanId(kA)), 5.0);
        QCOMPARE(m.lowpassFilterHz(KorvanId(kB)), 2.0);
        QCOMPARE(m.lowpassTimeConstant(KorvanId(kA)), 0.0);
        QCOMPARE(m.lowpassTimeConstant(KorvanId(kB)), 0.0);
        // The user bit keeps the lists apart.
        QCOMPARE(m.name(kA & ~kUser), QStringLiteral("Unknown - 1 0"));
    }

    void aSecondMessageReplacesTheFirst()
    {
        ChannelCatalogue& m = *m_catalogue;
        m.setUserChannelsFromProtobuf(channelsABE());
        auto second = std::make_shared<api::Channels>();
        addChannel(second->mutable_channels(), 0, "Zero");
        addChannel(second->mutable_channels(), kB, "Mode 2");
        addChannel(second->mutable_channels(), kB, "Mode 3"); // the later duplicate wins
        m.setUserChannelsFromProtobuf(second);
        // Both rows for kB stay in the list although a lookup by id finds the later one, so the
        // row count can exceed the number of distinct ids.
        QCOMPARE(ids(m.userChannelsAndEvents()), (QList<quint32>{0, kB, kB}));
        QCOMPARE(m.name(kB), QStringLiteral("Mode 3"));
        // A is gone because the second message does not contain it. The placeholder shows the id
        // without its user bit, so kA reads as 1.
        QCOMPARE(m.name(kA), QStringLiteral("Unknown - 1 0"));
        QCOMPARE(m.name(0), QStringLiteral("NO CHANNEL")); // id 0 is looked up in the fixed list

        // Created after the two loads above, so it counts the signal of the null message alone.
        QSignalSpy properties(&m, &ChannelManagerCommon::channelPropertiesChanged);
        QTest::ignoreMessage(QtInfoMsg, "Loaded 0 user channels.");
        m.setUserChannelsFromProtobuf(nullptr);
        QCOMPARE(m.userChannelsAndEvents()->rowCount(), 0);
        QCOMPARE(properties.size(), 1);
        QCOMPARE(m.name(kB), QStringLiteral("Unknown - 2 0"));
    }

    void userEnumerations()
    {
        ChannelCatalogue& m = *m_catalogue;
        auto enums = std::make_shared<api::UserEnums>();
        api::UserEnum* gear = enums->add_enums();
        gear->set_id(7);
        gear->set_name("Gear");
        // The first element spells out the tuple type and the other two are converted to it. Value
        // 0 occurs twice on purpose.
        for (auto [value, name, shortName] : {std::tuple{0, "Neutral", "N"}, {1, "First", ""}, {0, "Idle", "I"}}) {
            api::EnumValue* v = gear->add_values();
            v->set_value(value);
            v->set_name(name);
            v->set_shortname(shortName);
        }
        api::UserEnum* empty = enums->add_enums(); // no values: skipped
        empty->set_id(8);
        empty->set_name("Empty");
        api::UserEnum* zero = enums->add_enums(); // id 0: skipped
        zero->set_name("Zero");
        zero->add_values()->set_name("x");
        api::UserEnum* wide = enums->add_enums(); // only the low 20 bits of the id count
        // 0x300009 & 0xFFFFF = 9, and with the user bit added the enumeration is found as 9 | (1
        // << 20).
        wide->set_id(0x300009);
        wide->add_values()->set_name("Only");

        QSignalSpy properties(&m, &ChannelManagerCommon::channelPropertiesChanged);
        // Four enumerations were added, but the one without values and the one with id 0 do not
        // count.
        QTest::ignoreMessage(QtInfoMsg, "Loaded 2 user enums from protobuf");
        m.setUserEnumsFromProtobuf(enums);
        // Loading enumerations does not announce a change of channel properties.
        QCOMPARE(properties.size(), 0);
        QCOMPARE(m.enumName(kUserEnum7), QStringLiteral("Gear (User)"));
        // This enumeration was given no name, so just the suffix remains.
        QCOMPARE(m.enumName(9u | (1u << 20)), QStringLiteral(" (User)"));
        QCOMPARE(m.enumName(8u | (1u << 20)), QStringLiteral("Unknown Enum: 1048584"));
        // Without the user bit, 7 is a different id and does not reach "Gear".
        QCOMPARE(m.enumName(7), QStringLiteral("Unknown Enum: 7"));
        const EnumListModel* model = m.userEnums();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0).data(EnumListModel::EnumIdRole).toUInt(), kUserEnum7);
        const QVariantList values = model->index(0).data(EnumListModel::ValuesRole).toList();
        // Three values were added, but the second one for 0 replaces the first: "Idle" takes the
        // place of "Neutral" and its short name goes with it.
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.at(0).toMap().value("name"), QVariant("Idle"));
        QCOMPARE(values.at(0).toMap().value("shortName"), QVariant("I"));

        QTest::ignoreMessage(QtInfoMsg, "User enums is null");
        m.setUserEnumsFromProtobuf(nullptr);
        // The same model object is emptied, so a pointer obtained earlier remains usable.
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(m.enumName(kUserEnum7), QStringLiteral("Unknown Enum: 1048583"));
    }

    void associationsChooseTheValueTexts()
    {
        ChannelCatalogue& m = *m_catalogue;
        m.setUserChannelsFromProtobuf(channelsABE());
        auto enums = std::make_shared<api::UserEnums>();
        api::UserEnum* states = enums->add_enums();
        states->set_id(7);
        api::EnumValue* v = states->add_values();
        v->set_value(1);
        v->set_name("Running");
        m.setUserEnumsFromProtobuf(enums);

        auto associations = std::make_shared<api::EnumAssociations>();
        // A has no value texts of its own and B has some, so the two show both fallbacks when the
        // enumeration lacks a value.
        for (quint32 channel : {kA, kB}) {
            api::EnumAssociation* a = associations->add_associations();
            a->set_channelid(channel);
            // The association carries the complete id including the user bit, not the bare 7 of
            // the enumeration message.
            a->set_enumid(kUserEnum7);
        }
        QTest::ignoreMessage(QtInfoMsg, "Loaded 2 channel-to-enum associations");
        m.setEnumAssociationsFromProtobuf(associations);
        QCOMPARE(m.displayValue(kA, 1), QStringLiteral("Running"));
        // The associated enumeration comes before B's own text, which would be "Run".
        QCOMPARE(m.displayValue(kB, 1), QStringLiteral("Running"));
        // A value the enumeration lacks: the channel's own texts, or the number.
        QCOMPARE(m.displayValue(kB, 0), QStringLiteral("Idle"));
        QCOMPARE(m.displayValue(kA, 3), QStringLiteral("3.00"));

        QTest::ignoreMessage(QtInfoMsg, "No enum associations to load");
        m.setEnumAssociationsFromProtobuf(nullptr);
        // The enumeration is still loaded; without the association A goes back to the number with
        // its two decimal places.
        QCOMPARE(m.displayValue(kA, 1), QStringLiteral("1.00"));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstUserChannels)
#include "tst_userchannels.moc"
