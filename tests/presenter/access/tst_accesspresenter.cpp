#include <QSignalSpy>
#include <QTest>

#include "TestEnvironment.h"
#include "presenter/shell/AccessPresenter.h"

using AccessLevel::Level;

class TstAccessPresenter : public QObject
{
    Q_OBJECT

    static QString today() { return AccessPresenter::accessPrefix(QDate::currentDate()); }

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
        QVERIFY(seen.size() > 25);
    }

    void codes_data()
    {
        QTest::addColumn<int>("startLevel");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<int>("level");
        QTest::newRow("dealer") << 0 << "dealer" << 1;
        QTest::newRow("lowers from developer") << 3 << "dealer" << 1;
        QTest::newRow("developer") << 0 << "developer" << 3;
        QTest::newRow("capitals") << 0 << "OEM" << 0;
        QTest::newRow("oem then dealer: last grant decides") << 0 << "oem-dealer" << 1;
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
        access.changeAccessLevel(today());
        QString wrong = today();
        wrong[0] = wrong[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        QTest::ignoreMessage(QtInfoMsg, "Access code incorrect");
        access.changeAccessLevel(wrong + QStringLiteral("dealer"));
        QCOMPARE(spy.count(), 0);
        checkFlags(access, 0);
    }

    void oemSignalsOnTheWayToDealer()
    {
        AccessPresenter access;
        QSignalSpy oem(&access, &AccessPresenter::oemChanged);
        access.changeAccessLevel(today() + QStringLiteral("oemdealer"));
        QCOMPARE(oem.count(), 2);
        QCOMPARE(oem.at(0).at(0).toBool(), true);
        QCOMPARE(oem.at(1).at(0).toBool(), false);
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
