/*
 * Checks the connections that the wiring functions make between the settings, the telemetry client
 * and the toasts. Settings are copied into the client when it is wired, and from then on changes
 * flow only from client to settings. Client errors travel on to the shared toast manager. No
 * service is needed, because the cases set properties and emit signals directly.
 */
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "SettingsPresenter.h"
#include "links/TelemetryClient.h"
#include "TestEnvironment.h"
#include "Wiring.h"
#include "platform/CredentialStore.h"
#include "presenter/shell/ToastManager.h"

class TestTelemetryWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSettings without arguments finds its store through these two names, so they are set
        // before a presenter is created.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
        QCoreApplication::setApplicationName(QStringLiteral("Vireloop"));
    }

    void settingsCopiedInAndWrittenBack()
    {
        // Keeps the password in memory, and is declared first so that it outlives the presenter
        // that points to it.
        platform::MemoryCredentialStore credentials;
        SettingsPresenter settings(&credentials);
        settings.set_host(QStringLiteral("vehicle.example:8765"));
        settings.set_username(QStringLiteral("ann"));
        settings.set_password(QStringLiteral("secret"));
        settings.set_useSSL(true);

        TelemetryClient client;
        wiring::connectTelemetrySettings(settings, client);
        QCOMPARE(client.host(), QStringLiteral("vehicle.example:8765"));
        QCOMPARE(client.username(), QStringLiteral("ann"));
        QCOMPARE(client.password(), QStringLiteral("secret"));
        QVERIFY(client.useSSL());

        // The user name is left out on purpose of the later check: it must still be "ann" there.
        client.set_host(QStringLiteral("127.0.0.1:8765"));
        client.set_password(QStringLiteral("other"));
        client.set_useSSL(false);
        QCOMPARE(settings.host(), QStringLiteral("127.0.0.1:8765"));
        QCOMPARE(settings.password(), QStringLiteral("other"));
        QVERIFY(!settings.useSSL());

        // One way: a later change of the store does not reach the client.
        settings.set_username(QStringLiteral("bob"));
        QCOMPARE(client.username(), QStringLiteral("ann"));
    }

    void errorsBecomeToasts()
    {
        TelemetryClient client;
        wiring::connectTelemetryToasts(client);
        QSignalSpy toasts(&ToastManager::instance(), &ToastManager::toastRequested);
        // Emitting the signal by hand stands for a failed connection; the wiring adds the prefix
        // and the error type.
        emit client.errorOccurred(QStringLiteral("Connection timed out"));
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Telemetry error: Connection timed out"));
        QCOMPARE(toasts.first().at(1).toInt(), int(ToastManager::Error));
    }
};

VIRELOOP_TEST_MAIN(TestTelemetryWiring)
#include "tst_telemetrywiring.moc"
