/*
 * Checks two helpers that need no network: one writes credentials into a request header, the other
 * turns a socket error code into the text shown to the user. Each test calls its helper directly
 * and compares the whole result, so a change of wording has to be made here as well.
 */
#include <QNetworkRequest>
#include <QTest>

#include "TestEnvironment.h"
#include "links/WebSocketConventions.h"

class TstWebSocketConventions : public QObject
{
    Q_OBJECT

private slots:
    void authorizationIsRawUtf8()
    {
        QNetworkRequest request;
        websocket::setAuthorization(request, QStringLiteral("vän"), QStringLiteral("p:w d"));
        // The ä becomes the two bytes c3 a4, and the colon and space inside the password stay
        // unescaped.
        QCOMPARE(request.rawHeader("Authorization"), QByteArray("Bearer v\xc3\xa4n:p:w d"));
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << int(QAbstractSocket::ConnectionRefusedError)
                                 << QStringLiteral("Connection refused \u2014 check credentials or server address");
        QTest::newRow("closed") << int(QAbstractSocket::RemoteHostClosedError)
                                << QStringLiteral("Connection rejected \u2014 check credentials or server status");
        // The host text is inserted as passed in, port included.
        QTest::newRow("host with port") << int(QAbstractSocket::HostNotFoundError)
                                        << QStringLiteral("Host not found: nowhere.invalid:8443");
        QTest::newRow("timeout") << int(QAbstractSocket::SocketTimeoutError) << QStringLiteral("Connection timed out");
        QTest::newRow("network") << int(QAbstractSocket::NetworkError) << QStringLiteral("Network unreachable");
        QTest::newRow("ssl") << int(QAbstractSocket::SslHandshakeFailedError)
                             << QStringLiteral("SSL error \u2014 try toggling the SSL setting");
        // A code without a text of its own falls back to the socket's message.
        QTest::newRow("other") << int(QAbstractSocket::ProxyAuthenticationRequiredError)
                               << QStringLiteral("socket says so");
    }

    void errorTexts()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        // Each row passes the same host and fallback, so the fixed texts are also shown to ignore
        // them.
        QCOMPARE(websocket::socketErrorText(QAbstractSocket::SocketError(error), QStringLiteral("nowhere.invalid:8443"),
                                            QStringLiteral("socket says so")),
                 text);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstWebSocketConventions)
#include "tst_websocketconventions.moc"
