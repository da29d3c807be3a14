/*
 * Drives an AccessPresenter with typed codes, forced levels and QML expressions, and checks level,
 * flags, signals and log lines. A code is the four-digit prefix of the day followed by words that
 * grant levels; the tests get the prefix from accessPrefix() and do not spell it out. All ways in
 * end at one level number from which the four flags follow, so checkFlags serves codes and forced
 * levels alike.
 */
#include <QDateTime>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTest>

#include "ManualClock.h"
#include "MessageLog.h"
#include "TestEnvironment.h"
#include "presenter/shell/AccessPresenter.h"

using AccessLevel::Level;

class TstAccessPresenter : public QObject
{
    Q_OBJECT

    static QString today() { return AccessPresenter::accessPrefix(QDate::currentDate()); }

    // The flags add up: level 3 means dealer, oem and developer are on and internal is off. A
    // failing QCOMPARE returns from this helper only, so the calling test records the failure but
    // runs on.
    static void checkFlags(const AccessPresenter& a, int level)
    {
        QCOMPARE(a.level(), level);
        QCOMPARE(a.dealer(), level >= 1);
        QCOMPARE(a.oem(), level >= 2);
        QCOMPARE(a.developer(), level >= 3);
        QCOMPARE(a.internal(), level >= 4);
    }

private slots:
    void prefixIsFourDigitsOfTheDay()
    {
        const QString prefix = AccessPresenter::accessPrefix(QDate(2026, 12, 21));
        QCOMPARE(prefix.size(), 4);
        QVERIFY(prefix.toInt() >= 0);
        QCOMPARE(AccessPresenter::accessPrefix(QDate(2026, 12, 21)), prefix);
        // Different days give different prefixes (over a month, nearly all distinct).
        QSet<QString> seen;
        for (int d = 1; d <= 30; ++d)
            seen.insert(AccessPresenter::accessPrefix(QDate(2026, 11, d)));
        // Leaves room for four collisions among the 30 days.
        QVERIFY(seen.size() > 25);
    }

    // Each row forces startLevel, enters today's prefix plus rest, and expects level afterwards.
    void codes_data()
    {
        QTest::addColumn<int>("startLevel");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<int>("level");
        QTest::newRow("dealer") << 0 << "dealer" << 1;
        QTest::newRow("lowers from developer") << 3 << "dealer" << 1;
        QTest::newRow("developer") << 0 << "developer" << 3;
        // Words are matched by case, so this one grants nothing.
        QTest::newRow("capitals") << 0 << "OEM" << 0;
        // Passes through level 2 and ends at 1.
        QTest::newRow("oem then dealer: last grant decides") << 0 << "oem-dealer" << 1;
        // Starts at 2, so that "unchanged" can be told from a fall back to 0.
        QTest::newRow("no word") << 2 << "xyz" << 2;
    }

    void codes()
    {
        QFETCH(int, startLevel);
        QFETCH(QString, rest);
        QFETCH(int, level);
        AccessPresenter access;
        access.forceAccessLevel(Level(startLevel));
        access.changeAccessLevel(today() + rest);
        checkFlags(access, level);
    }

    void wrongOrShortCodesChangeNothing()
    {
        AccessPresenter access;
        QSignalSpy spy(&access, &AccessPresenter::levelChanged);
        // The bare prefix is no wrong code: it logs nothing, so no message is announced here.
        access.changeAccessLevel(today());
        QString wrong = today();
        // Gives a different first digit on any day: 4711 would become 0711, and 0711 would become
        // 1711.
        wrong[0] = wrong[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        // Must come before the call that logs; the test also fails if the message never arrives.
        QTest::ignoreMessage(QtInfoMsg, "Access code incorrect");
        access.changeAccessLevel(wrong + QStringLiteral("dealer"));
        QCOMPARE(spy.count(), 0);
        checkFlags(access, 0);
    }

    void oemSignalsOnTheWayToDealer()
    {
        AccessPresenter access;
        QSignalSpy oem(&access, &AccessPresenter::oemChanged);
        // Each word is granted in turn, so the level goes 0, 2, 1 and the oem flag turns on and
        // off again, one signal each.
        access.changeAccessLevel(today() + QStringLiteral("oemdealer"));
        QCOMPARE(oem.count(), 2);
        QCOMPARE(oem.at(0).at(0).toBool(), true);
        QCOMPARE(oem.at(1).at(0).toBool(), false);
    }

    // Only forcing logs; a short code and the clearing say nothing.
    void logLines()
    {
        // Made before the presenter, whose constructor already logs a line.
        vireloop::test::MessageLog log;
        AccessPresenter access;
        QCOMPARE(log.texts(), QStringList{QStringLiteral("Forcing access level to AccessLevel::Level::All")});

        QSignalSpy level(&access, &AccessPresenter::levelChanged);
        // Forcing the level it already has still logs, but sends no levelChanged.
        access.forceAccessLevel(Level::All);
        access.changeAccessLevel(today());
        access.clearAccessLevel();
        // One line from the constructor and one from the forced level.
        QCOMPARE(log.texts().size(), 2);
        QCOMPARE(level.count(), 0);

        access.changeAccessLevel(today() + QStringLiteral("oem"));
        // Skips those two lines. A granted word logs twice, since the grant is followed by the
        // forcing of its level.
        QCOMPARE(log.texts().mid(2),
                 (QStringList{QStringLiteral("Access granted OEM"),
                              QStringLiteral("Forcing access level to AccessLevel::Level::OEM")}));
    }

    // The day is the clock's local date at each call: a code of yesterday
    // stops working at midnight.
    void codeOfTheDayEndsAtMidnight()
    {
        vireloop::test::ManualClock clock;
        const QDate day(2026, 3, 14);
        // One second before midnight, local time; the advance by 2000 ms below leads to 00:00:01
        // of the next day.
        clock.setWallMs(QDateTime(day, QTime(23, 59, 59)).toMSecsSinceEpoch());
        AccessPresenter access(nullptr, &clock);
        const QString code = AccessPresenter::accessPrefix(day) + QStringLiteral("dealer");
        // With equal prefixes on both days the refusal below would prove nothing.
        QVERIFY(AccessPresenter::accessPrefix(day) != AccessPresenter::accessPrefix(day.addDays(1)));
        access.changeAccessLevel(code);
        QCOMPARE(access.level(), 1);

        // Back to 0, or the level 1 of the first entry would hide whether the second was refused.
        access.clearAccessLevel();
        clock.advance(2000);
        QTest::ignoreMessage(QtInfoMsg, "Access code incorrect");
        access.changeAccessLevel(code);
        QCOMPARE(access.level(), 0);
        // The short "dev" is enough for level 3.
        access.changeAccessLevel(AccessPresenter::accessPrefix(day.addDays(1)) + QStringLiteral("dev"));
        QCOMPARE(access.level(), 3);
    }

    // Any number is taken; the flags follow the comparisons.
    void levelsOutsideTheTable()
    {
        AccessPresenter access;
        QTest::ignoreMessage(QtInfoMsg, "Forcing access level to AccessLevel::Level(7)");
        // A number without an enumerator is logged as the number itself.
        access.forceAccessLevel(Level(7));
        checkFlags(access, 7);
        QVERIFY(access.hasAccess(Level::Internal));

        access.forceAccessLevel(Level(-1));
        checkFlags(access, -1);
        // Even All is refused, because -1 is below 0.
        QVERIFY(!access.hasAccess(Level::All));
    }

    void qmlReachesTheSlotsWithNumbers()
    {
        AccessPresenter access;
        QCOMPARE(QMetaType::fromName("AccessLevel::Level"), QMetaType::fromType<AccessLevel::Level>());
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("access"), &access);
        // Returns the value together with the error flag, so one comparison checks both.
        const auto run = [&](const QString& code) {
            QQmlExpression expression(engine.rootContext(), nullptr, code);
            const QVariant result = expression.evaluate();
            return std::make_pair(result, expression.hasError());
        };
        // The level stays at 2 for the expressions that follow; they build on this one.
        QCOMPARE(run(QStringLiteral("access.forceAccessLevel(2); access.level")), std::make_pair(QVariant(2), false));
        QCOMPARE(run(QStringLiteral("access.hasAccess(3)")), std::make_pair(QVariant(false), false));
        QCOMPARE(run(QStringLiteral("access.hasAccess(2) && access.oem && !access.developer")),
                 std::make_pair(QVariant(true), false));
        // The property is read-only for QML: the assignment raises an error and the level remains
        // 2.
        QCOMPARE(run(QStringLiteral("access.level = 4")).second, true);
        QCOMPARE(access.level(), 2);
    }

    void hasAccessAndClear()
    {
        AccessPresenter access;
        access.setBetaMode(true);
        access.forceAccessLevel(Level::Developer);
        QVERIFY(access.hasAccess(Level::OEM));
        QVERIFY(access.hasAccess(Level::All));
        QVERIFY(!access.hasAccess(Level::Internal));

        QSignalSpy level(&access, &AccessPresenter::levelChanged);
        QSignalSpy beta(&access, &AccessPresenter::betaChanged);
        access.forceAccessLevel(Level::Developer);
        QCOMPARE(level.count(), 0);
        // Takes back the level, 3 to 0, and the beta mode as well, with one signal each.
        access.clearAccessLevel();
        QCOMPARE(level.count(), 1);
        QCOMPARE(beta.count(), 1);
        QVERIFY(!access.beta());
        checkFlags(access, 0);
        QVERIFY(access.hasAccess(Level::All));
        QVERIFY(!access.hasAccess(Level::Dealer));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstAccessPresenter)
#include "tst_accesspresenter.moc"
