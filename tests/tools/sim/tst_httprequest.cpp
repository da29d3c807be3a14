/*
 * Checks two parsers on plain byte strings, without opening a socket: one reads the head of an
 * HTTP request, the other splits a multipart upload into its parts. Each _data function fills a
 * table, and Qt Test runs the function of the same name once for each row. A row holds the input
 * and the expected result, so a new case usually needs just a new row.
 */
#include <QTest>

#include "LocalHttpServer.h"
#include "MultipartForm.h"
#include "TestEnvironment.h"

// Lets the enum be a column of test data, which Qt Test stores by meta-type.
Q_DECLARE_METATYPE(sim::RequestHead::State)

// How the local HTTP server reads the start of a connection, and the upload
// forms the crash-report server takes apart.
class TstHttpRequest : public QObject
{
    Q_OBJECT

private slots:
    void heads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<sim::RequestHead::State>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("bodyBytes");
        using State = sim::RequestHead::State;
        // Incomplete is not an error, so the status stays 0: the rest of the head may still
        // arrive.
        QTest::newRow("no blank line yet")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n") << State::Incomplete << 0 << qint64(0);
        QTest::newRow("no body") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << State::Complete << 0
                                 << qint64(0);
        // bodyBytes is the announced length, not what has arrived: 2 of the 12 bytes are here and
        // 10 are still to come.
        QTest::newRow("length") << QByteArray("POST /upload HTTP/1.1\r\nContent-Length: 12\r\n\r\nab")
                                << State::Complete << 0 << qint64(12);
        QTest::newRow("chunked") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                 << State::Refused << 411 << qint64(0);
        QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n")
                                         << State::Refused << 400 << qint64(0);
        // Qt's own number conversion accepts a leading plus, so this case needs a check beyond a
        // plain conversion.
        QTest::newRow("signed length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\n") << State::Refused
                                       << 400 << qint64(0);
        QTest::newRow("text length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: ten\r\n\r\n") << State::Refused
                                     << 400 << qint64(0);
        // 64 MiB is 67108864 bytes, so this is one byte over. The refusal comes from the header
        // alone, before a body byte arrives.
        QTest::newRow("over 64 MiB") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 67108865\r\n\r\n")
                                     << State::Refused << 413 << qint64(0);
        // 71680 bytes of header value and still no blank line: past the limit the answer is a
        // refusal, not Incomplete, so the wait for the end of the head is bounded.
        QTest::newRow("head over 64 KiB")
            << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(70 * 1024, 'a') << State::Refused << 431 << qint64(0);
    }

    void heads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(sim::RequestHead::State, state);
        QFETCH(int, status);
        QFETCH(qint64, bodyBytes);
        sim::HttpRequest request;
        const sim::RequestHead head = sim::readRequestHead(bytes, request);
        QCOMPARE(head.state, state);
        QCOMPARE(head.status, status);
        QCOMPARE(head.bodyBytes, bodyBytes);
        // headBytes includes the blank line, so the body starts right at that offset.
        if (state == sim::RequestHead::State::Complete)
            QCOMPARE(bytes.left(head.headBytes).right(4), QByteArray("\r\n\r\n"));
    }

    void forms_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("parts"); // -1: not a form
        // The data holds a line break of its own, which a parser that splits at each line break
        // would cut.
        const QByteArray part = "--b1\r\nContent-Disposition: form-data; name=\"file\"; filename=\"r.zip\"\r\n"
                                "Content-Type: application/zip\r\n\r\nPK\r\n\x03";
        QTest::newRow("one part") << part + "\r\n--b1--\r\n" << 1;
        QTest::newRow("two parts") << part + "\r\n--b1\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n--b1--"
                                   << 2;
        // A form without its end is refused as a whole; the part already read is not returned.
        QTest::newRow("no closing delimiter") << part + "\r\n" << -1;
        QTest::newRow("other boundary") << QByteArray("--b2\r\n\r\nx\r\n--b2--") << -1;
        QTest::newRow("bad part head") << QByteArray("--b1\r\nno colon\r\n\r\nx\r\n--b1--") << -1;
    }

    void forms()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, parts);
        const auto form = sim::parseMultipartForm("multipart/form-data; boundary=b1", body);
        // Keeps a refused form (-1) apart from a form with no parts (0).
        QCOMPARE(form ? int(form->size()) : -1, parts);
        if (parts > 0) {
            QCOMPARE(form->at(0).name, QByteArray("file"));
            QCOMPARE(form->at(0).fileName, QByteArray("r.zip"));
            QCOMPARE(form->at(0).contentType, QByteArray("application/zip"));
            // Line breaks inside the data are data.
            QCOMPARE(form->at(0).data, QByteArray("PK\r\n\x03"));
        }
        QVERIFY(!sim::parseMultipartForm("text/plain", body));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstHttpRequest)
#include "tst_httprequest.moc"
