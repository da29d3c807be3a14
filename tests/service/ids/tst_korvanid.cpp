/*
 * Pins down how 32-bit identifiers split into bit fields and how they behave inside Qt: ordering,
 * hashing, debug text, meta-type names, variants and QML. Two table-driven tests feed raw numbers
 * to KorvanId and KorvanEnum and compare every field, and the other tests build identifiers from
 * raw values and check one Qt facility each. The recurring rule is that the raw value counts as
 * unsigned, so values with bit 31 set appear wherever a signed reading would give a different
 * result. The meta-type test depends on the order of its calls, because names can be looked up
 * only after registration.
 */
#include <QMap>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>
#include <QtTest>

#include "TestEnvironment.h"
#include "core/KorvanEnum.h"
#include "core/KorvanId.h"
#include "core/LiveValueBatch.h"

// Carries an identifier to QML through a signal, as the channel catalogue does.
class IdEmitter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void idSent(KorvanId id);
};

class TestKorvanId : public QObject
{
    Q_OBJECT

private slots:
    void idFields_data();
    void idFields();
    void enumFields_data();
    void enumFields();
    void orderIsUnsigned();
    void hashIsThatOfRaw();
    void debugTexts();
    void metaTypeNames();
    void variantsCompareByRaw();
    void qmlReadsRaw();
};

// Together the rows fix the layout: bits 0-15 base ID, 16-23 index, 24 version, 25-27 device, 28
// user, 29 event, 30 string. For example 16842858 is 0x0101006A: base 0x6A = 106, index 1, version
// 1. Bit 31 belongs to no field but must survive in raw().
void TestKorvanId::idFields_data()
{
    QTest::addColumn<uint>("raw");
    QTest::addColumn<uint>("baseId");
    QTest::addColumn<uint>("index");
    QTest::addColumn<uint>("version");
    QTest::addColumn<uint>("device");
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("event");
    QTest::addColumn<bool>("string");

    QTest::newRow("none") << 0u << 0u << 0u << 0u << 0u << false << false << false;
    QTest::newRow("base 100 v1") << 16777316u << 100u << 0u << 1u << 0u << false << false << false;
    QTest::newRow("base 106 index 1") << 16842858u << 106u << 1u << 1u << 0u << false << false << false;
    QTest::newRow("event base 2") << 553648130u << 2u << 0u << 1u << 0u << false << true << false;
    QTest::newRow("device bits") << 0x0E000000u << 0u << 0u << 0u << 7u << false << false << false;
    QTest::newRow("user") << 0x1100FFFFu << 0xFFFFu << 0u << 1u << 0u << true << false << false;
    QTest::newRow("string") << 0x40FF0001u << 1u << 255u << 0u << 0u << false << false << true;
    QTest::newRow("bit 31 alone") << 0x80000000u << 0u << 0u << 0u << 0u << false << false << false;
    QTest::newRow("all bits") << 0xFFFFFFFFu << 0xFFFFu << 255u << 1u << 7u << true << true << true;
}

void TestKorvanId::idFields()
{
    QFETCH(uint, raw);
    const KorvanId id(raw);
    QCOMPARE(id.raw(), raw);
    // QTEST compares with the column of that name and needs the same type on both sides, hence the
    // cast to uint.
    QTEST(uint(id.baseId()), "baseId");
    QTEST(id.index(), "index");
    QTEST(id.version(), "version");
    QTEST(id.device(), "device");
    QTEST(id.user(), "user");
    QTEST(id.event(), "event");
    QTEST(id.string(), "string");
}

// Bits 0-19 are the ID and bit 20 is the user flag. Bits 21-31 must not leak into either, which
// the last row checks with 0xFFE00000.
void TestKorvanId::enumFields_data()
{
    QTest::addColumn<uint>("raw");
    QTest::addColumn<uint>("enumId");
    QTest::addColumn<bool>("user");

    QTest::newRow("none") << 0u << 0u << false;
    QTest::newRow("fixed 12") << 12u << 12u << false;
    // The parentheses are needed: the stream operator << binds tighter than |. The value is
    // 0x10000C.
    QTest::newRow("user 12") << (12u | 1u << 20) << 12u << true;
    QTest::newRow("widest id") << 0xFFFFFu << 0xFFFFFu << false;
    QTest::newRow("reserved bits only") << 0xFFE00000u << 0u << false;
}

void TestKorvanId::enumFields()
{
    QFETCH(uint, raw);
    const KorvanEnum id(raw);
    QCOMPARE(id.raw(), raw);
    QTEST(id.enumId(), "enumId");
    QTEST(id.user(), "user");
}

void TestKorvanId::orderIsUnsigned()
{
    // As signed numbers 0x80000000 would be negative and sort first.
    QVERIFY(KorvanId(0x7FFFFFFFu) < KorvanId(0x80000000u));
    QVERIFY(KorvanEnum(0x7FFFFFFFu) < KorvanEnum(0x80000000u));
    QVERIFY(KorvanId() < KorvanId(1));

    QMap<KorvanId, int> map;
    // Inserted from largest to smallest, so the sorted keys cannot come from insertion order.
    map.insert(KorvanId(0x80000001u), 3);
    map.insert(KorvanId(16777316u), 2);
    map.insert(KorvanId(), 1);
    QCOMPARE(map.keys(), (QList<KorvanId>{KorvanId(), KorvanId(16777316u), KorvanId(0x80000001u)}));
}

void TestKorvanId::hashIsThatOfRaw()
{
    for (const uint raw : {0u, 16777316u, 0x80000000u, 0xFFFFFFFFu}) {
        // Equality must hold with the seed as well, so an identifier and its raw number hash alike
        // in any container.
        QCOMPARE(qHash(KorvanId(raw), 0), qHash(raw, 0));
        QCOMPARE(qHash(KorvanId(raw), 77), qHash(raw, 77));
        QCOMPARE(qHash(KorvanEnum(raw), 77), qHash(raw, 77));
    }
    const QSet<KorvanId> set{KorvanId(5), KorvanId(5), KorvanId(0)};
    QCOMPARE(set.size(), 2);
}

void TestKorvanId::debugTexts()
{
    QString text;
    // The temporary QDebug ends with the statement, which completes the text. Its automatic
    // spacing must continue after each identifier, hence the space at the end of the expected
    // string.
    QDebug(&text) << "a" << KorvanId(16777316u) << "b" << KorvanEnum(12u | 1u << 20) << "c";
    QCOMPARE(text, QStringLiteral("a (baseID=100, index=0, user=false, version=1) b KorvanEnum(id=12, user=true) c "));

    text.clear();
    // With nospace() the two identifiers must touch: printing the first may not switch spacing
    // back on for the second.
    QDebug(&text).nospace() << KorvanId() << KorvanId(0x11FF0007u) << "|";
    QCOMPARE(text,
             QStringLiteral("(baseID=0, index=0, user=false, version=0)(baseID=7, index=255, user=true, version=1)|"));
}

void TestKorvanId::metaTypeNames()
{
    QCOMPARE(QMetaType::fromType<KorvanId>().name(), "KorvanId");
    QCOMPARE(QMetaType::fromType<KorvanEnum>().name(), "KorvanEnum");
    QCOMPARE(QMetaType::fromType<LiveValue>().name(), "std::pair<KorvanId,QVariant>");
    QCOMPARE(QMetaType::fromType<LiveValueList>().name(), "QList<std::pair<KorvanId,QVariant>>");
    QCOMPARE(QMetaType::fromType<QList<KorvanId>>().name(), "QList<KorvanId>");

    // First use registers the name; the second name needs the explicit call.
    const QMetaType list = QMetaType::fromType<LiveValueList>();
    // Asking for the ID is what registers the type; the lookup by name below would not be sure to
    // find it without this line.
    QVERIFY(list.id() > 0);
    QCOMPARE(QMetaType::fromName("QList<std::pair<KorvanId,QVariant>>"), list);
    registerLiveValueListAlias();
    QCOMPARE(QMetaType::fromName("QVector<QPair<KorvanId,QVariant>>"), list);

    // Generic code can then walk the list as a list of variants.
    QVERIFY(QMetaType::canConvert(list, QMetaType::fromType<QVariantList>()));
}

void TestKorvanId::variantsCompareByRaw()
{
    QCOMPARE(QVariant::fromValue(KorvanId(42)), QVariant::fromValue(KorvanId(42)));
    QVERIFY(QVariant::fromValue(KorvanId(42)) != QVariant::fromValue(KorvanId(43)));
    // Greater, not Less: variants follow the unsigned order too.
    QCOMPARE(QVariant::compare(QVariant::fromValue(KorvanId(0x80000000u)), QVariant::fromValue(KorvanId(1))),
             QPartialOrdering::Greater);
    QCOMPARE(QVariant::fromValue(KorvanEnum(7)), QVariant::fromValue(KorvanEnum(7)));

    QString text;
    QDebug(&text) << QVariant::fromValue(KorvanId(553648130u));
    QCOMPARE(text, QStringLiteral("QVariant(KorvanId, (baseID=2, index=0, user=false, version=1)) "));
}

void TestKorvanId::qmlReadsRaw()
{
    QQmlEngine engine;
    IdEmitter emitter;
    // Must be set before the component is created, since the Connections object looks up "emitter"
    // by this name.
    engine.rootContext()->setContextProperty(QStringLiteral("emitter"), &emitter);
    QQmlComponent component(&engine);
    // The handler stores raw, then tries to overwrite it; the catch is there because writing to a
    // read-only property may throw. If the write took effect, seen becomes -2, and if the signal
    // never arrives it stays -1, so both failures can be told apart.
    component.setData(R"(
        import QtQml
        QtObject {
            property var seen: -1
            property var connections: Connections {
                target: emitter
                function onIdSent(id) {
                    seen = id.raw
                    try { id.raw = 1 } catch (e) {}
                    if (id.raw !== seen) seen = -2
                }
            }
        })",
                      QUrl());
    // Declared last, so the QML objects are destroyed before the emitter and the engine they use.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));

    // 0x80000005 is 2147483653, beyond a signed int, so a signed conversion on the way to QML
    // would show up as a negative number. The comparison uses double, JavaScript's number type,
    // which holds it exactly.
    emit emitter.idSent(KorvanId(0x80000005u));
    QCOMPARE(root->property("seen").toDouble(), double(0x80000005u));
}

VIRELOOP_TEST_MAIN_CORE(TestKorvanId)
#include "tst_korvanid.moc"
