/*
 * Sends crash reports from start to end over local HTTP and compares what the user was told with
 * the requests that arrived. One server plays both the device and the upload target, and it
 * answers from the test thread's event loop, so that loop has to keep turning while a transfer
 * runs on another thread. The fields of the test class steer the answers and are put back before
 * each test. libcurl is set up once for the run, and its count of active uses tells when a
 * transfer has let go of it.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <future>

#include <sys/resource.h>

#include "LocalHttpServer.h"
#include "MessageLog.h"
#include "MultipartForm.h"
#include "SignalWait.h"
#include "TestEnvironment.h"
#include "platform/CurlGlobal.h"
#include "platform/SystemInfo.h"
#include "service/crashreport/AsyncCrashSender.h"
#include "service/crashreport/CrashReporter.h"

using vireloop::test::EventuallyMs;
using vireloop::test::MessageLog;

namespace {

// The tests compare whole sequences of these texts. The first two report progress and the other
// three end a transfer, a split that transfer relies on to know when to stop waiting.
const QString kDownloading = QStringLiteral("Downloading Crash Report from Device");
const QString kUploading = QStringLiteral("Uploading Crash Report to Server");
const QString kDownloadFailed = QStringLiteral("Download Failed");
const QString kUploadFailed = QStringLiteral("Upload Failed");
const QString kComplete = QStringLiteral("Complete");
// 64 hex digits in mixed case. The table of refused tokens is made by shortening or spoiling this
// one.
const QString kToken = QStringLiteral("0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef");

// A fixed pattern, so equal sizes give equal bytes and a shifted or cut copy shows. Byte 1 is 131;
// byte 7 is 917 + 1 = 918, of which the low eight bits are 150. Zero bytes occur as well, as they
// do in a real archive.
QByteArray reportBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

// Keeps only the messages meant for the user, in the order they were logged.
QStringList told(const MessageLog& log)
{
    return log.texts(QStringLiteral("displayToUser"));
}

// Runs a blocking transfer on a thread of its own while the test's servers
// go on answering on this one.
bool offThread(const std::function<bool()>& transfer)
{
    // launch::async is needed: under the default policy the call may be put off until get, and the
    // loop below would then never see it ready.
    auto result = std::async(std::launch::async, transfer);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

// A port on which nothing listens.
quint16 closedPort()
{
    // Port 0 makes the system pick a free port. The server closes when the function returns, so a
    // connection to that port is then refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

// A device and a crash-report server on one local port: GET /report.zip
// answers with the report, POST /upload takes it; every request is kept.
class TstCrashReporter : public QObject
{
    Q_OBJECT

    sim::LocalHttpServer* m_server = nullptr;
    // Holds every request in order of arrival, also those answered with an error or not at all. It
    // is emptied before each test, not before each transfer.
    QList<sim::HttpRequest> m_requests;
    // Read when a request comes in, so a test can change it between two transfers.
    QByteArray m_report;
    int m_reportStatus = 200;
    int m_uploadStatus = 200;
    // Short is a two-byte body, TooLong is one byte over the limit with its length listed, and
    // Endless never finishes.
    enum class Answer { Short, TooLong, Endless };
    Answer m_uploadAnswer = Answer::Short;
    // Bytes sent so far in the endless answer. It is shared with the server and stays null until
    // such an answer has been asked for.
    std::shared_ptr<qint64> m_endlessSent;

    QString url(const QString& path) const { return QStringLiteral("http://%1%2").arg(m_server->hostAndPort(), path); }

    // QSettings without arguments uses the organization and application names, so those have to be
    // set first, as initTestCase does.
    void configure(const QString& endpoint, const QString& token)
    {
        QSettings settings;
        settings.setValue(CrashReporter::uploadUrlSetting, endpoint);
        settings.setValue(CrashReporter::uploadTokenSetting, token);
    }

    QList<sim::HttpRequest> uploads() const
    {
        // Takes a POST to any path, so an upload sent to the wrong place is counted too.
        QList<sim::HttpRequest> posts;
        for (const sim::HttpRequest& request : m_requests) {
            if (request.method == "POST")
                posts.append(request);
        }
        return posts;
    }

    // Runs one transfer to its end and returns what it told the user.
    QStringList transfer(const QString& deviceUrl, const QString& user = QStringLiteral("tester"))
    {
        // Has to exist before the transfer starts, or the first message could be missed.
        MessageLog log;
        CrashReporter::sendCrashReport(deviceUrl, user);
        const auto ended = [&] {
            const QStringList texts = told(log);
            // The empty check comes first because last must not be called on an empty list.
            return !texts.isEmpty() && texts.last() != kDownloading && texts.last() != kUploading;
        };
        // On a timeout these macros leave the function with a plain return, which does not fit a
        // function that returns a list. Inside the lambda the failure is recorded and transfer
        // carries on.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(ended(), EventuallyMs); }();
        // The last message can come before the sender has let go of libcurl. Waiting for zero
        // keeps one transfer from running into the next.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(platform::CurlGlobal::activeUses(), 0, EventuallyMs); }();
        return told(log);
    }

private slots:
    void initTestCase()
    {
        // Set before anything uses QSettings, since both names decide where the settings are
        // stored.
        QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
        QCoreApplication::setApplicationName(QStringLiteral("Vireloop"));
        platform::CurlGlobal::init();
        m_server = new sim::LocalHttpServer(
            [this](QTcpSocket* connection, const sim::HttpRequest& request) {
                // Recorded before the path is looked at, so a stalled request is counted as well.
                m_requests.append(request);
                const QString path = request.url.path();
                if (path == QLatin1String("/stall"))
                    return; // never answers
                if (request.method == "GET" && path == QLatin1String("/report.zip"))
                    sim::LocalHttpServer::respond(connection, m_reportStatus, m_report, "application/zip");
                else if (request.method == "POST" && path == QLatin1String("/upload")
                         && m_uploadAnswer == Answer::Endless)
                    m_endlessSent = sim::LocalHttpServer::respondEndlessly(connection, "application/json");
                else if (request.method == "POST" && path == QLatin1String("/upload"))
                    sim::LocalHttpServer::respond(connection, m_uploadStatus,
                                                  m_uploadAnswer == Answer::TooLong
                                                      ? QByteArray(CrashTransferLimits().uploadAnswerBytes + 1, ' ')
                                                      : QByteArray("{}"));
                else
                    sim::LocalHttpServer::respond(connection, 404, "not here", "text/plain");
            },
            this);
        // The port is known only from here on, and url depends on it.
        QVERIFY(m_server->listen());
    }

    void cleanupTestCase()
    {
        // Waits for every transfer still holding libcurl.
        platform::CurlGlobal::cleanup();
    }

    void init()
    {
        m_requests.clear();
        m_report = reportBytes(5000);
        m_reportStatus = 200;
        m_uploadStatus = 200;
        m_uploadAnswer = Answer::Short;
        m_endlessSent.reset();
        // Cleared first and then filled with a working endpoint and token, so a test has to set
        // only what it wants to be wrong.
        QSettings().clear();
        configure(url(QStringLiteral("/upload")), kToken);
        // Without this, a test that looks at the local report could pass on a file left by the
        // test before it.
        QFile::remove(CrashReporter::localReportPath());
    }

    // A small report and one big enough for curl to ask "Expect: 100-continue".
    void downloadsAndUploads_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("5 kB") << 5000;
        QTest::newRow("2 MB") << 2 * 1024 * 1024;
    }

    void downloadsAndUploads()
    {
        QFETCH(int, size);
        m_report = reportBytes(size);
        // The order matters as much as the texts: the upload may start only after the download has
        // ended.
        QCOMPARE(transfer(url(QStringLiteral("/report.zip"))), (QStringList{kDownloading, kUploading, kComplete}));

        // One GET and one POST, so nothing was asked for or sent twice.
        QCOMPARE(m_requests.size(), 2);
        QCOMPARE(m_requests.at(0).method, QByteArray("GET"));
        const QList<sim::HttpRequest> posts = uploads();
        QCOMPARE(posts.size(), 1);
        const sim::HttpRequest& post = posts.at(0);
        QCOMPARE(post.url.path(), QStringLiteral("/upload"));
        // The token is the whole header value, without a scheme word in front of it.
        QCOMPARE(post.header("authorization"), kToken.toLatin1());
        QCOMPARE(post.header("user"), QByteArray("tester"));
        const auto form = sim::parseMultipartForm(post.header("content-type"), post.body);
        QVERIFY(form);
        QCOMPARE(form->size(), 1);
        QCOMPARE(form->at(0).name, QByteArray("file"));
        // The form carries the name of the local copy, not report.zip from the device's address.
        QCOMPARE(form->at(0).fileName, QFileInfo(CrashReporter::localReportPath()).fileName().toUtf8());
        QCOMPARE(form->at(0).data, m_report);

        // The local copy stays in the data folder.
        QFile local(CrashReporter::localReportPath());
        QVERIFY(local.open(QIODevice::ReadOnly));
        QCOMPARE(local.readAll(), m_report);
        // The name starts with that of the test program, not with the application name set in
        // initTestCase.
        QVERIFY(local.fileName().endsWith(QStringLiteral("/tst_crashreporter-crash.zip")));
    }

    void emptyUserSendsTheLoginName()
    {
        QCOMPARE(transfer(url(QStringLiteral("/report.zip")), QString()).last(), kComplete);
        // value(0) gives an empty request when nothing was uploaded, so the test fails on the
        // comparison instead of running past the end of the list.
        QCOMPARE(uploads().value(0).header("user"), platform::userName().toUtf8());
        // Without this, an empty login name and an empty header would compare as equal.
        QVERIFY(!platform::userName().isEmpty());
    }

    // A user name cannot add lines to the request head.
    void userNameCannotInjectHeaders()
    {
        QCOMPARE(transfer(url(QStringLiteral("/report.zip")), QStringLiteral("eve\r\nX-Injected: 1")).last(),
                 kComplete);
        const sim::HttpRequest post = uploads().value(0);
        // The carriage return and line feed are dropped and the rest is joined: eve and
        // X-Injected: 1 become one value on one line.
        QCOMPARE(post.header("user"), QByteArray("eveX-Injected: 1"));
        QVERIFY(!post.headers.contains("x-injected"));
    }

    void errorAnswersFail_data()
    {
        QTest::addColumn<int>("reportStatus");
        QTest::addColumn<int>("uploadStatus");
        QTest::addColumn<QStringList>("messages");
        // Tells the two failures apart: after a failed download nothing is posted, while a refused
        // upload was sent, and only once.
        QTest::addColumn<int>("uploadCount");
        QTest::newRow("report 404") << 404 << 200 << QStringList{kDownloading, kDownloadFailed} << 0;
        QTest::newRow("report 500") << 500 << 200 << QStringList{kDownloading, kDownloadFailed} << 0;
        QTest::newRow("upload 401") << 200 << 401 << QStringList{kDownloading, kUploading, kUploadFailed} << 1;
        QTest::newRow("upload 500") << 200 << 500 << QStringList{kDownloading, kUploading, kUploadFailed} << 1;
    }

    void errorAnswersFail()
    {
        QFETCH(int, reportStatus);
        QFETCH(int, uploadStatus);
        QFETCH(QStringList, messages);
        QFETCH(int, uploadCount);
        m_reportStatus = reportStatus;
        m_uploadStatus = uploadStatus;
        QCOMPARE(transfer(url(QStringLiteral("/report.zip"))), messages);
        QCOMPARE(uploads().size(), uploadCount);
    }

    // The server's answer to the upload is bounded, whether its length is
    // listed or it never ends; the next transfer goes through.
    void uploadAnswerIsBounded()
    {
        // The same default limit that the server's too long answer is built from.
        const long long bound = CrashTransferLimits().uploadAnswerBytes;
        for (Answer answer : {Answer::TooLong, Answer::Endless}) {
            m_uploadAnswer = answer;
            QCOMPARE(transfer(url(QStringLiteral("/report.zip"))),
                     (QStringList{kDownloading, kUploading, kUploadFailed}));
        }
        // More than the limit went out, so the sender gave up because of the amount and not for an
        // earlier reason.
        QVERIFY(*m_endlessSent > bound);
        // The server can write more than the sender reads, as socket buffers take up the rest, so
        // the upper bound is loose. It only has to show that the sending stopped.
        QVERIFY2(*m_endlessSent < 64 * bound, qPrintable(QString::number(*m_endlessSent)));
        m_uploadAnswer = Answer::Short;
        QCOMPARE(transfer(url(QStringLiteral("/report.zip"))), (QStringList{kDownloading, kUploading, kComplete}));
        // Two over the limit and one normal: the requests add up because init does not run inside
        // a test.
        QCOMPARE(uploads().size(), 3);
    }

    void unreachableDeviceSkipsTheUpload()
    {
        const QString unreachable = QStringLiteral("http://127.0.0.1:%1/report.zip").arg(closedPort());
        QCOMPARE(transfer(unreachable), (QStringList{kDownloading, kDownloadFailed}));
        // The device's address was on another port, so any request here would be an upload that
        // should not have been tried.
        QVERIFY(m_requests.isEmpty());
    }

    // Only http and https: a file URL would read a local file into the report.
    void onlyWebSchemes()
    {
        QTemporaryDir dir;
        const QString secret = dir.filePath(QStringLiteral("secret.txt"));
        // The file exists and can be read, so the download fails because of the scheme and not for
        // want of a file.
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("private");
        file.close();
        QCOMPARE(transfer(QUrl::fromLocalFile(secret).toString()), (QStringList{kDownloading, kDownloadFailed}));
        QVERIFY(m_requests.isEmpty());
    }

    // Without a usable endpoint and token nothing is sent; the token goes
    // over plain http only to this machine.
    void uploadNeedsEndpointAndToken_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("token");
        // The port is filled in by the test. A row without the %1 is used as it stands.
        const QString local = QStringLiteral("http://127.0.0.1:%1/upload");
        QTest::newRow("no endpoint") << QString() << kToken;
        QTest::newRow("no token") << local << QString();
        // One digit short of the 64 needed.
        QTest::newRow("63 characters") << local << kToken.left(63);
        // Swaps the first digit for a g, so the length is still 64 and only the check for hex
        // digits can refuse it.
        QTest::newRow("not hex") << local << QString(kToken).replace(0, 1, QLatin1Char('g'));
        // 62 digits and two control characters make 64 again, so a check of the length alone would
        // accept it.
        QTest::newRow("line break") << local << kToken.left(62) + QStringLiteral("\r\n");
        // The name localhost is refused over plain http, although it normally means this machine;
        // the numeric address is what the other tests upload to.
        QTest::newRow("plain http elsewhere") << "http://localhost:%1/upload" << kToken;
        QTest::newRow("file scheme") << "file:///tmp/upload" << kToken;
    }

    void uploadNeedsEndpointAndToken()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, token);
        if (endpoint.contains(QLatin1String("%1")))
            endpoint = endpoint.arg(m_server->port());
        configure(endpoint, token);
        // The upload is announced before the settings are found unusable, so the user sees the
        // same texts as for a refused upload, and the report has been downloaded by then.
        QCOMPARE(transfer(url(QStringLiteral("/report.zip"))), (QStringList{kDownloading, kUploading, kUploadFailed}));
        QVERIFY(uploads().isEmpty());
    }

    // A peer that never answers is given up, and the sender lets go of
    // libcurl, so the clean-up at shutdown cannot hang on it.
    void stalledDeviceIsGivenUp()
    {
        MessageLog log;
        CrashTransferLimits limits;
        // Both limits are cut short to keep the test quick. The server does take the connection
        // and then stays silent, so it is the low-speed time of one second that ends the wait.
        limits.connectTimeoutMs = 2000;
        limits.lowSpeedTimeS = 1;
        auto* sender = new AsyncCrashSender(url(QStringLiteral("/stall")), CrashReporter::localReportPath(),
                                            QStringLiteral("tester"), limits);
        // The use is counted from construction on, before the thread has started.
        QCOMPARE(platform::CurlGlobal::activeUses(), 1);
        // Attached before start, so even a very quick finish is not missed.
        QSignalSpy finished(sender, &QThread::finished);
        // The sender is deleted once it has finished, so the pointer must not be used after the
        // wait.
        connect(sender, &QThread::finished, sender, &QObject::deleteLater);
        sender->start();
        QVERIFY(finished.wait(EventuallyMs));
        QCOMPARE(told(log), (QStringList{kDownloading, kDownloadFailed}));
        // Compared without a retry: the use has to be gone by the time the wait for the thread
        // returns.
        QCOMPARE(platform::CurlGlobal::activeUses(), 0);
        // The request was neither repeated nor followed by an upload.
        QCOMPARE(m_requests.size(), 1);
    }

    // The second transfer starts only when the first has ended.
    void transfersNeverInterleave()
    {
        MessageLog log;
        // Both calls return at once, so the second is made while the first is still under way.
        CrashReporter::sendCrashReport(url(QStringLiteral("/report.zip")), QStringLiteral("first"));
        CrashReporter::sendCrashReport(url(QStringLiteral("/report.zip")), QStringLiteral("second"));
        // Three messages for each transfer. Interleaved transfers would also reach six, so the
        // order is compared next.
        QTRY_COMPARE_WITH_TIMEOUT(told(log).size(), 6, EventuallyMs);
        QCOMPARE(told(log), (QStringList{kDownloading, kUploading, kComplete, kDownloading, kUploading, kComplete}));
        QCOMPARE(m_requests.size(), 4);
        const QByteArrayList methods{m_requests.at(0).method, m_requests.at(1).method, m_requests.at(2).method,
                                     m_requests.at(3).method};
        QCOMPARE(methods, (QByteArrayList{"GET", "POST", "GET", "POST"}));
        QTRY_COMPARE_WITH_TIMEOUT(platform::CurlGlobal::activeUses(), 0, EventuallyMs);
    }

    // A file that cannot take the whole report (a full disk) fails the
    // download and leaves the previous report whole, with no partial file.
    void fullDiskKeepsThePreviousReport()
    {
        const QString local = CrashReporter::localReportPath();
        const QString report = url(QStringLiteral("/report.zip"));
        // A copy, because m_report is replaced by a larger one below.
        const QByteArray previous = m_report;
        // The call blocks until the transfer ends, so run on this thread it would wait for a
        // server that cannot answer.
        QVERIFY(offThread([&] { return AsyncCrashSender::downloadCrashReport(report, local); }));
        // Taken while the good report is in place, to be compared with the folder after the
        // failure.
        const QStringList before = QFileInfo(local).dir().entryList(QDir::Files);

        // 64 KiB against a limit of 8 KiB, so the write breaks off partway through the report.
        m_report = reportBytes(64 * 1024);
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit saved = limit;
        // The limit applies to the whole process and so also to the download's own thread. Only
        // the soft value is lowered, so that it can be raised again.
        limit.rlim_cur = 8 * 1024;
        // Ignored so that the write returns an error; by default this signal would end the test
        // program.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool ok = offThread([&] { return AsyncCrashSender::downloadCrashReport(report, local); });
        // Put back before the result is checked, so that a failing check does not leave the small
        // limit to the tests that follow.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!ok);

        QFile file(local);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), previous);
        QCOMPARE(QFileInfo(local).dir().entryList(QDir::Files), before);

        // A target folder that does not exist must give a failure, not a new folder.
        QVERIFY(!offThread([&] {
            return AsyncCrashSender::downloadCrashReport(report, QStringLiteral("/nonexistent-folder/x.zip"));
        }));
    }

    // An error page never replaces the report either.
    void errorPageKeepsThePreviousReport()
    {
        const QString local = CrashReporter::localReportPath();
        const QString report = url(QStringLiteral("/report.zip"));
        const QByteArray previous = m_report;
        QVERIFY(offThread([&] { return AsyncCrashSender::downloadCrashReport(report, local); }));
        m_reportStatus = 404;
        // Differs from the first report in length and content, so writing it over the local copy
        // would show in the comparison below.
        m_report = "<html>not found</html>";
        QVERIFY(!offThread([&] { return AsyncCrashSender::downloadCrashReport(report, local); }));
        QFile file(local);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), previous);
    }
};

VIRELOOP_TEST_MAIN_CORE(TstCrashReporter)
#include "tst_crashreporter.moc"
