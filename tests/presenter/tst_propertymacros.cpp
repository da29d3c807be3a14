/*
 * Checks what the property macros generate, using a small QObject with three writable properties
 * and one read-only one. The setters return whether the value changed, and the tests compare that
 * result with the number of change signals for doubles, strings and pointers. The last test looks
 * at the same members through the meta-object.
 */
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

#include "TestEnvironment.h"
#include "core/PropertyMacros.h"

class Sample : public QObject
{
    Q_OBJECT
    KV_PROPERTY(double, level, 0.0)
    KV_PROPERTY(QString, host, {})
    KV_PROPERTY(QObject*, peer, nullptr)
    KV_READONLY_PROPERTY(bool, connected, false)

public:
    // The read-only property offers no write accessor or slot through the meta-object, so the
    // value is changed from inside the class.
    void markConnected(bool c) { set_connected(c); }
};

class TstPropertyMacros : public QObject
{
    Q_OBJECT

private slots:
    void setterEmitsOnlyOnChange()
    {
        Sample s;
        QSignalSpy spy(&s, &Sample::levelChanged);
        QVERIFY(!s.set_level(0.0));
        // -0.0 compares equal to 0.0, so the sign of zero alone is no change.
        QVERIFY(!s.set_level(-0.0));
        QVERIFY(s.set_level(2.5));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), 2.5);
        QCOMPARE(s.level(), 2.5);
    }

    void nanAlwaysChanges()
    {
        Sample s;
        QSignalSpy spy(&s, &Sample::levelChanged);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(s.set_level(nan));
        // NaN is unequal even to itself, so setting it again counts as a change and emits a second
        // time.
        QVERIFY(s.set_level(nan));
        QCOMPARE(spy.count(), 2);
    }

    void stringsCompareByValue()
    {
        Sample s;
        QSignalSpy spy(&s, &Sample::hostChanged);
        QVERIFY(!s.set_host(QStringLiteral("")));
        QVERIFY(s.set_host(QStringLiteral("a")));
        // The comparison is case-sensitive, so going from "a" to "A" emits.
        QVERIFY(s.set_host(QStringLiteral("A")));
        QCOMPARE(spy.count(), 2);
    }

    void pointersCompareByAddress()
    {
        Sample s;
        QObject other;
        QSignalSpy spy(&s, &Sample::peerChanged);
        QVERIFY(s.set_peer(&other));
        QVERIFY(!s.set_peer(&other));
        QVERIFY(s.set_peer(nullptr));
        QCOMPARE(spy.count(), 2);
        // Clearing the pointer is a change like the others, and its signal carries null.
        QCOMPARE(spy.at(1).at(0).value<QObject*>(), nullptr);
    }

    void metaObjectSeesTheConvention()
    {
        Sample s;
        const QMetaObject* mo = s.metaObject();
        const QMetaProperty host = mo->property(mo->indexOfProperty("host"));
        QVERIFY(host.isWritable());
        QCOMPARE(host.notifySignal().name(), QByteArray("hostChanged"));
        QVERIFY(mo->indexOfSlot("set_host(QString)") >= 0);
        const QMetaProperty connected = mo->property(mo->indexOfProperty("connected"));
        QVERIFY(!connected.isWritable());
        // A negative index means that no such slot is registered.
        QVERIFY(mo->indexOfSlot("set_connected(bool)") < 0);

        QSignalSpy spy(&s, &Sample::connectedChanged);
        QVERIFY(s.setProperty("host", QStringLiteral("h")));
        QCOMPARE(s.host(), QStringLiteral("h"));
        // Not writable from outside, but still notifying: a change made by the class itself emits
        // connectedChanged once.
        s.markConnected(true);
        QCOMPARE(spy.count(), 1);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstPropertyMacros)
#include "tst_propertymacros.moc"
