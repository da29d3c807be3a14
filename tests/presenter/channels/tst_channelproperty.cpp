/*
 * Tests ChannelProperties as a value (defaults, equality, JSON, meta types) and ChannelProperty as
 * a QML value source that writes a channel's name, units or decimal places into the property it
 * sits on. Each test gets a temporary folder with a small translated database, a QML engine, and a
 * catalogue published to that engine as "channelManager". The QML tests create objects from source
 * text and then change the id, the property kind, the catalogue's overrides or its language. What
 * counts is the text that arrives in the target property.
 */
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "TestEnvironment.h"
#include "TinyChannelDatabase.h"
#include "presenter/channels/ChannelProperty.h"
#include "service/channels/ChannelManager.h"
#include "service/channels/ChannelProperties.h"

using namespace vireloop::test;

namespace {

// The lower parts, 101 and 103, are the ids that overrideChannelUnit() is given further down; the
// full values go into the QML.
constexpr quint32 kCoolant = (1u << 24) | 101; // °C, 1 place
constexpr quint32 kPressure = (1u << 24) | 103; // kPa, 2 places

// Coolant and pressure, with German names beside the English ones.
QStringList translatedDatabase()
{
    const QList<TinyChannel> channels{
        {.qualifiedId = kCoolant, .name = "Coolant", .unitsId = 2, .decPlaces = 1},
        {.qualifiedId = kPressure, .name = "Oil Pressure", .unitsId = 4, .decPlaces = 2},
    };
    QStringList db = tinyChannelSchema();
    // WHERE 0 copies the columns of base but no rows. SQLite does not carry a primary key over
    // into such a table, so it can hold an English and a German row with the same id.
    db << "CREATE TABLE tr AS SELECT * FROM base WHERE 0"
       << "ALTER TABLE tr ADD COLUMN language_code TEXT";
    for (const TinyChannel& c : channels) {
        // The insert leaves language_code NULL, and the update right after it marks just that new
        // row. If both languages were inserted before the first update, the German row would be
        // marked 'en' as well.
        db << tinyChannelInsert(c) << tinyChannelInsert(c, true, "tr")
           << QStringLiteral("UPDATE tr SET language_code = 'en' WHERE language_code IS NULL");
        TinyChannel de = c;
        de.name = c.qualifiedId == kCoolant ? "Kühlmittel" : "Öldruck";
        db << tinyChannelInsert(de, true, "tr")
           << QStringLiteral("UPDATE tr SET language_code = 'de' WHERE language_code IS NULL");
    }
    db << "CREATE VIEW base_tr AS SELECT * FROM tr";
    return db;
}

// Two texts, each fed by its own value source, with %1 and %2 standing for the channel ids. The
// counters go up when a text really changes, so a rewrite with the same string is not counted. The
// object name lets a test find the coolant source with findChild().
const char* const kScene = R"(
import QtQuick
import Korvan 1.0
Item {
    property alias coolant: coolant.text
    property alias pressure: pressure.text
    property int coolantWrites: 0
    property int pressureWrites: 0
    Text {
        id: coolant
        onTextChanged: coolantWrites++
        ChannelProperty on text { objectName: "coolantSource"; channelId: %1; property: ChannelProperty.NameWithUnits }
    }
    Text {
        id: pressure
        onTextChanged: pressureWrites++
        ChannelProperty on text { channelId: %2; property: ChannelProperty.NameWithUnits }
    }
}
)";

} // namespace

class TstChannelProperty : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The engine's root context refers to this object without owning it.
    std::unique_ptr<ChannelManager> m_catalogue;
    std::unique_ptr<QQmlEngine> m_engine;

    // A catalogue over the test database, published to the engine.
    void publishNewCatalogue()
    {
        // Both file paths have to be set before the load, which reads from them. The folder stays
        // the same within a test, so a second catalogue opens the same files as the first.
        m_catalogue = std::make_unique<ChannelManager>();
        m_catalogue->setChannelsDatabaseFilePath(m_dir->filePath("channels.db"));
        m_catalogue->setPreferencesDatabaseFilePath(m_dir->filePath("prefs.db"));
        m_catalogue->loadFixedChannelsFromDatabaseFile();
        QVERIFY(m_catalogue->ready());
        m_engine->rootContext()->setContextProperty("channelManager", m_catalogue.get());
    }

    // Gives null if the QML does not compile or cannot be created, after recording the error text
    // as a failure. Callers still have to check the result, because the failure does not stop
    // them.
    std::unique_ptr<QObject> create(const QByteArray& qml)
    {
        QQmlComponent component(m_engine.get());
        component.setData(qml, QUrl());
        std::unique_ptr<QObject> root(component.create());
        // QVERIFY2 leaves with a plain return, which a function with a return value does not
        // allow; the lambda gives it a void function to leave.
        [&] { QVERIFY2(root, qPrintable(component.errorString())); }();
        return root;
    }

    std::unique_ptr<QObject> scene()
    {
        return create(QString::fromLatin1(kScene).arg(kCoolant).arg(kPressure).toUtf8());
    }

private slots:
    // Has to happen before any engine compiles "import Korvan 1.0". Once is enough, as the
    // registration holds for the whole process and not for one engine.
    void initTestCase() { qmlRegisterType<ChannelProperty>("Korvan", 1, 0, "ChannelProperty"); }

    void init()
    {
        // Replacing the old folder deletes it with its files. The catalogue that used them is
        // already gone through cleanup().
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(writeSqliteFile(m_dir->filePath("channels.db"), translatedDatabase()));
        m_engine = std::make_unique<QQmlEngine>();
        publishNewCatalogue();
    }

    void cleanup()
    {
        // The engine goes first, so that its context does not outlast the catalogue published in
        // it. The QML objects are locals of the tests and are gone by now.
        m_engine.reset();
        m_catalogue.reset();
    }

    void valueDefaultsEqualityAndJson()
    {
        ChannelProperties p;
        QCOMPARE(p.decPlaces(), 3);
        QVERIFY(p.interpolate());
        QVERIFY(!p.color().isValid());

        const QJsonObject json = p.toJson();
        // An invalid colour is written as black, so the JSON does not tell the two apart.
        QCOMPARE(json.value("color").toString(), QStringLiteral("#000000"));
        QCOMPARE(json.value("decPlaces").toInt(), 3);
        QCOMPARE(json.value("interpolate").toBool(), true);
        QVERIFY(!json.contains("variableName"));
        // All 13 properties except variableName, hence 12 keys.
        QCOMPARE(json.size(), 12);

        ChannelProperties empty;
        empty.fromJson({});
        // A missing key does not keep the value of a new object: decPlaces falls from 3 to 0. For
        // interpolate the JSON default is true, so nothing changes there.
        QCOMPARE(empty.decPlaces(), 0);
        QVERIFY(empty.interpolate());

        ChannelProperties a;
        a.set_name("Coolant");
        a.set_color(QColor("#ff8000"));
        a.set_displayMax(120.5);
        a.set_variableName("coolant");
        ChannelProperties b = a;
        b.set_variableName("other");
        // Equality leaves variableName out: "coolant" and "other" still compare equal, while a
        // displayMax of 120.5 against 120.25 does not.
        QVERIFY(a == b);
        b.set_displayMax(120.25);
        QVERIFY(!(a == b));

        // A JSON round trip keeps everything but the colour and variable name.
        ChannelProperties read;
        // Set beforehand to show that fromJson() leaves the colour alone: the JSON carries
        // #ff8000, yet #123456 stays.
        read.set_color(QColor("#123456"));
        read.fromJson(a.toJson());
        QCOMPARE(read.name(), a.name());
        QCOMPARE(read.displayMax(), 120.5);
        QCOMPARE(read.color(), QColor("#123456"));
        QCOMPARE(read.variableName(), QString());
        // A key of another type gives the JSON default.
        read.fromJson({{"name", 5}, {"interpolate", "no"}, {"decPlaces", "2"}});
        // Nothing is converted: the number 5 does not become a name, "no" does not switch
        // interpolate off, and "2" gives 0 and not 2.
        QCOMPARE(read.name(), QString());
        QVERIFY(read.interpolate());
        QCOMPARE(read.decPlaces(), 0);
    }

    void metaTypes()
    {
        registerChannelPropertiesMetaTypes();
        const QMetaType map = QMetaType::fromName("ChannelIdToProperties");
        QVERIFY(map.isValid());
        // The alias and the spelled-out template have to resolve to one meta type, or a lookup by
        // either name would give different types.
        QCOMPARE(map, QMetaType::fromName("QMap<KorvanId,ChannelProperties>"));
        QCOMPARE(map, QMetaType::fromType<ChannelIdToProperties>());

        ChannelProperties a;
        a.set_units("kPa");
        ChannelProperties b = a;
        b.set_variableName("differs");
        // The variants compare through the type's own equality, so the differing variableName does
        // not count here either.
        QCOMPARE(QVariant::fromValue(a), QVariant::fromValue(b));
        ChannelIdToProperties byId{{KorvanId(kCoolant), a}};
        QCOMPARE(QVariant::fromValue(byId).value<ChannelIdToProperties>().value(KorvanId(kCoolant)).units(),
                 QStringLiteral("kPa"));

        // The setters are invokable on the gadget.
        const QMetaObject& meta = ChannelProperties::staticMetaObject;
        QVERIFY(meta.indexOfMethod("set_decPlaces(int)") >= 0);
        QVERIFY(meta.method(meta.indexOfMethod("set_decPlaces(int)")).invokeOnGadget(&a, Q_ARG(int, 7)));
        QCOMPARE(a.decPlaces(), 7);
        QCOMPARE(meta.propertyCount(), 13);
    }

    void writesEachKindOfProperty_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("name") << "property string v"
                              << "Name" << QVariant("Coolant");
        QTest::newRow("units") << "property string v"
                               << "Units" << QVariant("°C");
        QTest::newRow("name with units") << "property string v"
                                         << "NameWithUnits" << QVariant("Coolant (°C)");
        QTest::newRow("decimal places, as int") << "property int v"
                                                << "DecPlaces" << QVariant(1);
        QTest::newRow("unknown id") << "property string v"
                                    << "Name" << QVariant("Unknown - 7 0");
    }

    void writesEachKindOfProperty()
    {
        QFETCH(QString, target);
        QFETCH(QString, kind);
        QFETCH(QVariant, expected);
        // The row's tag chooses the id. No row of the test database has id 7, so the element
        // writes a placeholder text instead of a name.
        const quint32 id = QByteArray(QTest::currentDataTag()) == "unknown id" ? 7u : kCoolant;
        // The chained arg() calls fill the lowest marker left each time: the target declaration,
        // the id, then the kind.
        auto root = create(QStringLiteral("import QtQml\nimport Korvan 1.0\nQtObject { %1; "
                                          "ChannelProperty on v { channelId: %2; property: ChannelProperty.%3 } }")
                               .arg(target)
                               .arg(id)
                               .arg(kind)
                               .toUtf8());
        QVERIFY(root);
        QCOMPARE(root->property("v"), expected);
    }

    void followsIdPropertyAndCatalogueChanges()
    {
        auto root = scene();
        QVERIFY(root);
        QCOMPARE(root->property("coolant").toString(), QStringLiteral("Coolant (°C)"));
        QCOMPARE(root->property("pressure").toString(), QStringLiteral("Oil Pressure (kPa)"));

        auto* source = root->findChild<ChannelProperty*>("coolantSource");
        QVERIFY(source);
        QVERIFY(source->set_property(ChannelProperty::Units));
        // The setter returns false when the value is already set, and true when it changes
        // something.
        QVERIFY(!source->set_property(ChannelProperty::Units));
        QCOMPARE(root->property("coolant").toString(), QStringLiteral("°C"));
        // The kind is still Units, so the new id alone turns the text from °C into kPa.
        QVERIFY(source->set_channelId(int(kPressure)));
        QCOMPARE(root->property("coolant").toString(), QStringLiteral("kPa"));
        // Back to the starting state, which the override checks below compare with.
        QVERIFY(source->set_property(ChannelProperty::NameWithUnits));
        QVERIFY(source->set_channelId(int(kCoolant)));

        // A units override rewrites the elements of that channel only.
        const int pressureWrites = root->property("pressureWrites").toInt();
        m_catalogue->overrideChannelUnit(101, "°F");
        QCOMPARE(root->property("coolant").toString(), QStringLiteral("Coolant (°F)"));
        QCOMPARE(root->property("pressureWrites").toInt(), pressureWrites);
        const int coolantWrites = root->property("coolantWrites").toInt();
        m_catalogue->overrideChannelUnit(103, "bar");
        QCOMPARE(root->property("pressure").toString(), QStringLiteral("Oil Pressure (bar)"));
        QCOMPARE(root->property("coolantWrites").toInt(), coolantWrites);

        // A language change reloads the catalogue: every element follows.
        m_catalogue->setLanguage("de_DE");
        // The names change with the language, while the unit overrides survive the reload. The
        // code "de_DE" finds the rows marked 'de'.
        QCOMPARE(root->property("coolant").toString(), QStringLiteral("Kühlmittel (°F)"));
        QCOMPARE(root->property("pressure").toString(), QStringLiteral("Öldruck (bar)"));
    }

    void catalogueDestroyedFirst()
    {
        auto root = scene();
        QVERIFY(root);
        auto* source = root->findChild<ChannelProperty*>("coolantSource");
        QVERIFY(source);
        // The QML objects stay alive here, the reverse of the order in cleanup().
        m_catalogue.reset();
        // Nothing of the old catalogue is used: the element writes "".
        QVERIFY(source->set_channelId(int(kPressure)));
        QCOMPARE(root->property("coolant").toString(), QString());

        // A catalogue published later is looked up again.
        publishNewCatalogue();
        // The id was left at kPressure, so this is a real change and makes the element write
        // again, now with the new catalogue.
        QVERIFY(source->set_channelId(int(kCoolant)));
        QCOMPARE(root->property("coolant").toString(), QStringLiteral("Coolant (°C)"));
        // Shows that the element listens to the new catalogue too, and does not merely read from
        // it once.
        m_catalogue->setLanguage("de");
        QCOMPARE(root->property("coolant").toString(), QStringLiteral("Kühlmittel (°C)"));
    }
};

VIRELOOP_TEST_MAIN(TstChannelProperty)
#include "tst_channelproperty.moc"
