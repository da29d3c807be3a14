/*
 * Drives ConfigurationPresenter with small protobuf documents written in text format and checks
 * what comes out: the changed document, the signals of its root, the iteration counter and the
 * logged messages. Most cases are rows of a table that commands plays one at a time on a new
 * presenter. The other slots cover what a row cannot express, such as mounting, closing, reading,
 * publishing, the override hook and access from QML. The presenter edits a mounted document in
 * place, so a test keeps the pointer it handed over and looks at it afterwards. A log line that is
 * expected has to be registered before the call that writes it.
 */
#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigurationPresenter.h"

#include "ConfigTestSupport.h"
#include "RootSignalRecorder.h"
#include "TestEnvironment.h"
#include "cfgtest.pb.h"
#include "constants.pb.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSize>
#include <QtTest>

using cfgtestsupport::difference;
using cfgtestsupport::fromText;
using Cmd = ConfigurationCommand::Cmd;

namespace {

// Each element has its own name, so a comparison shows which one is gone and whether the others
// kept their order.
const QString kFiveLayers = QStringLiteral(
    "layers { name: 'a' } layers { name: 'b' } layers { name: 'c' } layers { name: 'd' } layers { name: 'e' }");
const QString kThreeLayers = QStringLiteral("layers { name: 'a' } layers { name: 'b' } layers { name: 'c' }");
// The counts agree with the contents: two columns with two headers and two cells, one row with one
// header. The resize rows start from this state, and the expected texts show which of these values
// survive.
const QString kTable =
    QStringLiteral("tableChannels { table { columnCount: 2 rowCount: 1 columnHeaders: [3, 1] rowHeaders: [7]"
                   " rows { columns: [1, 2] } } }");

// Publishing makes these parts present; empty ones take no part in a comparison.
void clearPublishedParts(cfgtest::DeviceConfig* doc)
{
    // A size of zero means that nothing is set inside, so a part that holds data stays in the
    // document and is compared. Testing mere presence would throw away real content too.
    if (doc->userchannels().ByteSizeLong() == 0)
        doc->clear_userchannels();
    if (doc->userenums().ByteSizeLong() == 0)
        doc->clear_userenums();
    if (doc->enumassociations().ByteSizeLong() == 0)
        doc->clear_enumassociations();
}

} // namespace

// Qt Test calls the private slots one after another and uses commands_data to feed commands. There
// is no shared member and no init slot, so each slot builds the presenter it needs and the order
// of the slots does not matter.
class TestConfigCommands : public QObject
{
    Q_OBJECT

private slots:
    // A row gives the document before and after, the root signals in the order they must arrive,
    // and whether the command counts as run. To add a case, fill the columns in the order they are
    // declared, since the values are streamed without names.
    void commands_data()
    {
        // Kept as int so that a row can carry a raw number such as 17; commands casts it back
        // before the call.
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The row numbers in a signal are the first and last affected row, both included. Growing
        // a list from 2 to 4 entries therefore reads beginInsertRows(values,2,3).
        QTest::addColumn<QStringList>("expectedSignals");
        // True means one announcement and a counter that goes from 41 to 42, false means neither.
        // It does not mean that the document changed: removing past the end leaves everything as
        // it was and still counts, while an edit that has no effect does not.
        QTest::addColumn<bool>("ran");
        // A regular expression, so parentheses and dots in the message need escaping. An empty
        // text registers no expectation.
        QTest::addColumn<QString>("log");

        // Without a value the new element is added with nothing set. The list was empty, so row 0
        // is both the first and the last inserted row.
        QTest::newRow("append null") << int(Cmd::Append) << "layers" << QVariant() << ""
                                     << "layers {}"
                                     << QStringList{"beginInsertRows(layers,0,0)", "endInsertRows(layers)"} << true
                                     << "";
        // The map keys are field names of the new element. One element exists already, which puts
        // the new one in row 1.
        QTest::newRow("append with values")
            << int(Cmd::Append) << "layers" << QVariant(QVariantMap{{"channelId", 5}, {"name", "x"}}) << "layers {}"
            << "layers {} layers { channelId: 5 name: 'x' }"
            << QStringList{"beginInsertRows(layers,1,1)", "endInsertRows(layers)"} << true << "";
        // A string is not a map, so it supplies no fields even when it looks like an empty object.
        // The element is appended all the same.
        QTest::newRow("append text map gives no entries")
            << int(Cmd::Append) << "layers" << QVariant("{}") << ""
            << "layers {}" << QStringList{"beginInsertRows(layers,0,0)", "endInsertRows(layers)"} << true << "";
        QTest::newRow("append double") << int(Cmd::Append) << "values" << QVariant(2.5) << "values: 1"
                                       << "values: [1, 2.5]"
                                       << QStringList{"beginInsertRows(values,1,1)", "endInsertRows(values)"} << true
                                       << "";
        // Appending to this list is refused before any row signal is sent, so views never see a
        // begin without an end. The command still counts.
        QTest::newRow("append string list") << int(Cmd::Append) << "names" << QVariant("x") << ""
                                            << "" << QStringList{} << true << "^Unsupported field type for append 9$";
        QTest::newRow("append singular") << int(Cmd::Append) << "screens" << QVariant() << ""
                                         << "" << QStringList{} << true
                                         << "^Illegal append on non-repeated field :  \"screens\"$";
        QTest::newRow("append bad path") << int(Cmd::Append) << "nosuch.layers" << QVariant() << ""
                                         << "" << QStringList{} << true << "^Invalid path \"nosuch.layers\"$";

        // The remaining elements must close up in order. Filling the gap with the last element
        // would give a, b, e, d instead of a, b, d, e.
        QTest::newRow("remove keeps order")
            << int(Cmd::Remove) << "layers[2]" << QVariant() << kFiveLayers
            << "layers { name: 'a' } layers { name: 'b' } layers { name: 'd' } layers { name: 'e' }"
            << QStringList{"beginRemoveRows(layers,2,2)", "endRemoveRows(layers)"} << true << "";
        QTest::newRow("remove past end") << int(Cmd::Remove) << "layers[5]" << QVariant() << kFiveLayers << kFiveLayers
                                         << QStringList{} << true << "";
        // As the last part of a Remove path, -1 does not mean the last element; nothing is
        // removed. Compare the row below where -1 stands further up in the path.
        QTest::newRow("remove negative") << int(Cmd::Remove) << "layers[-1]" << QVariant() << kFiveLayers << kFiveLayers
                                         << QStringList{} << true << "";
        QTest::newRow("remove without index")
            << int(Cmd::Remove) << "layers" << QVariant() << kFiveLayers << kFiveLayers << QStringList{} << true << "";
        // Inside a path, -1 picks the last element, here the second screen, whose first layer x is
        // removed. The signals repeat the path as the caller spelled it, with -1 and not 1, which
        // matters to listeners that compare paths as text.
        QTest::newRow("remove under a negative index")
            << int(Cmd::Remove) << "screenList[-1].layers[0]" << QVariant()
            << "screenList {} screenList { layers { name: 'x' } layers { name: 'y' } }"
            << "screenList {} screenList { layers { name: 'y' } }"
            << QStringList{"beginRemoveRows(screenList[-1].layers,0,0)", "endRemoveRows(screenList[-1].layers)"} << true
            << "";

        // An edit that would store the value already there stops early: no signal, no announcement
        // and no new iteration. Bindings that write back what they have just read rely on this to
        // come to rest.
        QTest::newRow("edit same value") << int(Cmd::Edit) << "scalars.d" << QVariant(1.5) << "scalars { d: 1.5 }"
                                         << "scalars { d: 1.5 }" << QStringList{} << false << "";
        // The value is compared in the field's type, so the integer 1 equals the stored double 1.0
        // and the edit has no effect.
        QTest::newRow("edit int onto double") << int(Cmd::Edit) << "scalars.d" << QVariant(1) << "scalars { d: 1 }"
                                              << "scalars { d: 1 }" << QStringList{} << false << "";
        QTest::newRow("edit element") << int(Cmd::Edit) << "values[1]" << QVariant(9) << "values: [1, 2]"
                                      << "values: [1, 9]" << QStringList{"dataChanged(values[1])"} << true << "";
        // The element index of an edited scalar has to be a real position. With -1 the edit is
        // dropped without a log and does not count.
        QTest::newRow("edit negative leaf") << int(Cmd::Edit) << "values[-1]" << QVariant(9) << "values: [1, 2]"
                                            << "values: [1, 2]" << QStringList{} << false << "";
        // The leaf is unknown, but its parent has been resolved for writing by then, which makes
        // the empty scalars message present. That is why the expected text is not empty although
        // the command does not count.
        QTest::newRow("edit unknown field") << int(Cmd::Edit) << "scalars.nosuch" << QVariant(1) << ""
                                            << "scalars {}" << QStringList{} << false << "^Invalid field \"nosuch\"$";

        // New numbers start at 0. The list grows from 2 to 4, so rows 2 and 3 are announced in a
        // single insert.
        QTest::newRow("resize grows doubles")
            << int(Cmd::Resize) << "values" << QVariant(4) << "values: [1, 2]"
            << "values: [1, 2, 0, 0]" << QStringList{"beginInsertRows(values,2,3)", "endInsertRows(values)"} << true
            << "";
        // Shrinking cuts from the end: from three elements down to one, rows 1 and 2 go in a
        // single removal and a stays.
        QTest::newRow("resize shrinks") << int(Cmd::Resize) << "layers" << QVariant(1) << kThreeLayers
                                        << "layers { name: 'a' }"
                                        << QStringList{"beginRemoveRows(layers,1,2)", "endRemoveRows(layers)"} << true
                                        << "";
        // Three would be a valid size, yet this kind of list is left as it is, without a signal or
        // a log. The command counts nevertheless.
        QTest::newRow("resize int32 list") << int(Cmd::Resize) << "counts" << QVariant(3) << "counts: 1"
                                           << "counts: 1" << QStringList{} << true << "";
        QTest::newRow("resize negative") << int(Cmd::Resize) << "values" << QVariant(-1) << "values: 1"
                                         << "values: 1" << QStringList{} << true << "";
        // The size is checked before anything is allocated, so the list stays empty and no insert
        // is announced. The pattern has no closing anchor and leaves the rest of the message open.
        QTest::newRow("resize huge") << int(Cmd::Resize) << "layers" << QVariant(1000000000) << ""
                                     << "" << QStringList{} << true << "^Requested size out of range";
        // The limit comes from the document: the table that owns the rows has maxRowCount 4, so a
        // request for 5 is refused.
        QTest::newRow("resize above maxRowCount")
            << int(Cmd::Resize) << "tableChannels[0].table.rows" << QVariant(5)
            << "tableChannels { table { maxRowCount: 4 } }"
            << "tableChannels { table { maxRowCount: 4 } }" << QStringList{} << true << "^Requested size out of range";

        // The value is the index the element has once the move is done. Moving 0 to 2 turns a, b,
        // c into b, c, a, and the whole list is reported as changed in place of a remove and an
        // insert.
        QTest::newRow("move forward") << int(Cmd::Move) << "layers[0]" << QVariant(2) << kThreeLayers
                                      << "layers { name: 'b' } layers { name: 'c' } layers { name: 'a' }"
                                      << QStringList{"dataChanged(layers)"} << true << "";
        QTest::newRow("move backward") << int(Cmd::Move) << "layers[2]" << QVariant(0) << kThreeLayers
                                       << "layers { name: 'c' } layers { name: 'a' } layers { name: 'b' }"
                                       << QStringList{"dataChanged(layers)"} << true << "";
        // Three elements give the targets 0 to 2. Index 3, one past the end, is not taken to mean
        // append.
        QTest::newRow("move out of range") << int(Cmd::Move) << "layers[0]" << QVariant(3) << kThreeLayers
                                           << kThreeLayers << QStringList{} << true << "";

        // The source is copied first and the map is laid over the copy. The name becomes copy,
        // while channelId 3, which the map does not mention, is kept.
        QTest::newRow("duplicate with overrides")
            << int(Cmd::Duplicate) << "layers[0]" << QVariant(QVariantMap{{"name", "copy"}})
            << "layers { name: 'a' channelId: 3 }"
            << "layers { name: 'a' channelId: 3 } layers { name: 'copy' channelId: 3 }"
            << QStringList{"beginInsertRows(layers,1,1)", "endInsertRows(layers)"} << true << "";
        QTest::newRow("duplicate scalar element") << int(Cmd::Duplicate) << "values[0]" << QVariant() << "values: 1"
                                                  << "values: 1" << QStringList{} << true << "";

        // The width stands for columns and the height for rows, and -1 leaves that dimension
        // alone. Two columns remain, the rows grow from 1 to 3, and the new row headers and cells
        // are filled with 0.
        QTest::newRow("table resize keeps columns")
            << int(Cmd::TableResize) << "tableChannels[0].table" << QVariant(QSize(-1, 3)) << kTable
            << "tableChannels { table { columnCount: 2 rowCount: 3 columnHeaders: [3, 1] rowHeaders: [7, 0, 0]"
               " rows { columns: [1, 2] } rows { columns: [0, 0] } rows { columns: [0, 0] } } }"
            << QStringList{"dataChanged(tableChannels[0].table)"} << true << "";
        // A size of 0 is raised to 1 in both directions, so a table keeps at least one cell. Going
        // from 2 to 1 columns drops header 1 and cell 2 at the end and keeps header 3 and cell 1.
        QTest::newRow("table resize to zero")
            << int(Cmd::TableResize) << "tableChannels[0].table" << QVariant(QSize(0, 0)) << kTable
            << "tableChannels { table { columnCount: 1 rowCount: 1 columnHeaders: [3] rowHeaders: [7]"
               " rows { columns: [1] } } }"
            << QStringList{"dataChanged(tableChannels[0].table)"} << true << "";
        // The request amounts to 10000000000 cells, more than a 32-bit integer can hold. It has to
        // be refused before any cell is created, and the old table stays whole.
        QTest::newRow("table resize huge")
            << int(Cmd::TableResize) << "tableChannels[0].table" << QVariant(QSize(100000, 100000)) << kTable << kTable
            << QStringList{} << true << "^Table size out of range";
        // Three columns exceed the table's own maxColumnCount of 2. No headers or cells are added
        // before the refusal.
        QTest::newRow("table resize above maxColumnCount")
            << int(Cmd::TableResize) << "tableChannels[0].table" << QVariant(QSize(3, 1))
            << "tableChannels { table { maxColumnCount: 2 } }"
            << "tableChannels { table { maxColumnCount: 2 } }" << QStringList{} << true << "^Table size out of range";
        // The path names a list and not a table, so the command does nothing and writes no log,
        // but it counts.
        QTest::newRow("table resize on no table") << int(Cmd::TableResize) << "layers" << QVariant(QSize(2, 2)) << ""
                                                  << "" << QStringList{} << true << "";
        // Only the headers are sorted; the cells stay where they are. Headers 3, 1, 2 become 1, 2,
        // 3 above the unchanged cells 1, 2, 3.
        QTest::newRow("sort columns")
            << int(Cmd::TableSortColumns) << "tableChannels[0].table" << QVariant()
            << "tableChannels { table { columnHeaders: [3, 1, 2] rows { columns: [1, 2, 3] } } }"
            << "tableChannels { table { columnHeaders: [1, 2, 3] rows { columns: [1, 2, 3] } } }"
            << QStringList{"dataChanged(tableChannels[0].table)"} << true << "";
        // NaN compares false with every number, which breaks the strict ordering that std::sort
        // requires. The expected order therefore fixes a place for it: negative infinity first,
        // then the numbers, then the NaN values.
        QTest::newRow("sort rows with NaN") << int(Cmd::TableSortRows) << "tableChannels[0].table" << QVariant()
                                            << "tableChannels { table { rowHeaders: [nan, 2, -inf, 1, nan] } }"
                                            << "tableChannels { table { rowHeaders: [-inf, 1, 2, nan, nan] } }"
                                            << QStringList{"dataChanged(tableChannels[0].table)"} << true << "";

        // The path is the source and the value holds the destination path. The destination is
        // replaced and not merged: its channelId 4 is gone afterwards, and only the destination is
        // reported as changed.
        QTest::newRow("overwrite") << int(Cmd::RecursizeOverwrite) << "layers[0]" << QVariant("layers[1]")
                                   << "layers { name: 'a' ids: 1 } layers { name: 'b' channelId: 4 }"
                                   << "layers { name: 'a' ids: 1 } layers { name: 'a' ids: 1 }"
                                   << QStringList{"dataChanged(layers[1])"} << true << "";
        // The source lies inside the destination, so clearing the destination first would destroy
        // what is to be copied. The inner message with x 2 and its child y 3 must come out
        // complete as the new msg.
        QTest::newRow("overwrite from inside")
            << int(Cmd::RecursizeOverwrite) << "scalars.msg.a" << QVariant("scalars.msg")
            << "scalars { msg { x: 1 a { x: 2 a { y: 3 } } } }"
            << "scalars { msg { x: 2 a { y: 3 } } }" << QStringList{"dataChanged(scalars.msg)"} << true << "";
        // Here the destination lies inside the source. The result holds the source as it was
        // before the write, one level deeper: x 1, then a with x 1, then a with x 2. Copying while
        // the source changes would not give this.
        QTest::newRow("overwrite into inside") << int(Cmd::RecursizeOverwrite) << "scalars.msg"
                                               << QVariant("scalars.msg.a") << "scalars { msg { x: 1 a { x: 2 } } }"
                                               << "scalars { msg { x: 1 a { x: 1 a { x: 2 } } } }"
                                               << QStringList{"dataChanged(scalars.msg.a)"} << true << "";
        // Source and destination are the same message. Its content must survive, and the change is
        // still announced.
        QTest::newRow("overwrite itself")
            << int(Cmd::RecursizeOverwrite) << "scalars.msg" << QVariant("scalars.msg") << "scalars { msg { x: 1 } }"
            << "scalars { msg { x: 1 } }" << QStringList{"dataChanged(scalars.msg)"} << true << "";
        // The destination has to be a path. A number is refused with a log that shows the variant,
        // hence the escaped parentheses in the pattern.
        QTest::newRow("overwrite number")
            << int(Cmd::RecursizeOverwrite) << "layers[0]" << QVariant(5) << ""
            << "" << QStringList{} << true << "^Invalid destination path type QVariant\\(int, 5\\)$";
        // The two messages have different types, so nothing is copied and no signal is sent.
        // Resolving the destination for writing still makes the empty scalars message present.
        QTest::newRow("overwrite other type")
            << int(Cmd::RecursizeOverwrite) << "screens" << QVariant("scalars") << "screens { name: 's' }"
            << "screens { name: 's' } scalars {}" << QStringList{} << true << "";

        QTest::newRow("none") << int(Cmd::None) << "layers" << QVariant() << ""
                              << "" << QStringList{} << false << "";
        // A number that matches no command is ignored in the same way as None: no signal, no
        // announcement and an unchanged counter.
        QTest::newRow("outside the range") << 17 << "layers" << QVariant() << ""
                                           << "" << QStringList{} << false << "";
    }

    // Plays one row: mount the before document, run the command, then compare signals,
    // announcements, counter and content in that order. The signals come first because a wrong one
    // usually explains a wrong document.
    void commands()
    {
        QFETCH(int, cmd);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expectedSignals);
        QFETCH(bool, ran);
        QFETCH(QString, log);

        ConfigurationPresenter presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor());
        auto doc = fromText<cfgtest::DeviceConfig>(before);
        // Set here so that the texts in the table need not mention it. Starting at 41 and not at 0
        // shows that the counter is advanced and not set to a fixed number.
        doc->set_iteration(41);
        presenter.setBinaryConfiguration(doc);
        // Created after mounting, so the signals of the mount itself stay out of the recorded
        // list.
        RootSignalRecorder recorder(presenter.root(), &presenter);
        // Qt Test fails the function if a registered message does not arrive, so this checks that
        // the log is written as well as keeping it out of the output.
        if (!log.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(log));

        presenter.modify(static_cast<Cmd>(cmd), path, value);

        QCOMPARE(recorder.signals_, expectedSignals);
        QCOMPARE(recorder.announcements, ran ? 1 : 0);
        QCOMPARE(doc->iteration(), ran ? 42u : 41u);
        // The expected text has no iteration, so the counter is checked above and then taken out
        // before the documents are compared.
        doc->clear_iteration();
        clearPublishedParts(doc.get());
        // The helper returns a description of the differences, empty when there are none, and a
        // failing row prints it.
        const QString diff = difference(*doc, *fromText<cfgtest::DeviceConfig>(after));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Nothing is mounted here. The default document and the volatile one have different messages,
    // and type 7, which is outside the values 0 to 3 listed in the QML test, must be survived as
    // well.
    void noDocumentLogs()
    {
        ConfigurationPresenter presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor());
        QTest::ignoreMessage(QtInfoMsg, "No config");
        presenter.modify(Cmd::Append, QStringLiteral("layers"));
        QTest::ignoreMessage(QtInfoMsg, "No rt config");
        presenter.modify(Cmd::Append, QStringLiteral("layers"), {}, ConfigurationPresenter::Volatile);
        presenter.modify(Cmd::Append, QStringLiteral("layers"), {}, static_cast<ConfigurationPresenter::ConfigType>(7));
    }

    void readAndSize()
    {
        ConfigurationPresenter presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor());
        presenter.setBinaryConfiguration(fromText<cfgtest::DeviceConfig>(kThreeLayers + " values: [1, 2]"));
        QCOMPARE(presenter.read(QStringLiteral("layers[1].name")), QVariant(QStringLiteral("b")));
        // Reading accepts -1 for the last element, here the third layer.
        QCOMPARE(presenter.read(QStringLiteral("layers[-1].name")), QVariant(QStringLiteral("c")));
        QCOMPARE(presenter.read(QStringLiteral("layers[0]")).toHash().value("name"), QVariant(QStringLiteral("a")));
        QCOMPARE(presenter.read(QStringLiteral("layers")).toList().size(), 3);
        QCOMPARE(presenter.read(QStringLiteral("values[1]")), QVariant(2.0));
        // An unknown document type gives an invalid variant, which callers can tell apart from an
        // empty list.
        QVERIFY(
            !presenter.read(QStringLiteral("layers"), static_cast<ConfigurationPresenter::ConfigType>(7)).isValid());
        // The two messages separate the cases: Invalid path when a part before the last cannot be
        // resolved, Invalid field when the last part is the unknown one.
        QTest::ignoreMessage(QtInfoMsg, "Invalid path \"nosuch.x\"");
        QVERIFY(!presenter.read(QStringLiteral("nosuch.x")).isValid());
        QTest::ignoreMessage(QtInfoMsg, "Invalid field \"nosuch[1]\"");
        QVERIFY(!presenter.read(QStringLiteral("nosuch[1]")).isValid());

        QCOMPARE(presenter.size(QStringLiteral("layers")), 3);
        // A size of 0 has two meanings. An empty list gives it silently, while an element or a
        // singular field gives it together with a log.
        QCOMPARE(presenter.size(QStringLiteral("layers[0].ids")), 0);
        QTest::ignoreMessage(QtInfoMsg, "Invalid field or field not repeated \"layers[1]\"");
        QCOMPARE(presenter.size(QStringLiteral("layers[1]")), 0);
        QTest::ignoreMessage(QtInfoMsg, "Invalid field or field not repeated \"screens\"");
        QCOMPARE(presenter.size(QStringLiteral("screens")), 0);

        cfgtest::Layer layer;
        // The string holds the serialized bytes of just the addressed element, so it parses as a
        // Layer on its own.
        QVERIFY(layer.ParseFromString(presenter.getPartialConfigSerializedString(QStringLiteral("layers[2]"))));
        QCOMPARE(layer.name(), std::string("c"));

        presenter.close();
        QTest::ignoreMessage(QtInfoMsg, "No config");
        QVERIFY(!presenter.read(QStringLiteral("layers")).isValid());
    }

    void mountingAndAnnouncing()
    {
        ConfigurationPresenter presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor());
        QSignalSpy changed(&presenter, &ConfigurationPresenter::configChanged);
        QSignalSpy before(&presenter, &ConfigurationPresenter::justBeforeMountingConfig);
        QSignalSpy after(&presenter, &ConfigurationPresenter::justAfterMountingConfig);
        RootSignalRecorder recorder(presenter.deviceRoot(), nullptr);

        auto doc = fromText<cfgtest::DeviceConfig>(kThreeLayers);
        presenter.setBinaryDeviceConfiguration(doc);
        QCOMPARE(changed.count(), 1);
        // Mounting the device document emits configChanged, but not the pair of signals that
        // surrounds the mount of the Function document.
        QCOMPARE(before.count(), 0);
        QCOMPARE(recorder.signals_, QStringList{"messageChanged"});
        // The presenter keeps the caller's object itself. Whoever passes a document in shares it
        // from then on.
        QCOMPARE(presenter.deviceConfig().get(), doc.get());
        auto copy = std::dynamic_pointer_cast<cfgtest::DeviceConfig>(
            changed.last().at(0).value<std::shared_ptr<google::protobuf::Message>>());
        // Receivers of the signal get a separate copy, so changing the first name in it must leave
        // the mounted document at a.
        QVERIFY(copy && copy.get() != doc.get());
        copy->mutable_layers(0)->set_name("changed");
        QCOMPARE(doc->layers(0).name(), std::string("a"));

        // An edit through the presenter is visible through the caller's pointer.
        presenter.modify(Cmd::Edit, QStringLiteral("layers[0].name"), QStringLiteral("z"),
                         ConfigurationPresenter::Device);
        QCOMPARE(doc->layers(0).name(), std::string("z"));

        // The Function document loses its unknown fields and is announced around the mount.
        auto function = fromText<cfgtest::DeviceConfig>(kThreeLayers);
        // The field is added through reflection, as number 999 with value 1. The check after the
        // mount reads the caller's own object, so the removal has to happen in place.
        function->GetReflection()->MutableUnknownFields(function.get())->AddVarint(999, 1);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Set configuration took \\d+ ms$"));
        presenter.setBinaryConfiguration(function);
        QCOMPARE(before.count(), 1);
        QCOMPARE(after.count(), 1);
        QVERIFY(function->GetReflection()->GetUnknownFields(*function).empty());

        // Closing empties all but the client layout and always announces inactivity.
        QSignalSpy active(&presenter, &ConfigurationPresenter::activeChanged);
        // The spy is already listening, so the total of 1 below covers this mount, the file name
        // and the close together.
        presenter.setBinaryClientConfiguration(fromText<cfgtest::DeviceConfig>(""));
        presenter.set_currentFilename(QStringLiteral("x.cfg"));
        presenter.close();
        QCOMPARE(active.count(), 1);
        QVERIFY(!presenter.root()->hasMessage());
        QVERIFY(!presenter.deviceRoot()->hasMessage());
        QVERIFY(presenter.clientRoot()->hasMessage());
        QCOMPARE(presenter.currentFilename(), QString());

        // Mounting the same object twice keeps one document and announces twice.
        RootSignalRecorder clientRecorder(presenter.clientRoot(), nullptr);
        auto same = fromText<cfgtest::DeviceConfig>("");
        presenter.setBinaryClientConfiguration(same);
        presenter.setBinaryClientConfiguration(same);
        QCOMPARE(clientRecorder.signals_, (QStringList{"messageChanged", "messageChanged"}));
        presenter.clientRoot()->clear();
        presenter.clientRoot()->clear();
        // Clearing announces even when there is nothing left to clear: two mounts and two clears
        // make four signals.
        QCOMPARE(clientRecorder.signals_.size(), 4);
    }

    void iterationCounter()
    {
        ConfigurationPresenter presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor());
        // Starts as true so that the false below must have been written by the call.
        bool has = true;
        QCOMPARE(presenter.iteration(&has), 0u);
        QVERIFY(!has);
        // This is the largest 32-bit unsigned value. The next counted command wraps it to 0, and
        // the flag then tells this real 0 from the 0 returned when there is no counter.
        auto doc = fromText<cfgtest::DeviceConfig>("iteration: 4294967295");
        presenter.setBinaryConfiguration(doc);
        presenter.modify(Cmd::Copy, QStringLiteral("screens"));
        QCOMPARE(presenter.iteration(&has), 0u);
        QVERIFY(has);

        // A field "iteration" of another kind is no counter.
        auto text = fromText<cfgtest::TextIteration>("iteration: 'v1'");
        presenter.setBinaryDeviceConfiguration(text);
        presenter.modify(Cmd::Append, QStringLiteral("layers"), {}, ConfigurationPresenter::Device);
        QCOMPARE(text->iteration(), std::string("v1"));
        QCOMPARE(presenter.deviceIteration(&has), 0u);
        QVERIFY(!has);
    }

    void publishing()
    {
        ConfigurationPresenter presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor());
        // The spies have to exist before the mount, because mounting already publishes.
        QSignalSpy channels(&presenter, &ConfigurationPresenter::userChannelsChanged);
        QSignalSpy enums(&presenter, &ConfigurationPresenter::userEnumsChanged);
        QSignalSpy associations(&presenter, &ConfigurationPresenter::enumAssociationsChanged);
        auto doc = fromText<cfgtest::DeviceConfig>("userChannels { channels { id: 7 name: 'Boost' } }");
        presenter.setBinaryConfiguration(doc);
        QCOMPARE(channels.count(), 1);
        QCOMPARE(enums.count(), 0); // empty equals the initial copy
        const auto published = channels.last().at(0).value<std::shared_ptr<api::Channels>>();
        QCOMPARE(published->channels(0).name(), std::string("Boost"));

        presenter.modify(Cmd::Append, QStringLiteral("layers"));
        // The appended layer counts as a command, but the user channels equal what was published
        // last, so they are not sent again.
        QCOMPARE(channels.count(), 1);
        presenter.modify(Cmd::Append, QStringLiteral("userEnums.enums"), QVariantMap{{"id", 3}});
        QCOMPARE(enums.count(), 1);
        presenter.modify(Cmd::Append, QStringLiteral("enumAssociations.associations"));
        QCOMPARE(associations.count(), 1);
        presenter.modify(Cmd::Edit, QStringLiteral("userChannels.channels[0].name"), QStringLiteral("Oil"));
        QCOMPARE(channels.count(), 2);
        // The object is updated in place. A receiver that wants to compare old and new channels
        // has to make its own copy when the signal arrives.
        QCOMPARE(published->channels(0).name(), std::string("Oil")); // the shared copy follows

        // Commands on another document publish from the Function document.
        presenter.setBinaryClientConfiguration(fromText<cfgtest::DeviceConfig>(""));
        presenter.modify(Cmd::Append, QStringLiteral("layers"), {}, ConfigurationPresenter::Client);
        QCOMPARE(channels.count(), 2);
    }

    void hooksRunAfterCommandsThatCount()
    {
        struct Counting : ConfigurationPresenter
        {
            using ConfigurationPresenter::ConfigurationPresenter;
            int client = 0;
            std::shared_ptr<google::protobuf::Message> last;
            // Called for the mount and after each client command that counts. The test keeps the
            // pointer because the identity of the object matters here, not only its content.
            void clientConfigModified(std::shared_ptr<google::protobuf::Message> config) override
            {
                ++client;
                last = config;
            }
        } presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor());
        auto doc = fromText<cfgtest::DeviceConfig>("values: 1");
        presenter.setBinaryClientConfiguration(doc);
        QCOMPARE(presenter.client, 1);
        QCOMPARE(presenter.last.get(), doc.get()); // the mounted document itself
        // The stored value is 1.0, so this edit has no effect, and the hook must not run for it.
        presenter.modify(Cmd::Edit, QStringLiteral("values[0]"), 1, ConfigurationPresenter::Client);
        QCOMPARE(presenter.client, 1);
        presenter.modify(Cmd::Edit, QStringLiteral("values[0]"), 2, ConfigurationPresenter::Client);
        QCOMPARE(presenter.client, 2);
        QVERIFY(presenter.last.get() != doc.get()); // a copy after a command
    }

    void qmlChoosesTheDocumentByType()
    {
        // Registration makes the enumerators visible to QML without letting QML create a
        // presenter. It has to come before the component is loaded, or the import of Korvan would
        // fail.
        qmlRegisterUncreatableType<ConfigurationPresenter>("Korvan", 1, 0, "ConfigurationPresenter", QString());
        ConfigurationPresenter presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor());
        presenter.setBinaryClientConfiguration(fromText<cfgtest::DeviceConfig>("layers { name: 'client' }"));
        presenter.setBinaryDeviceConfiguration(fromText<cfgtest::DeviceConfig>("layers { name: 'device' }"));
        QQmlEngine engine;
        // The bindings in the component are evaluated during create, so config has to be in the
        // context by then.
        engine.rootContext()->setContextProperty(QStringLiteral("config"), &presenter);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQml\n"
            "import Korvan 1.0\n"
            "QtObject {\n"
            "  readonly property var types: [ConfigurationPresenter.Volatile, ConfigurationPresenter.Function,\n"
            "                                ConfigurationPresenter.Device, ConfigurationPresenter.Client]\n"
            "  readonly property var client: config.read('layers[0].name', ConfigurationPresenter.Client)\n"
            "  readonly property var device: config.read('layers[0].name', ConfigurationPresenter.Device)\n"
            "}\n",
            QUrl());
        // create hands ownership to the caller, hence the unique_ptr. A null result means that the
        // QML did not load, and errorString says why.
        const std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Fixes the numbers of the document types: Volatile 0, Function 1, Device 2, Client 3.
        // Reordering the enumerators would break this check.
        QCOMPARE(object->property("types").toList(), (QVariantList{0, 1, 2, 3}));
        QCOMPARE(object->property("client").toString(), QStringLiteral("client"));
        QCOMPARE(object->property("device").toString(), QStringLiteral("device"));
    }
};

// Q_OBJECT in a source file needs the generated moc code in the same translation unit, and after
// the class definition; that is the reason for the include that follows.
VIRELOOP_TEST_MAIN(TestConfigCommands)
#include "tst_configcommands.moc"
