// Log listing and download against the simulator's device log service on
// 127.0.0.1: listings, requests, local comparison, faults and refusals.

#include "SignalWait.h"
#include "TestEnvironment.h"

#include "DeviceLogService.h"
#include "LocalHttpServer.h"
#include "Log22Writer.h"
#include "service/datalogger/DataLogger.h"
#include "service/datalogger/Log22.h"
#include "presenter/logdownload/LogDownloadPresenter.h"
#include "service/logdownload/LogListing.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <ctime>

#include <sys/resource.h>
#include <memory>

using namespace vireloop::test;
using sim::DeviceLogService;

namespace {

// The parts are a prefix, a duration in seconds and a UTC stamp: track, 300 s, 14 March 2025 at
// 09:15:00.
const QString LogName = QStringLiteral("track-300s-20250314-091500.kvl");
// The presenter's delays after a command and after a download, kept short.
constexpr int DelayMs = 10;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> folderContents(const QString& path)
{
    // Hidden and system entries are listed too, so a temporary file left beside a log shows up in
    // a comparison. Subfolders are neither listed nor entered. The map sorts by name, which lets
    // keys() be compared with a plain list.
    QMap<QString, QByteArray> contents;
    const QDir dir(path);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        contents.insert(name, readFile(dir.filePath(name)));
    return contents;
}

// Record k has time 10 * k and holds k for channel 7 and -0.5 * k for channel 3: record 2 is time
// 20 with 2.0 and -1.0. diskLimit_data() takes a size from one call and diskLimit() writes the
// bytes of another, so the result has to depend on the count alone.
QByteArray logBytes(int records)
{
    sim::Log22Writer writer;
    for (int k = 0; k < records; ++k)
        writer.addRecord(quint32(10 * k), {{7, double(k)}, {3, -0.5 * k}});
    return writer.file();
}

QVariant role(const LogDownloadListModel& model, int row, const char* name)
{
    // The role number is looked up by its name. A name the model lacks gives key 0, which is
    // Qt::DisplayRole, and no error.
    return model.data(model.index(row), model.roleNames().key(name));
}

void setTimeZone(const QByteArray& zone)
{
    // tzset makes the C library read the variable again; without it the earlier zone could stay in
    // use for local times.
    qputenv("TZ", zone);
    tzset();
}

// Returns once a timer of that interval started now has fired. Timers of a
// thread fire in the order of their deadlines, so every timer started before
// with no longer an interval has fired too.
bool passTimersOf(int intervalMs)
{
    // The timer is precise because a coarse one may fire a little early, ahead of the timers it is
    // meant to follow. The spy is connected before the start, so the timeout cannot be missed.
    QTimer later;
    later.setSingleShot(true);
    later.setTimerType(Qt::PreciseTimer);
    QSignalSpy fired(&later, &QTimer::timeout);
    later.start(intervalMs);
    return fired.wait(EventuallyMs);
}

} // namespace

// The presenter lists logs of the service's device folder and fetches them into the local folder;
// the tests compare rows, signals, requests and folder contents. init() builds service and
// presenter anew for each test and data row, while the two folders are shared and only emptied of
// files.
class TestLogDownload : public QObject
{
    Q_OBJECT

    QTemporaryDir m_deviceDir;
    QTemporaryDir m_localDir;
    std::unique_ptr<DeviceLogService> m_service;
    // Declared after the service and so destroyed first, which ends its open requests while the
    // service still exists. cleanup() keeps the same order.
    std::unique_ptr<LogDownloadPresenter> m_presenter;

    // The reference is into the present presenter: take it again after makePresenter() or a reset.
    LogDownloadListModel& model() { return *m_presenter->availableLogsModel(); }
    // A role of the first row of that name.
    QVariant roleOf(const QString& name, const char* roleName)
    {
        for (int row = 0; row < model().rowCount(); ++row) {
            if (role(model(), row, "name").toString() == name)
                return role(model(), row, roleName);
        }
        // The marker differs from an empty value, so a check for a cleared downloadId cannot pass
        // just because the row is gone.
        return QStringLiteral("<no row>");
    }

    // The start emits refreshingChanged inside the call, and the wait then catches the next
    // change, the end. The result tells only that a refresh began and ended in time: after an HTTP
    // error or a refused listing it is true as well, so callers check rows or signals for the
    // outcome.
    bool refresh()
    {
        QSignalSpy done(m_presenter.get(), &LogDownloadPresenter::refreshingChanged);
        m_presenter->refreshAvailableLogs();
        return m_presenter->refreshing() && done.wait(EventuallyMs) && !m_presenter->refreshing();
    }

    // Starts a download of name and waits for its end: id, success, error.
    struct Result
    {
        QString id;
        bool success = false;
        QString error;
        QUrl destination;
    };
    // The spy is set up before the start because a refusal emits downloadFinished inside
    // startDownload(); waiting after that would run into the timeout. On a timeout the result is
    // empty, with success false and no error text, so a check of the text tells it from a refusal.
    Result download(const QString& name)
    {
        QSignalSpy finished(m_presenter.get(), &LogDownloadPresenter::downloadFinished);
        Result result;
        result.id = m_presenter->startDownload(name);
        if (finished.isEmpty() && !finished.wait(EventuallyMs))
            return {};
        result.success = finished[0][2].toBool();
        result.error = finished[0][3].toString();
        result.destination = finished[0][1].toUrl();
        // A refusal returns no id, so only started downloads are compared. The warning is enough
        // to fail the test, since init() turns warnings into failures.
        if (!result.id.isEmpty() && finished[0][0].toString() != result.id)
            qWarning("downloadFinished carries another id");
        return result;
    }

    void makePresenter(const QUrl& base)
    {
        // Replacing the presenter destroys the one before, so spies on that one get nothing more.
        // The tester is a child of the new presenter: it checks the model's signals through the
        // whole test and goes away with it.
        m_presenter = std::make_unique<LogDownloadPresenter>(base);
        m_presenter->setDelays(DelayMs, DelayMs);
        new QAbstractItemModelTester(&model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_presenter.get());
    }

private slots:
    void init()
    {
        // A warning not announced with ignoreMessage fails the test, so a failure path that has to
        // be silent needs no check of its own. Qt drops the pattern after each test function,
        // hence the call here and not in initTestCase.
        QTest::failOnWarning(QRegularExpression(".*"));
        QVERIFY(m_deviceDir.isValid() && m_localDir.isValid());
        for (const QString& dir : {m_deviceDir.path(), m_localDir.path()}) {
            // Only files go, hidden ones and links included. A subfolder made by an earlier test
            // stays, so a test can rely on the files alone being gone.
            for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
                QVERIFY(QFile::remove(QDir(dir).filePath(name)));
        }
        m_service = std::make_unique<DeviceLogService>(m_deviceDir.path());
        // Port 0 lets the system choose a free port, so the presenter can be made only after
        // listen() has settled the base URL.
        QVERIFY(m_service->listen(0));
        makePresenter(m_service->baseUrl());
    }

    void cleanup()
    {
        m_presenter.reset();
        m_service.reset();
    }

    void rowTexts_data();
    void rowTexts();
    void modelEdges();
    void listing_data();
    void listing();
    void listingErrors();
    void listingBounds();
    void repeatedFailedListings_data();
    void repeatedFailedListings();
    void newerRefreshWins();
    void requests_data();
    void requests();
    void downloadEndToEnd();
    void localComparison();
    void hashCache();
    void faults_data();
    void faults();
    void logThatGrewAfterTheListing();
    void diskLimit_data();
    void diskLimit();
    void failedWrites();
    void refusals_data();
    void refusals();
    void cancel();
    void destructionKeepsCopies();
    void refreshDuringDownload();
    void deviceCommands();
};

void TestLogDownload::rowTexts_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("extra");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("duration");

    QTest::newRow("UTC") << QByteArray("UTC") << LogName << true << "track"
                         << "9:15AM"
                         << "Fri 14th March 2025" << 300;
    // New York is four hours behind UTC on this date, as summer time has begun: 09:15 becomes
    // 5:15AM and the day stays.
    QTest::newRow("another zone") << QByteArray("America/New_York") << LogName << true << "track"
                                  << "5:15AM"
                                  << "Fri 14th March 2025" << 300;
    // Tokyo is nine hours ahead: 20:30 on 31 March becomes 5:30 on 1 April, so weekday, day and
    // month all move. The prefix holds a hyphen itself, so the first hyphen does not end it.
    QTest::newRow("day moves with the zone")
        << QByteArray("Asia/Tokyo") << "a-b-1s-20250331-203000.kvl" << true << "a-b"
        << "5:30AM"
        << "Tue 1st April 2025" << 1;
    // Midnight reads 12:00AM, and a duration of 0 is valid. Days 11, 12 and 13 take th, although
    // 21, 22 and 23 further down take st, nd and rd.
    QTest::newRow("11th") << QByteArray("UTC") << "x-0s-20250111-000000.kvl" << true << "x"
                          << "12:00AM"
                          << "Sat 11th January 2025" << 0;
    QTest::newRow("12th") << QByteArray("UTC") << "x-5s-20250112-120000.kvl" << true << "x"
                          << "12:00PM"
                          << "Sun 12th January 2025" << 5;
    QTest::newRow("13th") << QByteArray("UTC") << "x-5s-20250113-235900.kvl" << true << "x"
                          << "11:59PM"
                          << "Mon 13th January 2025" << 5;
    QTest::newRow("21st") << QByteArray("UTC") << "x-5s-20250121-010000.kvl" << true << "x"
                          << "1:00AM"
                          << "Tue 21st January 2025" << 5;
    QTest::newRow("22nd") << QByteArray("UTC") << "x-5s-20250122-010000.kvl" << true << "x"
                          << "1:00AM"
                          << "Wed 22nd January 2025" << 5;
    QTest::newRow("23rd") << QByteArray("UTC") << "x-5s-20250123-010000.kvl" << true << "x"
                          << "1:00AM"
                          << "Thu 23rd January 2025" << 5;
    // The digits fit the pattern but give no date. Time and date are then empty, while prefix and
    // duration are still read.
    QTest::newRow("month 13") << QByteArray("UTC") << "x-5s-20251301-010000.kvl" << true << "x"
                              << ""
                              << "" << 5;
    QTest::newRow("hour 25") << QByteArray("UTC") << "x-5s-20250101-250000.kvl" << true << "x"
                             << ""
                             << "" << 5;
    // 99999999999 does not fit an int, whose maximum is 2147483647. The duration becomes 0 and the
    // other fields are kept.
    QTest::newRow("duration too long") << QByteArray("UTC") << "x-99999999999s-20250101-010000.kvl" << true << "x"
                                       << "1:00AM"
                                       << "Wed 1st January 2025" << 0;
    QTest::newRow("no pattern") << QByteArray("UTC") << "notes.txt" << false << ""
                                << ""
                                << "" << 0;
    QTest::newRow("no prefix") << QByteArray("UTC") << "-5s-20250101-010000.kvl" << false << ""
                               << ""
                               << "" << 0;
}

void TestLogDownload::rowTexts()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, name);
    const QByteArray previousZone = qgetenv("TZ");
    setTimeZone(zone);
    // English names whatever the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A failed check returns from the function at once, so a guard puts zone and locale back. Both
    // belong to the whole process and would otherwise reach the tests that follow.
    const auto restore = qScopeGuard([&] {
        setTimeZone(previousZone);
        QLocale::setDefault(QLocale::c());
    });

    LogDownloadListModel model;
    DeviceLogEntry entry;
    entry.name = name;
    entry.size = 2048;
    model.setLogs({entry});
    QCOMPARE(role(model, 0, "name").toString(), name);
    QCOMPARE(role(model, 0, "size").toLongLong(), 2048);
    QCOMPARE(role(model, 0, "syncStatus").toString(), QStringLiteral("NotDownloaded"));
    QTEST(role(model, 0, "extraLogInfoAvailable").toBool(), "extra");
    QTEST(role(model, 0, "logPrefix").toString(), "prefix");
    QTEST(role(model, 0, "logTime").toString(), "time");
    QTEST(role(model, 0, "logDate").toString(), "date");
    QTEST(role(model, 0, "logDuration").toInt(), "duration");
}

void TestLogDownload::modelEdges()
{
    LogDownloadListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QHash<int, QByteArray> roles = model.roleNames();
    // The roles run from 257 to 268 without a gap; 256 and 269, tried below, are the nearest
    // numbers outside.
    QCOMPARE(roles.size(), 12);
    QVERIFY(!roles.contains(256));
    QCOMPARE(roles.value(257), QByteArray("name"));
    QCOMPARE(roles.value(268), QByteArray("total"));

    DeviceLogEntry a;
    a.name = "a";
    a.deviceHash = "1";
    // Two rows share a name. Lookups by name stop at the first: the hash found is 1, and
    // setSyncStatus leaves row 1 at NotDownloaded.
    DeviceLogEntry duplicate = a;
    duplicate.deviceHash = "2";
    model.setLogs({a, duplicate});
    QCOMPARE(model.rowCount(model.index(0)), 0);
    QVERIFY(!model.data(model.index(2), 257).isValid());
    QVERIFY(!model.data(model.index(0), 256).isValid());
    QVERIFY(!model.data(model.index(0), 269).isValid());
    QVERIFY(!model.data(QModelIndex(), 257).isValid());
    QCOMPARE(model.remoteHashFor("a"), QStringLiteral("1"));
    QCOMPARE(model.remoteHashFor("b"), QString());

    // Five of the eight calls change row 0 and send one dataChanged each. The name b, the id other
    // and the second clearing of id1 match no row and stay silent.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setSyncStatus("a", "Synced");
    model.setSyncStatus("b", "Synced");
    model.setDownloadId("a", "id1");
    model.updateProgress("id1", 50, 200);
    // A total of 0 gives no fraction: after 50 of 200, which is 0.25, the row goes to progress 0.0
    // but still takes the 7 received bytes.
    model.updateProgress("id1", 7, 0);
    model.updateProgress("other", 1, 1);
    model.clearDownload("id1");
    model.clearDownload("id1");
    QCOMPARE(changed.size(), 5);
    QCOMPARE(changed[0][2].value<QList<int>>(), QList<int>{259});
    // Giving a row an id also announces the progress roles, so a view redraws the figures together
    // with the id.
    QCOMPARE(changed[1][2].value<QList<int>>(), (QList<int>{265, 266, 267, 268}));
    QCOMPARE(changed[2][2].value<QList<int>>(), (QList<int>{266, 267, 268}));
    QCOMPARE(changed[4][2].value<QList<int>>(), QList<int>{265});
    for (const auto& signal : changed)
        QCOMPARE(signal[0].toModelIndex().row(), 0);
    // Progress needs a total; clearing keeps the last figures.
    QCOMPARE(role(model, 0, "progress").toDouble(), 0.0);
    QCOMPARE(role(model, 0, "received").toLongLong(), 7);
    QCOMPARE(role(model, 0, "downloadId").toString(), QString());
    QCOMPARE(role(model, 1, "syncStatus").toString(), QStringLiteral("NotDownloaded"));
}

void TestLogDownload::listing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<qlonglong>("used");
    QTest::addColumn<qlonglong>("total");

    // The figures before each listing are 5 of 1000.
    QTest::newRow("full") << QByteArray(R"({"bytesUsed": 10, "bytesTotal": 5000000000, "fileInfo": [
        {"name": "a.kvl", "size": 4294967296, "xxhash": "0123456789abcdef"}, {"name": "b.kvl"}]})")
                          << QStringList{"a.kvl", "b.kvl"} << 10LL << 5000000000LL;
    // Valid JSON whose root is no object: the old rows go, but the figures stay at 5 of 1000.
    QTest::newRow("array") << QByteArray(R"([{"name": "a.kvl"}])") << QStringList{} << 5LL << 1000LL;
    // Figures and rows are read apart: a missing or mistyped fileInfo empties the list and the new
    // figures are still taken.
    QTest::newRow("fileInfo missing") << QByteArray(R"({"bytesUsed": 1, "bytesTotal": 2})") << QStringList{} << 1LL
                                      << 2LL;
    QTest::newRow("fileInfo no array") << QByteArray(R"({"bytesUsed": 1, "bytesTotal": 2, "fileInfo": {"name": "a"}})")
                                       << QStringList{} << 1LL << 2LL;
    // Elements that are no objects are skipped one by one. The absent figures become 0 here,
    // unlike in the array case.
    QTest::newRow("non-object elements") << QByteArray(R"({"fileInfo": [1, "a.kvl", null, [], {"name": "c.kvl"}]})")
                                         << QStringList{"c.kvl"} << 0LL << 0LL;
    QTest::newRow("missing keys") << QByteArray(R"({"fileInfo": [{}]})") << QStringList{""} << 0LL << 0LL;
    QTest::newRow("bad names") << QByteArray(R"({"fileInfo": [{"name": ".."}, {"name": "a/b.kvl"}, {"name": "/"}]})")
                               << QStringList{"..", "a/b.kvl", "/"} << 0LL << 0LL;
}

void TestLogDownload::listing()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, names);

    // A first listing with a row and figures makes leftovers visible: without it, a cleared list
    // and an untouched one would look the same in the cases that expect no rows.
    m_service->setRawListing(R"({"bytesUsed": 5, "bytesTotal": 1000, "fileInfo": [{"name": "old.kvl"}]})");
    QVERIFY(refresh());
    QCOMPARE(m_presenter->bytesTotal(), 1000);
    m_service->setRawListing(body);
    QVERIFY(refresh());

    QStringList shown;
    for (int row = 0; row < model().rowCount(); ++row) {
        shown.append(role(model(), row, "name").toString());
        QCOMPARE(role(model(), row, "syncStatus").toString(), QStringLiteral("NotDownloaded"));
        QCOMPARE(role(model(), row, "downloadId").toString(), QString());
    }
    QCOMPARE(shown, names);
    QTEST(m_presenter->bytesUsed(), "used");
    QTEST(m_presenter->bytesTotal(), "total");
    if (QTest::currentDataTag() == QLatin1String("full")) {
        // 4294967296 is 2 to the power of 32, one more than 32 bits can hold, so sizes have to be
        // read as 64-bit numbers. The second entry has neither size nor hash and gives 0 and an
        // empty string.
        QCOMPARE(role(model(), 0, "size").toLongLong(), 4294967296LL);
        QCOMPARE(model().remoteHashFor("a.kvl"), QStringLiteral("0123456789abcdef"));
        QCOMPARE(role(model(), 1, "size").toLongLong(), 0);
        QCOMPARE(model().remoteHashFor("b.kvl"), QString());
    }
    // Names that are no plain file name are listed but never become paths.
    QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(m_localDir.path())));
    for (const QString& name : names) {
        if (name == "a.kvl" || name == "b.kvl" || name == "c.kvl")
            continue;
        QCOMPARE(download(name).error, QStringLiteral("Invalid log name"));
    }
    QVERIFY(folderContents(m_localDir.path()).isEmpty());
}

void TestLogDownload::listingErrors()
{
    m_service->setRawListing(R"({"bytesUsed": 5, "bytesTotal": 1000, "fileInfo": [{"name": "old.kvl"}]})");
    QVERIFY(refresh());

    // An HTTP error and a body that is no JSON leave rows and figures alone;
    // only the second is logged.
    m_service->setStatus(500);
    QVERIFY(refresh());
    m_service->setStatus(0);
    m_service->setRawListing("{\"fileInfo\": [");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^logdownload: failed to parse logs.json .+"));
    QVERIFY(refresh());
    QCOMPARE(model().rowCount(), 1);
    QCOMPARE(m_presenter->bytesUsed(), 5);

    // No server at all.
    m_service.reset();
    // The failed connection ends the refresh without a warning, and the row of the first listing
    // is still shown.
    QVERIFY(refresh());
    QCOMPARE(model().rowCount(), 1);
}

// Listings beyond the bounds are refused whole with an error for the page,
// an endless one cut off while it streams; the next listing comes through.
void TestLogDownload::listingBounds()
{
    const QByteArray old = R"({"bytesUsed": 5, "bytesTotal": 1000, "fileInfo": [{"name": "old.kvl"}]})";
    // Joins empty objects, with a comma before each but the first: a count of 3 gives [{},{},{}].
    const auto entries = [](qsizetype count) {
        QByteArray body = "{\"fileInfo\": [";
        for (qsizetype k = 0; k < count; ++k)
            body += k ? ",{}" : "{}";
        return body + "]}";
    };
    // Exactly MaxEntries is still accepted. The short listing that follows brings the model down
    // to one row, so that the refusal after it can be seen to keep what was there.
    m_service->setRawListing(entries(LogListing::MaxEntries));
    QVERIFY(refresh());
    QCOMPARE(model().rowCount(), LogListing::MaxEntries);
    m_service->setRawListing(old);
    QVERIFY(refresh());

    QSignalSpy failed(m_presenter.get(), &LogDownloadPresenter::listingFailed);
    const QString tooMany = QStringLiteral("The log listing has more than %1 entries").arg(LogListing::MaxEntries);
    m_service->setRawListing(entries(LogListing::MaxEntries + 1));
    QTest::ignoreMessage(QtWarningMsg, qPrintable("logdownload: failed to parse logs.json " + tooMany));
    QVERIFY(refresh());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.takeFirst().first().toString(), tooMany);
    QCOMPARE(model().rowCount(), 1);

    enum class Answer { Endless, TooLong, Small };
    Answer answer = Answer::Endless;
    std::shared_ptr<qint64> sent;
    // Becomes null when the server's socket is deleted, which is how the test learns that the
    // endless answer has ended. The shared counter stays readable after that.
    QPointer<QTcpSocket> endless;
    // The handler refers to the locals above and picks its answer when a request comes, so setting
    // answer between two refreshes changes the device without a new server.
    sim::LocalHttpServer device([&](QTcpSocket* connection, const sim::HttpRequest&) {
        switch (answer) {
        case Answer::Endless:
            endless = connection;
            sent = sim::LocalHttpServer::respondEndlessly(connection, "application/json");
            break;
        case Answer::TooLong:
            // One byte past the bound is enough. The blanks are no JSON either, so the error text
            // checked below shows that the size is judged first.
            sim::LocalHttpServer::respond(connection, 200, QByteArray(LogListing::MaxBodyBytes + 1, ' '));
            break;
        case Answer::Small: sim::LocalHttpServer::respond(connection, 200, R"({"fileInfo": [{"name": "new.kvl"}]})");
        }
    });
    QVERIFY(device.listen());
    makePresenter(QUrl(QStringLiteral("http://%1").arg(device.hostAndPort())));
    QSignalSpy failedThere(m_presenter.get(), &LogDownloadPresenter::listingFailed);
    const QString tooLarge = QStringLiteral("The log listing is larger than 4 MiB");
    for (Answer kind : {Answer::Endless, Answer::TooLong}) {
        answer = kind;
        QTest::ignoreMessage(QtWarningMsg, qPrintable("logdownload: " + tooLarge));
        QVERIFY(refresh());
        QCOMPARE(failedThere.count(), 1);
        QCOMPARE(failedThere.takeFirst().first().toString(), tooLarge);
        QCOMPARE(model().rowCount(), 0);
    }
    // The endless answer ended with the refusal, a few socket buffers past the bound.
    QTRY_VERIFY_WITH_TIMEOUT(!endless, EventuallyMs);
    // More than the bound has to have gone out before the refusal. The ceiling of sixteen times
    // the bound leaves room for socket buffers and still shows that the stream was cut.
    QVERIFY(*sent > LogListing::MaxBodyBytes);
    QVERIFY2(*sent < 16 * LogListing::MaxBodyBytes, qPrintable(QString::number(*sent)));

    answer = Answer::Small;
    QVERIFY(refresh());
    QCOMPARE(failedThere.count(), 0);
    QCOMPARE(role(model(), 0, "name").toString(), QStringLiteral("new.kvl"));
}

void TestLogDownload::repeatedFailedListings_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("HTTP 500") << 500 << QByteArray();
    QTest::newRow("HTTP 404") << 404 << QByteArray();
    QTest::newRow("no JSON") << 0 << QByteArray("{\"fileInfo\": [");
}

void TestLogDownload::repeatedFailedListings()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    constexpr int Refreshes = 5;

    m_service->setRawListing(R"({"bytesUsed": 5, "bytesTotal": 1000, "fileInfo": [{"name": "old.kvl"}]})");
    QVERIFY(refresh());
    m_service->clearRequests();
    m_service->setStatus(status);
    // A null body means that the listing is left alone; an empty but non-null one would be set.
    if (!body.isNull())
        m_service->setRawListing(body);
    // One ignoreMessage covers one message, and one that never comes fails the test, so this asks
    // for exactly one warning per refresh. The status is 0 only in the JSON case; the HTTP errors
    // have to stay silent.
    for (int k = 0; status == 0 && k < Refreshes; ++k)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^logdownload: failed to parse logs.json .+"));

    // Each refresh starts the moment the one before ends, while the reply
    // that ended it may still be signalling.
    QList<bool> seen;
    QList<qsizetype> requestsAtEnd;
    // The next refresh starts inside the signal that ends the one before. Each end notes how many
    // requests the device has seen: if a late signal of the old reply ended the new refresh, that
    // refresh's request would not have arrived yet and a count would repeat.
    const QMetaObject::Connection next =
        connect(m_presenter.get(), &LogDownloadPresenter::refreshingChanged, this, [&](bool refreshing) {
            seen.append(refreshing);
            if (refreshing)
                return;
            requestsAtEnd.append(m_service->requests().size());
            if (requestsAtEnd.size() < Refreshes)
                m_presenter->refreshAvailableLogs();
        });
    // The handler refers to local lists while the presenter lives on until cleanup(), so it has to
    // be disconnected on every way out.
    const auto disconnectNext = qScopeGuard([&] { disconnect(next); });
    m_presenter->refreshAvailableLogs();
    QTRY_COMPARE_WITH_TIMEOUT(requestsAtEnd.size(), Refreshes, EventuallyMs);
    // Every refresh ended on its own reply, never on the one before.
    QCOMPARE(requestsAtEnd, (QList<qsizetype>{1, 2, 3, 4, 5}));
    QCOMPARE(model().rowCount(), 1);
    QCOMPARE(m_presenter->bytesUsed(), 5);

    // Nothing of those replies comes later: the next refresh is one pair too.
    m_service->setStatus(0);
    m_service->setRawListing({});
    QVERIFY(refresh());
    QCOMPARE(model().rowCount(), 0);
    QList<bool> pairs;
    // Six pairs: the five failed refreshes and the good one after them. The sixth end adds the
    // count 6 and starts nothing, as five ends are noted by then.
    for (int k = 0; k <= Refreshes; ++k)
        pairs << true << false;
    QCOMPARE(seen, pairs);
    QCOMPARE(requestsAtEnd.constLast(), Refreshes + 1);
}

void TestLogDownload::newerRefreshWins()
{
    const QDir device(m_deviceDir.path());
    QVERIFY(writeFile(device.filePath("old.kvl"), "old"));
    QList<bool> seen;
    QStringList rowsAtEnd;
    // The loop runs only when refreshing is false, so the rows are taken at the moment the refresh
    // is reported as ended.
    const QMetaObject::Connection record =
        connect(m_presenter.get(), &LogDownloadPresenter::refreshingChanged, this, [&](bool refreshing) {
            seen.append(refreshing);
            for (int row = 0; !refreshing && row < model().rowCount(); ++row)
                rowsAtEnd.append(role(model(), row, "name").toString());
        });
    const auto disconnectRecord = qScopeGuard([&] { disconnect(record); });

    // The device has answered the first listing when it changes and the
    // second refresh starts: only the second may end the refresh and fill it.
    QSignalSpy received(m_service.get(), &DeviceLogService::requestReceived);
    m_presenter->refreshAvailableLogs();
    // Without this wait both requests could reach the device after the change and bring the same
    // rows, and the test would prove nothing.
    QVERIFY(received.wait(EventuallyMs));
    QVERIFY(QFile::remove(device.filePath("old.kvl")));
    QVERIFY(writeFile(device.filePath("new.kvl"), "new"));
    m_presenter->refreshAvailableLogs();
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, EventuallyMs);
    QCOMPARE(seen, (QList<bool>{true, false}));
    QCOMPARE(rowsAtEnd, QStringList{"new.kvl"});

    // Nothing of the first reply comes later.
    QVERIFY(refresh());
    QCOMPARE(seen, (QList<bool>{true, false, true, false}));
}

void TestLogDownload::requests_data()
{
    // prefix is the decoded path under which the service answers, baseSuffix is what follows the
    // port in the presenter's URL, with or without a final slash, and query is what that URL
    // carries on.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("baseSuffix");
    QTest::addColumn<QString>("query");

    QTest::newRow("bare") << ""
                          << ""
                          << "";
    QTest::newRow("slash") << ""
                           << "/"
                           << "";
    QTest::newRow("path") << "/device"
                          << "/device"
                          << "";
    QTest::newRow("path and slash") << "/device"
                                    << "/device/"
                                    << "";
    // The blank is %20 in the URL. In the query %2B stands for a plus sign and has to be sent on
    // unchanged, since a bare + is often read as a blank.
    QTest::newRow("escaped path and query") << "/dev ice"
                                            << "/dev%20ice"
                                            << "?key=a%2Bb&x=1";
}

void TestLogDownload::requests()
{
    QFETCH(QString, prefix);
    QFETCH(QString, baseSuffix);
    QFETCH(QString, query);

    m_service->setPathPrefix(prefix);
    // The fragment must not turn up in a request. Suffix and query go in by one arg call, which
    // fills both places in a single pass; in separate calls the %2 of an inserted %20 or %2B would
    // itself be taken for a place marker.
    const QUrl base(
        QStringLiteral("http://127.0.0.1:%1%2%3#part").arg(m_service->baseUrl().port()).arg(baseSuffix, query));
    makePresenter(base);
    QCOMPARE(m_presenter->webInterfaceLink(), QStringLiteral("http://127.0.0.1:%1/").arg(base.port()));

    // The name holds characters that have a meaning in URLs, and a literal %20 that must not be
    // decoded to a blank: it travels as %2520.
    const QString name = QStringLiteral("a+b c%20#?.kvl");
    QVERIFY(writeFile(QDir(m_deviceDir.path()).filePath(name), "bytes"));
    QVERIFY(refresh());
    QCOMPARE(model().rowCount(), 1);
    QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(m_localDir.path())));
    const Result result = download(name);
    QVERIFY2(result.success, qPrintable(result.error));
    QCOMPARE(readFile(QDir(m_localDir.path()).filePath(name)), QByteArray("bytes"));

    // Each command is followed by a refresh.
    m_presenter->finishCurrentLog();
    // The listing and the download made two requests. Each command adds itself and its refresh, so
    // the counts go to 4, 6 and 8, and waiting for each keeps the recorded order fixed.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->requests().size(), 4, EventuallyMs);
    m_presenter->deleteLog(name);
    QTRY_COMPARE_WITH_TIMEOUT(m_service->requests().size(), 6, EventuallyMs);
    QVERIFY(!QFile::exists(QDir(m_deviceDir.path()).filePath(name)));
    // A request can be on record before its answer is read, so the rows are awaited on their own.
    QTRY_COMPARE_WITH_TIMEOUT(model().rowCount(), 0, EventuallyMs);
    m_presenter->deleteAllLogs();
    QTRY_COMPARE_WITH_TIMEOUT(m_service->requests().size(), 8, EventuallyMs);

    const QString p = QString(prefix).replace(" ", "%20");
    const QString q = query.toLatin1();
    // A plus sign stays as it is in a path but becomes %2B in a query. The query of the base URL
    // goes with the listing, the download and the clearing of all logs, while the two commands
    // with a parameter of their own send that alone.
    const QStringList expected{
        "GET " + p + "/logs.json" + q,
        "GET " + p + "/logs/a+b%20c%2520%23%3F.kvl" + q,
        "GET " + p + "/log-control?action=finish",
        "GET " + p + "/logs.json" + q,
        "GET " + p + "/logs-clear?file=a%2Bb%20c%2520%23%3F.kvl",
        "GET " + p + "/logs.json" + q,
        "GET " + p + "/logs-clear" + q,
        "GET " + p + "/logs.json" + q,
    };
    QStringList seen;
    for (const QByteArray& line : m_service->requests())
        seen.append(QString::fromLatin1(line));
    QCOMPARE(seen, expected);
    QCOMPARE(m_service->finishCount(), 1);
}

void TestLogDownload::downloadEndToEnd()
{
    const QByteArray bytes = logBytes(5000);
    QVERIFY(writeFile(QDir(m_deviceDir.path()).filePath(LogName), bytes));
    QVERIFY(writeFile(QDir(m_deviceDir.path()).filePath("empty.kvl"), {}));
    // Slow enough for several progress reports: Qt sends at most one in 50 ms.
    m_service->setChunks(2048, 10);
    QVERIFY(refresh());
    QCOMPARE(model().rowCount(), 2);
    // This is the XXH64 value of no bytes: an empty log is hashed and listed like another.
    QCOMPARE(model().remoteHashFor("empty.kvl"), QStringLiteral("ef46db3751d8e999"));
    QCOMPARE(m_presenter->bytesUsed(), bytes.size());

    // Neither level of this folder exists yet. Setting the path works all the same, and the
    // download creates both.
    QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(m_localDir.path() + "/new/folder")));
    QSignalSpy progress(m_presenter.get(), &LogDownloadPresenter::downloadProgress);
    QSignalSpy rows(&model(), &QAbstractItemModel::dataChanged);
    const Result result = download(LogName);
    QVERIFY2(result.success, qPrintable(result.error));
    QVERIFY(QRegularExpression("^[0-9a-f]+-[0-9]{13}$").match(result.id).hasMatch());
    QCOMPARE(result.destination, QUrl::fromLocalFile(m_localDir.path() + "/new/folder/" + LogName));
    QVERIFY(progress.size() > 1);
    QCOMPARE(progress.constLast()[0].toString(), result.id);
    QCOMPARE(progress.constLast()[1].toLongLong(), bytes.size());
    QCOMPARE(progress.constLast()[2].toLongLong(), bytes.size());
    QCOMPARE(roleOf(LogName, "syncStatus").toString(), QStringLiteral("Synced"));
    // The row still has its id and full progress when downloadFinished arrives; the id goes only
    // after the delay set in makePresenter().
    QCOMPARE(roleOf(LogName, "progress").toDouble(), 1.0);
    QCOMPARE(roleOf(LogName, "downloadId").toString(), result.id);
    // The row keeps its id for a while, then clears it.
    QTRY_COMPARE_WITH_TIMEOUT(roleOf(LogName, "downloadId").toString(), QString(), EventuallyMs);

    const QString local = result.destination.toLocalFile();
    QCOMPARE(readFile(local), bytes);
    // Only the log itself may be there, so no partial or temporary file remains.
    QCOMPARE(folderContents(m_localDir.path() + "/new/folder").keys(), QStringList{LogName});

    const Result empty = download("empty.kvl");
    QVERIFY(empty.success);
    QCOMPARE(roleOf("empty.kvl", "syncStatus").toString(), QStringLiteral("Synced"));

    // The downloaded log reads and imports as the device wrote it.
    DataLogger logger(nullptr);
    QTest::ignoreMessage(QtInfoMsg, "Loading log22 file");
    logger.loadFromLog22(std::make_shared<log22::Log>(readFile(local)));
    QCOMPARE(logger.sampleCount(), 5000);
    QCOMPARE(logger.channelCount(), 2);
    // First, second, middle and last record: for k = 2500 the time is 25000 and the values are
    // 2500 and -1250.
    for (const int k : {0, 1, 2500, 4999}) {
        QCOMPARE(logger.getValueAtTime(KorvanId(7), 10 * k), double(k));
        QCOMPARE(logger.getValueAtTime(KorvanId(3), 10 * k), -0.5 * k);
    }
}

void TestLogDownload::localComparison()
{
    const QDir device(m_deviceDir.path());
    const QDir local(m_localDir.path());
    for (const char* name : {"same.kvl", "changed.kvl", "absent.kvl", "unreadable.kvl"})
        QVERIFY(writeFile(device.filePath(QLatin1String(name)), QByteArray(name)));
    QVERIFY(writeFile(local.filePath("same.kvl"), "same.kvl"));
    // As long as the device's copy, 11 bytes, so the size cannot tell the two apart and the hash
    // has to.
    QVERIFY(writeFile(local.filePath("changed.kvl"), "changed!kvl"));
    QVERIFY(QDir().mkpath(local.filePath("unreadable.kvl"))); // a folder: no plain file
    QVERIFY(writeFile(local.filePath(".hidden"), ""));

    QVERIFY(refresh());
    const auto status = [this](const char* name) {
        for (int row = 0; row < model().rowCount(); ++row) {
            if (role(model(), row, "name").toString() == QLatin1String(name))
                return role(model(), row, "syncStatus").toString();
        }
        return QStringLiteral("<none>");
    };
    // No folder yet: every row is as listed.
    QCOMPARE(status("same.kvl"), QStringLiteral("NotDownloaded"));
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(m_localDir.path())));
    QCOMPARE(changed.size(), 4);
    QCOMPARE(status("same.kvl"), QStringLiteral("Synced"));
    QCOMPARE(status("changed.kvl"), QStringLiteral("NotSynced"));
    QCOMPARE(status("absent.kvl"), QStringLiteral("NotDownloaded"));
    QCOMPARE(status("unreadable.kvl"), QStringLiteral("NotDownloaded"));
    QVERIFY(!m_presenter->set_localDownloadPath(QUrl::fromLocalFile(m_localDir.path())));

    // A file whose read fails is an error (the kernel refuses reads of
    // unmapped memory, whatever the rights of the test).
    QVERIFY(QDir(local.filePath("unreadable.kvl")).removeRecursively());
    QVERIFY(QFile::link("/proc/self/mem", local.filePath("unreadable.kvl")));
    // Capitals in the listing never match.
    m_service->setRawListing(
        QStringLiteral(R"({"fileInfo": [{"name": "same.kvl", "xxhash": "%1"},
        {"name": "unreadable.kvl", "xxhash": "%2"}]})")
            .arg(DeviceLogService::xxh64("same.kvl").toUpper(), DeviceLogService::xxh64("unreadable.kvl"))
            .toUtf8());
    // The refresh compares the new rows with the folder already set, so the path need not be given
    // again.
    QVERIFY(refresh());
    QCOMPARE(status("same.kvl"), QStringLiteral("NotSynced"));
    QCOMPARE(status("unreadable.kvl"), QStringLiteral("Error"));
}

void TestLogDownload::hashCache()
{
    const QDir local(m_localDir.path());
    QVERIFY(writeFile(local.filePath("empty"), {}));
    QCOMPARE(m_presenter->computeFileHash(local.filePath("empty")), QStringLiteral("ef46db3751d8e999"));
    // A missing file and a folder have no hash, and the result is an empty string.
    QCOMPARE(m_presenter->computeFileHash(local.filePath("missing")), QString());
    QCOMPARE(m_presenter->computeFileHash(m_localDir.path()), QString());

    // A changed size is a changed file.
    QVERIFY(writeFile(local.filePath("empty"), "x"));
    QCOMPARE(m_presenter->computeFileHash(local.filePath("empty")), DeviceLogService::xxh64("x"));
    // Larger than one read block.
    const QByteArray big(200 * 1024 + 3, 'b');
    QVERIFY(writeFile(local.filePath("big"), big));
    QCOMPARE(m_presenter->computeFileHash(local.filePath("big")), DeviceLogService::xxh64(big));
    // Only empty and big are held: the rewritten file has replaced its own entry, and the missing
    // file and the folder left none.
    QCOMPARE(m_presenter->hashCacheSize(), 2);

    for (int i = 0; m_presenter->hashCacheSize() < LogDownloadPresenter::HashCacheLimit; ++i) {
        const QString path = local.filePath(QStringLiteral("f%1").arg(i));
        QVERIFY(writeFile(path, QByteArray::number(i)));
        QVERIFY(!m_presenter->computeFileHash(path).isEmpty());
    }
    QVERIFY(writeFile(local.filePath("one more"), "1001"));
    QCOMPARE(m_presenter->computeFileHash(local.filePath("one more")), DeviceLogService::xxh64("1001"));
    // At the limit a new entry makes HashCacheShed old ones go in one sweep, and the + 1 is the
    // new entry. A limit of 10 and a shed of 4 would leave 7.
    QCOMPARE(m_presenter->hashCacheSize(),
             LogDownloadPresenter::HashCacheLimit - LogDownloadPresenter::HashCacheShed + 1);
}

void TestLogDownload::faults_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("error");

    // This text is checked in full. The other cases ask only that there is some text.
    const QString mismatch = "^Download size does not match the listing$";
    QTest::newRow("404") << 404 << int(DeviceLogService::Fault::None) << ".+";
    QTest::newRow("500") << 500 << int(DeviceLogService::Fault::None) << ".+";
    QTest::newRow("Content-Length above the bytes")
        << 0 << int(DeviceLogService::Fault::ContentLengthAboveBody) << ".+";
    // Without a length, the end of the connection is a valid end of the body, so the network layer
    // sees no error. Only the size in the listing shows that bytes are lacking.
    QTest::newRow("close without Content-Length") << 0 << int(DeviceLogService::Fault::CloseWithoutLength) << mismatch;
    QTest::newRow("chunked without last chunk") << 0 << int(DeviceLogService::Fault::ChunkedWithoutLastChunk) << ".+";
    QTest::newRow("dropped") << 0 << int(DeviceLogService::Fault::Drop) << ".+";
}

void TestLogDownload::faults()
{
    QFETCH(int, status);
    QFETCH(int, fault);
    QFETCH(QString, error);

    const QByteArray bytes = logBytes(3000);
    QVERIFY(writeFile(QDir(m_deviceDir.path()).filePath(LogName), bytes));
    QVERIFY(refresh());
    // An earlier copy and another file stay as they are.
    const QDir local(m_localDir.path());
    QVERIFY(writeFile(local.filePath(LogName), "earlier copy"));
    QVERIFY(writeFile(local.filePath("other.kvl"), "other"));
    // Taken before the download and compared after it, names and bytes: a failed download must
    // neither alter the earlier copy nor leave a file of its own.
    const QMap<QString, QByteArray> before = folderContents(local.path());
    QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(local.path())));

    // The faults are set after the refresh, which needs a good listing to supply size and hash.
    m_service->setStatus(status);
    m_service->setFault(DeviceLogService::Fault(fault));
    m_service->setChunks(4096, 1);
    const Result result = download(LogName);
    QVERIFY(!result.id.isEmpty());
    QVERIFY(!result.success);
    QVERIFY2(QRegularExpression(error).match(result.error).hasMatch(), qPrintable(result.error));
    QCOMPARE(result.destination, QUrl::fromLocalFile(local.filePath(LogName)));
    QCOMPARE(folderContents(local.path()), before);
    QVERIFY(!QFile::exists(QFileInfo(local.path()).dir().filePath(LogName)));
    // The status comes from the earlier copy, which exists but has another hash than the listing.
    QCOMPARE(role(model(), 0, "syncStatus").toString(), QStringLiteral("NotSynced"));

    // Nothing is retried: the next download starts afresh and succeeds.
    m_service->setStatus(0);
    m_service->setFault(DeviceLogService::Fault::None);
    // One listing and one download request: the failure has not caused a second try. The count is
    // taken before the next download adds its own.
    QCOMPARE(m_service->requests().size(), 2);
    const Result retry = download(LogName);
    QVERIFY2(retry.success, qPrintable(retry.error));
    QCOMPARE(readFile(local.filePath(LogName)), bytes);
    QCOMPARE(role(model(), 0, "syncStatus").toString(), QStringLiteral("Synced"));
}

void TestLogDownload::logThatGrewAfterTheListing()
{
    const QByteArray bytes = logBytes(3000);
    QVERIFY(writeFile(QDir(m_deviceDir.path()).filePath(LogName), bytes));
    QVERIFY(refresh());
    const QDir local(m_localDir.path());
    QVERIFY(writeFile(local.filePath(LogName), "earlier copy"));
    QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(local.path())));
    m_service->setFault(DeviceLogService::Fault::MoreBytesThanListed);
    m_service->setChunks(4096, 1);
    // Extra bytes are accepted, while missing ones are refused in faults(): a log may have grown
    // between its listing and its download.
    const Result result = download(LogName);
    QVERIFY2(result.success, qPrintable(result.error));
    QCOMPARE(result.error, QString());
    const QByteArray downloaded = readFile(local.filePath(LogName));
    QCOMPARE(downloaded.size(), bytes.size() + 16);
    QVERIFY(downloaded.startsWith(bytes));
    QCOMPARE(folderContents(local.path()).keys(), QStringList{LogName});
    // The listing's hash is that of the shorter log.
    QCOMPARE(roleOf(LogName, "syncStatus").toString(), QStringLiteral("NotSynced"));
}

void TestLogDownload::diskLimit_data()
{
    QTest::addColumn<bool>("sizeListed");
    QTest::addColumn<qint64>("maxFileBytes");
    QTest::addColumn<qint64>("freeBytes"); // -1: unknown
    QTest::addColumn<QString>("error");

    const qint64 size = logBytes(3000).size();
    const qint64 margin = 64 * 1024;
    const QString tooLarge = "Download stopped: the log passes the limit of %1";
    const QString tooFull = "Download stopped: less than 64 KiB would stay free on the destination";
    // The maximum is inclusive, and margin + size of free space has just enough room for the whole
    // log above the margin.
    QTest::newRow("exactly the maximum") << true << size << margin + size << "";
    QTest::newRow("free space unknown") << true << size << qint64(-1) << "";
    // One byte below the size is the largest maximum that the log still passes. The expected text
    // uses the C locale and no decimals.
    const QString limit = QLocale::c().formattedDataSize(size - 1, 0);
    QTest::newRow("past the maximum") << true << size - 1 << margin + size << tooLarge.arg(limit);
    QTest::newRow("past the maximum, no size listed")
        << false << size - 1 << margin + size << tooLarge.arg(limit);
    // Less room than one read above the margin.
    QTest::newRow("below the margin") << true << size << margin + 100 << tooFull;
    // Free space equal to the margin leaves no byte for the log.
    QTest::newRow("below the margin, no size listed") << false << size << margin << tooFull;
}

// Every download is bounded, also one whose listing gives no size: a
// download that would pass the limit stops, and nothing of it stays.
void TestLogDownload::diskLimit()
{
    QFETCH(bool, sizeListed);
    QFETCH(qint64, maxFileBytes);
    QFETCH(qint64, freeBytes);
    QFETCH(QString, error);

    const QByteArray bytes = logBytes(3000);
    QVERIFY(writeFile(QDir(m_deviceDir.path()).filePath(LogName), bytes));
    // listing() shows that an entry without a size reads as 0, so 0 cannot be taken for the true
    // length here. The hash is the real one, which lets a complete copy count as Synced.
    if (!sizeListed)
        m_service->setRawListing(QStringLiteral(R"({"fileInfo": [{"name": "%1", "size": 0, "xxhash": "%2"}]})")
                                     .arg(LogName, DeviceLogService::xxh64(bytes))
                                     .toUtf8());
    QVERIFY(refresh());
    const QDir local(m_localDir.path());
    QVERIFY(writeFile(local.filePath(LogName), "earlier copy"));
    QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(local.path())));
    // The function given to the limits notes each folder it is asked about. It refers to locals of
    // this test, so no download may outlast them; download() waits for the end.
    QStringList asked;
    DownloadLimits limits;
    limits.maxFileBytes = maxFileBytes;
    limits.freeSpaceMarginBytes = 64 * 1024;
    limits.freeBytes = [&](const QString& folder) {
        asked << folder;
        return freeBytes;
    };
    m_presenter->setLimits(limits);
    m_service->setChunks(4096, 1);

    const Result result = download(LogName);
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.constFirst(), local.absolutePath());
    if (error.isEmpty()) {
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(readFile(local.filePath(LogName)), bytes);
        QCOMPARE(roleOf(LogName, "syncStatus").toString(), QStringLiteral("Synced"));
        return;
    }
    QVERIFY(!result.success);
    QCOMPARE(result.error, error);
    QCOMPARE(folderContents(local.path()), (QMap<QString, QByteArray>{{LogName, "earlier copy"}}));
    QCOMPARE(roleOf(LogName, "syncStatus").toString(), QStringLiteral("NotSynced"));
}

void TestLogDownload::failedWrites()
{
    QByteArray bytes;
    // Fills 256 KiB, four times the limit set below, from a generator whose unsigned product wraps
    // at 2 to the power of 32. Each byte is the top one of x: x = 1 gives 0, the next x,
    // 1103527590, gives 65. The bytes are the same in each run.
    for (quint32 x = 1; bytes.size() < 256 * 1024; x = x * 1103515245u + 12345u)
        bytes.append(char(x >> 24));
    QVERIFY(writeFile(QDir(m_deviceDir.path()).filePath(LogName), bytes));
    QVERIFY(refresh());
    const QDir local(m_localDir.path());
    QVERIFY(writeFile(local.filePath(LogName), "earlier copy"));
    QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(local.path())));

    // A file size limit makes writes fail past 64 KiB as a full disk does.
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Past the limit the kernel sends SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write return an error that the download can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft one
    // again.
    limit.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto undo = [&] {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    };
    // The limit holds for all files this process writes, so it is lifted right after the download
    // and not at the end of the test. The guard covers a way out before that and is dismissed so
    // that undo runs once.
    auto restore = qScopeGuard(undo);
    const Result result = download(LogName);
    restore.dismiss();
    undo();
    QVERIFY(!result.success);
    QVERIFY2(result.error.startsWith("Cannot write " + local.filePath(LogName) + ": "), qPrintable(result.error));
    QCOMPARE(folderContents(local.path()), (QMap<QString, QByteArray>{{LogName, "earlier copy"}}));
    QCOMPARE(roleOf(LogName, "syncStatus").toString(), QStringLiteral("NotSynced"));
}

void TestLogDownload::refusals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("withId");

    // withId tells whether the signal carries an id: a bad path or name is refused before there is
    // one, and a problem found at the destination after.
    QTest::newRow("no folder") << "" << LogName << "Local download path not set" << false;
    QTest::newRow("no local URL") << "http://example.invalid/logs" << LogName << "Local download path not set" << false;
    // Empty names, dot names and names with a separator, the backslash included, are no plain file
    // names and are refused by their text alone.
    for (const char* bad : {"", ".", "..", "/", "a/b.kvl", "a\\b.kvl", "../escape.kvl"})
        QTest::newRow(qPrintable(QStringLiteral("name '%1'").arg(bad)))
            << "local" << bad << "Invalid log name" << false;
    // The NUL is added as a QChar, since a C string would end there and leave just a.
    QTest::newRow("name with NUL") << "local" << QStringLiteral("a") + QChar(0) + "b"
                                   << "Invalid log name" << false;
    QTest::newRow("symbolic link") << "local"
                                   << "link.kvl"
                                   << "Invalid log name" << true;
    QTest::newRow("folder under a file") << "local/file/sub" << LogName << "Cannot create destination directory"
                                         << true;
    QTest::newRow("destination is a folder") << "local"
                                             << "folder.kvl"
                                             << "Unable to open destination file" << true;
}

void TestLogDownload::refusals()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, error);
    QFETCH(bool, withId);

    const QDir local(m_localDir.path());
    QVERIFY(writeFile(local.filePath("file"), "a file"));
    QVERIFY(writeFile(local.filePath("target"), "the link's target"));
    QVERIFY(QFile::link(local.filePath("target"), local.filePath("link.kvl")));
    QVERIFY(local.mkpath("folder.kvl"));
    const QMap<QString, QByteArray> before = folderContents(local.path());
    // local stands for the temporary folder and the rest is kept: local/file/sub becomes its path
    // plus /file/sub, and local alone the path itself.
    if (folder.startsWith("local"))
        QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(local.path() + folder.mid(5))));
    else if (!folder.isEmpty())
        QVERIFY(m_presenter->set_localDownloadPath(QUrl(folder)));

    QSignalSpy finished(m_presenter.get(), &LogDownloadPresenter::downloadFinished);
    // The return value is empty for each refusal, also where the signal carries an id. The signal
    // has come by the time the call returns, so no wait is needed.
    QCOMPARE(m_presenter->startDownload(name), QString());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toString().isEmpty(), !withId);
    QCOMPARE(finished[0][2].toBool(), false);
    QCOMPARE(finished[0][3].toString(), error);
    QCOMPARE(folderContents(local.path()), before);
    // Writing through the link would change this file, although the link itself would look
    // untouched.
    QCOMPARE(readFile(local.filePath("target")), QByteArray("the link's target"));
    QCOMPARE(m_service->requests().size(), 0);
}

void TestLogDownload::cancel()
{
    const QByteArray bytes = logBytes(4000);
    QVERIFY(writeFile(QDir(m_deviceDir.path()).filePath(LogName), bytes));
    QVERIFY(refresh());
    const QDir local(m_localDir.path());
    QVERIFY(writeFile(local.filePath(LogName), "earlier copy"));
    QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(local.path())));
    m_service->setChunks(1024, 20);

    QSignalSpy progress(m_presenter.get(), &LogDownloadPresenter::downloadProgress);
    QSignalSpy finished(m_presenter.get(), &LogDownloadPresenter::downloadFinished);
    const QString id = m_presenter->startDownload(LogName);
    QVERIFY(!id.isEmpty());
    QCOMPARE(role(model(), 0, "downloadId").toString(), id);
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.constLast()[1].toLongLong() > 0, EventuallyMs);
    QCOMPARE(role(model(), 0, "total").toLongLong(), bytes.size());
    QVERIFY(role(model(), 0, "progress").toDouble() > 0.0);

    // A second download of a running log would share its file.
    QCOMPARE(m_presenter->startDownload(LogName), QString());
    // The refusal is reported through downloadFinished too, without ending the running download,
    // whose own signal comes as the second.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][3].toString(), QStringLiteral("Download already running"));

    // Catches the end of the aborted network reply. It is set up before the cancel, so an end
    // inside that call would be counted as well.
    QSignalSpy ended(m_presenter->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
    m_presenter->cancelDownload(id);
    // cancelDownload reports within the call: the signal, the cleared row and the folder without a
    // partial file are all there on return.
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished[1][0].toString(), id);
    QCOMPARE(finished[1][2].toBool(), false);
    QCOMPARE(finished[1][3].toString(), QStringLiteral("Cancelled"));
    QCOMPARE(role(model(), 0, "downloadId").toString(), QString());
    QCOMPARE(role(model(), 0, "syncStatus").toString(), QStringLiteral("NotSynced"));
    QCOMPARE(folderContents(local.path()), (QMap<QString, QByteArray>{{LogName, "earlier copy"}}));

    // Unknown and finished ids do nothing, nor does the end of the aborted reply.
    m_presenter->cancelDownload(id);
    m_presenter->cancelDownload("nothing");
    // Only once the aborted reply has ended does the unchanged count show that it sent no second
    // downloadFinished.
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, EventuallyMs);
    QCOMPARE(finished.size(), 2);
}

void TestLogDownload::destructionKeepsCopies()
{
    QVERIFY(writeFile(QDir(m_deviceDir.path()).filePath(LogName), logBytes(4000)));
    QVERIFY(refresh());
    const QDir local(m_localDir.path());
    QVERIFY(writeFile(local.filePath(LogName), "earlier copy"));
    QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(local.path())));
    m_service->setChunks(1024, 20);
    QSignalSpy finished(m_presenter.get(), &LogDownloadPresenter::downloadFinished);
    QSignalSpy progress(m_presenter.get(), &LogDownloadPresenter::downloadProgress);
    QVERIFY(!m_presenter->startDownload(LogName).isEmpty());
    // A progress report shows that the download is under way, so the presenter is destroyed in the
    // middle of it.
    QVERIFY(progress.wait(EventuallyMs));
    m_presenter.reset();
    QCOMPARE(finished.size(), 0);
    QCOMPARE(folderContents(local.path()), (QMap<QString, QByteArray>{{LogName, "earlier copy"}}));
}

void TestLogDownload::refreshDuringDownload()
{
    const QByteArray bytes = logBytes(3000);
    QVERIFY(writeFile(QDir(m_deviceDir.path()).filePath(LogName), bytes));
    QVERIFY(refresh());
    QVERIFY(m_presenter->set_localDownloadPath(QUrl::fromLocalFile(m_localDir.path())));
    m_service->setChunks(4096, 10);
    QSignalSpy finished(m_presenter.get(), &LogDownloadPresenter::downloadFinished);
    const QString id = m_presenter->startDownload(LogName);
    // The refresh replaces the rows while the download runs, and the new row does not know its id.
    // The download goes on regardless, and the row of that name is Synced at its end.
    QVERIFY(refresh());
    QCOMPARE(role(model(), 0, "downloadId").toString(), QString());
    QVERIFY(finished.wait(EventuallyMs));
    QVERIFY(finished[0][2].toBool());
    QCOMPARE(role(model(), 0, "syncStatus").toString(), QStringLiteral("Synced"));
    QCOMPARE(readFile(QDir(m_localDir.path()).filePath(LogName)), bytes);
    // Set up after the end of the download, so that only the late clearing of the id could be
    // counted.
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    QVERIFY(passTimersOf(DelayMs)); // past the download's clearing
    QCOMPARE(changed.size(), 0); // which found no row of that id
}

void TestLogDownload::deviceCommands()
{
    const QDir device(m_deviceDir.path());
    QVERIFY(writeFile(device.filePath("a.kvl"), "a"));
    QVERIFY(writeFile(device.filePath("b.kvl"), "b"));
    QVERIFY(refresh());
    QCOMPARE(model().rowCount(), 2);

    QSignalSpy refreshing(m_presenter.get(), &LogDownloadPresenter::refreshingChanged);
    m_presenter->deleteLog("a.kvl");
    QVERIFY(refreshing.wait(EventuallyMs)); // the refresh that follows
    QTRY_COMPARE_WITH_TIMEOUT(model().rowCount(), 1, EventuallyMs);
    m_presenter->deleteAllLogs();
    QTRY_COMPARE_WITH_TIMEOUT(model().rowCount(), 0, EventuallyMs);
    QVERIFY(device.entryList(QDir::Files).isEmpty());

    // Failures: a delete is silent, a finish is logged; neither refreshes.
    m_service->setStatus(500);
    // Drops the earlier commands and their refreshes from the record, so the final count of 2
    // means the two failed commands alone.
    m_service->clearRequests();
    refreshing.clear();
    QSignalSpy ended(m_presenter->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
    m_presenter->deleteLog("gone.kvl");
    // Only the finish command is announced: a warning about the failed delete would fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^logdownload: network error sending start command .+"));
    m_presenter->finishCurrentLog();
    // Both replies have to be over before the timers are waited out, or a refresh asked for at
    // their end could start after the check.
    QTRY_VERIFY_WITH_TIMEOUT(ended.size() >= 2, EventuallyMs);
    QVERIFY(passTimersOf(DelayMs)); // past any refresh those ends would have asked for
    QVERIFY(refreshing.isEmpty());
    QCOMPARE(m_service->requests().size(), 2);
    QCOMPARE(m_service->finishCount(), 0);
}

VIRELOOP_TEST_MAIN_CORE(TestLogDownload)
#include "tst_logdownload.moc"
