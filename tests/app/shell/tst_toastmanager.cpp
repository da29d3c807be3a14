/*
 * Checks that a toast request turns into one toastRequested signal with message, type and
 * duration, and that omitted arguments get their defaults. The manager is a single shared instance
 * that outlives the cases, so each case creates its own spy and counts only the signals sent from
 * then on.
 */
#include <QSignalSpy>
#include <QTest>

#include "TestEnvironment.h"
#include "presenter/shell/ToastManager.h"

class TstToastManager : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data()
    {
        QTest::addColumn<int>("arguments");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("duration");
        // Without further arguments a toast has type 3 and lasts 6000; the next row shows that
        // giving a type leaves the duration at its default.
        QTest::newRow("message only") << 1 << 3 << 6000;
        QTest::newRow("message and type") << 2 << 1 << 6000;
        QTest::newRow("all three") << 3 << 2 << 2000;
    }

    // Called by name, as QML calls it, with trailing arguments left out.
    void defaults()
    {
        QFETCH(int, arguments);
        QFETCH(int, type);
        QFETCH(int, duration);
        ToastManager& toasts = ToastManager::instance();
        QSignalSpy spy(&toasts, &ToastManager::toastRequested);
        const QString message = QStringLiteral("Telemetry connected");
        bool ok = false;
        // invokeMethod() finds the shorter signatures that moc generates for default arguments. It
        // returns false when no signature matches, which the check of ok reports.
        if (arguments == 1)
            ok = QMetaObject::invokeMethod(&toasts, "show", Q_ARG(QString, message));
        else if (arguments == 2)
            ok = QMetaObject::invokeMethod(&toasts, "show", Q_ARG(QString, message),
                                           Q_ARG(ToastManager::Type, ToastManager::Warning));
        else
            ok = QMetaObject::invokeMethod(&toasts, "show", Q_ARG(QString, message),
                                           Q_ARG(ToastManager::Type, ToastManager::Error), Q_ARG(int, 2000));
        QVERIFY(ok);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0), (QVariantList{message, type, duration}));
    }

    void repeatedRequestsAreNotMerged()
    {
        QSignalSpy spy(&ToastManager::instance(), &ToastManager::toastRequested);
        // An empty text is still a request, and an identical second one gives a second signal.
        ToastManager::instance().show(QString());
        ToastManager::instance().show(QString());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(&ToastManager::instance(), &ToastManager::instance());
    }
};

VIRELOOP_TEST_MAIN_CORE(TstToastManager)
#include "tst_toastmanager.moc"
