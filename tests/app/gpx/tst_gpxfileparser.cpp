// GPX files as a person picks them: every point kind, the generated names, the
// points left out, and the files that fail whole.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "GpxFileParser.h"
#include "TestEnvironment.h"

namespace {

// One point as "name|lat|lon|type|description".
QStringList describe(const QList<QVariant>& points)
{
    // Numbers go through arg() with its default format, six significant digits without trailing
    // zeros, so 1.0 reads "1" and 151.25 stays "151.25". Differences beyond the sixth digit would
    // not show.
    QStringList out;
    for (const QVariant& entry : points) {
        const auto point = entry.value<GpxPoint>();
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(point.name())
                   .arg(point.lat())
                   .arg(point.lon())
                   .arg(point.type(), point.description());
    }
    return out;
}

// The closing part is exactly eight characters, a line break, the six of the end tag and another
// line break. The "cut off" row relies on that count when it chops the text.
QByteArray gpx(const QByteArray& body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           "\n<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        + body + "\n</gpx>\n";
}

} // namespace

// The temporary directory is shared by the tests and deleted together with this object, so files
// are told apart by name only.
class TstGpxFileParser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Ends the run on failure, because QVERIFY returns without a value and cannot be used in a
    // function that returns a string. The file is flushed and closed when it goes out of scope,
    // before the caller hands the path to a parser.
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    // If this fails, QtTest runs none of the other test functions, so they can rely on the
    // directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // An empty error marks a file that must parse. Rows with an error expect no points at all,
    // even when complete points precede the fault.
    void parsesFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<QString>("error");

        // Each kind has its own counter, which does not restart with a new route, segment or
        // track: the only point of the second route is number 3. Names of the course, a route or a
        // track are not handed to points, and the waypoint inside extensions is ignored.
        QTest::newRow("every kind, numbered per kind across routes and segments")
            << gpx(R"(<metadata><name>Course</name></metadata>
<wpt lat="1" lon="2"/><wpt lat="1.5" lon="2.5"><ele>4</ele></wpt>
<rte><name>Out</name><rtept lat="3" lon="4"/><rtept lat="3.1" lon="4.1"/></rte>
<rte><rtept lat="3.2" lon="4.2"/></rte>
<trk><name>Lap</name><trkseg><trkpt lat="5" lon="6"/><trkpt lat="5.1" lon="6.1"><time>x</time></trkpt></trkseg>
<trkseg><trkpt lat="5.2" lon="6.2"/><extensions/><trkpt lat="5.3" lon="6.3"/></trkseg></trk>
<trk><trkseg><trkpt lat="5.4" lon="6.4"/></trkseg></trk>
<extensions><wpt lat="9" lon="9"/></extensions>)")
            << QStringList{"Waypoint 1|1|2|waypoint|",          "Waypoint 2|1.5|2.5|waypoint|",
                           "Route Point 1|3|4|routepoint|",     "Route Point 2|3.1|4.1|routepoint|",
                           "Route Point 3|3.2|4.2|routepoint|", "Track Point 1|5|6|trackpoint|",
                           "Track Point 2|5.1|6.1|trackpoint|", "Track Point 3|5.2|6.2|trackpoint|",
                           "Track Point 4|5.3|6.3|trackpoint|", "Track Point 5|5.4|6.4|trackpoint|"}
            << QString();
        // Eight points are dropped, so the ninth is still "Waypoint 1". Qt's text-to-double
        // conversion accepts nan and inf as numbers, so a successful conversion alone is not
        // enough to keep a point.
        QTest::newRow("a point without usable coordinates is left out and not counted")
            << gpx(R"(<wpt lat="north" lon="2"/><wpt lat="1"/><wpt lon="2"/><wpt lat="" lon="2"/>
<wpt lat="nan" lon="2"/><wpt lat="1" lon="inf"/><wpt lat="-inf" lon="2"/><wpt lat="1,5" lon="2"/>
<wpt lat="-33.5" lon="151.25"/>)")
            << QStringList{"Waypoint 1|-33.5|151.25|waypoint|"} << QString();
        // A named point uses up a number too: the first is " Pit & Paddock ", with its blanks
        // kept, and the next becomes "Waypoint 2". An empty name element counts as no name.
        QTest::newRow("names from the file, counted with the generated ones")
            << gpx(R"(<wpt lat="1" lon="2"><name> Pit &amp; Paddock </name></wpt><wpt lat="1" lon="2"/>
<wpt lat="1" lon="2"><name></name></wpt><trk><trkseg><trkpt lat="1" lon="2"><name>T</name></trkpt></trkseg></trk>)")
            << QStringList{" Pit & Paddock |1|2|waypoint|", "Waypoint 2|1|2|waypoint|", "Waypoint 3|1|2|waypoint|",
                           "T|1|2|trackpoint|"}
            << QString();
        // The standard desc element is not used, and "053" keeps its leading zero because the
        // description stays text.
        QTest::newRow("description only from extensions")
            << gpx(R"(<wpt lat="1" lon="2"><desc>10 m</desc><name>A</name></wpt>
<wpt lat="1" lon="2"><name>B</name><extensions><speed>3</speed><description>053</description></extensions></wpt>
<trk><trkseg><trkpt lat="1" lon="2"><extensions><description>120 m</description></extensions></trkpt></trkseg></trk>)")
            << QStringList{"A|1|2|waypoint|", "B|1|2|waypoint|053", "Track Point 1|1|2|trackpoint|120 m"} << QString();
        // XML names are case-sensitive, so WPT, Trk, RTEPT and NAME do not count. A trkpt directly
        // under trk is left out as well, since it is not inside a trkseg.
        QTest::newRow("names are compared exactly")
            << gpx(R"(<WPT lat="1" lon="2"/><Trk><trkseg><trkpt lat="1" lon="2"/></trkseg></Trk>
<rte><RTEPT lat="1" lon="2"/><rtept lat="7" lon="8"><NAME>x</NAME></rtept></rte>
<trk><trkpt lat="1" lon="2"/><TrkSeg><trkpt lat="1" lon="2"/></TrkSeg></trk>)")
            << QStringList{"Route Point 1|7|8|routepoint|"} << QString();
        // A file without points is a success with an empty list, not an error.
        QTest::newRow("no points") << gpx("") << QStringList() << QString();
        QTest::newRow("root is not gpx") << QByteArray(R"(<?xml version="1.0"?><kml><wpt lat="1" lon="2"/></kml>)")
                                         << QStringList() << QStringLiteral("Root element is not 'gpx'");
        // Removes just the closing tag and its line breaks, so both points are complete and must
        // still be discarded.
        QTest::newRow("cut off after complete points")
            << gpx(R"(<wpt lat="1" lon="2"/><wpt lat="1" lon="2"/>)").chopped(8) << QStringList()
            << QStringLiteral("XML parsing error: Premature end of document.");
        QTest::newRow("malformed inside a point")
            << gpx(R"(<wpt lat="1" lon="2"><name>a</nam></wpt>)") << QStringList()
            << QStringLiteral("XML parsing error: Opening and ending tag mismatch.");
        // The reader must go on past the closing root tag, or the trailing content would go
        // unnoticed.
        QTest::newRow("malformed after the root")
            << QByteArray("<gpx><wpt lat=\"1\" lon=\"2\"/></gpx><gpx>") << QStringList()
            << QStringLiteral("XML parsing error: Extra content at end of document.");
        QTest::newRow("empty file") << QByteArray() << QStringList()
                                    << QStringLiteral("XML parsing error: Premature end of document.");
        QTest::newRow("text only") << QByteArray("just words") << QStringList()
                                   << QStringLiteral("XML parsing error: Start tag expected.");
    }

    void parsesFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, points);
        QFETCH(QString, error);

        // The file name comes from the row's tag, which gives each row its own file.
        const QString path = write(
            QStringLiteral("%1.gpx").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')), text);
        GpxFileParser parser;
        // An expected message that does not appear fails the test. Errors are expected in quotes
        // because Qt's debug stream quotes a QString.
        if (error.isEmpty())
            QTest::ignoreMessage(
                QtInfoMsg, qPrintable(QStringLiteral("GPX Import: Successfully parsed %1 points").arg(points.size())));
        else
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("\"%1\"").arg(error)));
        // Turns any other warning into a failure. Messages registered with ignoreMessage are taken
        // out first, so the expected one does not trip it, and info lines are not affected.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));

        const QList<QVariant> result = parser.parseGpxFile(path);
        QCOMPARE(describe(result), points);
        QCOMPARE(parser.lastError(), error);
    }

    void fileUrlAndPathReadTheSameFile()
    {
        const QString path = write(QStringLiteral("same file.gpx"), gpx(R"(<wpt lat="1" lon="2"/>)"));
        GpxFileParser parser;
        const QString url = QUrl::fromLocalFile(path).toString();
        QVERIFY(url.startsWith(QLatin1String("file:///")));
        const QStringList viaUrl = describe(parser.parseGpxFile(url));
        // Compared with a written-out list first; otherwise two empty results would pass the
        // comparisons below as equal.
        QCOMPARE(viaUrl, QStringList{"Waypoint 1|1|2|waypoint|"});
        QCOMPARE(describe(parser.parseGpxFile(path)), viaUrl);
        // The setting's form: "file:///" before the absolute path, its space unencoded.
        QCOMPARE(describe(parser.parseGpxFile(QStringLiteral("file://") + path)), viaUrl);
    }

    // The message must repeat the caller's text, so the URL row expects the URL and not the path
    // derived from it.
    void missingFileNamesTheArgumentAsPassed_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("path") << m_dir.filePath(QStringLiteral("missing.gpx"));
        QTest::newRow("url") << QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.gpx"))).toString();
        QTest::newRow("empty") << QString();
    }

    void missingFileNamesTheArgumentAsPassed()
    {
        QFETCH(QString, argument);
        GpxFileParser parser;
        const QString expected = QStringLiteral("Failed to open file: ") + argument;
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("\"%1\"").arg(expected)));
        QVERIFY(parser.parseGpxFile(argument).isEmpty());
        QCOMPARE(parser.lastError(), expected);
    }

    void successClearsTheLastError()
    {
        GpxFileParser parser;
        // A pattern, because the directory part of the path differs between runs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to open file")));
        parser.parseGpxFile(m_dir.filePath(QStringLiteral("nowhere.gpx")));
        // Makes sure there is an error to clear, without which the last check would prove nothing.
        QVERIFY(!parser.lastError().isEmpty());
        // Zero for both coordinates is a valid position and must not be taken for a missing value.
        QCOMPARE(describe(parser.parseGpxFile(write(QStringLiteral("ok.gpx"), gpx(R"(<wpt lat="0" lon="0"/>)")))),
                 QStringList{"Waypoint 1|0|0|waypoint|"});
        QCOMPARE(parser.lastError(), QString());
    }

    // A line break in a name or a description stays inside its quoted log line.
    void pointLinesQuoteTextFromTheFile()
    {
        const QString path = write(QStringLiteral("lines.gpx"),
                                   gpx("<wpt lat=\"1.5\" lon=\"-2\"><name>a\nGPX Point: forged</name>"
                                       "<extensions><description>\"x\"</description>"
                                       "</extensions></wpt>"));
        GpxFileParser parser;
        // The break inside the name is expected as a backslash and n, and the quotes in the
        // description as escaped quotes, so the point still takes up a single log line.
        QTest::ignoreMessage(QtInfoMsg, "GPX Point: \"a\\nGPX Point: forged\" ( 1.5 , -2 ) desc: \"\\\"x\\\"\"");
        QTest::ignoreMessage(QtInfoMsg, "GPX Import: Successfully parsed 1 points");
        QCOMPARE(parser.parseGpxFile(path).size(), 1);
    }

    // Pins the type name and the property names, order and write access, since code that goes
    // through the meta-object finds them by name or index.
    void pointIsAGadgetNamedGpxPoint()
    {
        QCOMPARE(QMetaType::fromType<GpxPoint>().name(), "GpxPoint");
        const QMetaObject& meta = GpxPoint::staticMetaObject;
        QStringList names;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            QVERIFY(meta.property(i).isWritable());
            names << QString::fromLatin1(meta.property(i).name());
        }
        // The outer parentheses keep the macro from splitting its argument at the commas inside
        // the braces.
        QCOMPARE(names, (QStringList{"name", "lat", "lon", "type", "description"}));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstGpxFileParser)
#include "tst_gpxfileparser.moc"
