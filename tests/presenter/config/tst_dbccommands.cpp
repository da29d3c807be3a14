/*
 * Drives DBC import and export through ConfigurationPresenter::modify, using files in a temporary
 * directory. Each test mounts its own message in a local presenter, announces the log lines it
 * expects, runs the command, and then compares the message or the written file with an expected
 * text. The import and refusal tests also check the recorded model signals. The tests share only
 * the directory and the channel catalogue, which initTestCase must have set up first.
 */
#include "presenter/config/ConfigurationPresenter.h"
#include "service/channels/ChannelManager.h"

#include "ConfigTestSupport.h"
#include "DbcTestSupport.h"
#include "RootSignalRecorder.h"
#include "TestEnvironment.h"
#include "cfgtest.pb.h"
#include "constants.pb.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using cfgtestsupport::fromText;
using Cmd = ConfigurationCommand::Cmd;
using namespace dbctest;

// The configuration commands that import and export DBC files.
class TestDbcCommands : public QObject
{
    Q_OBJECT

private slots:
    // A failed check here makes Qt Test skip all the test functions, so they can use the catalogue
    // and the directory without checking again.
    void initTestCase()
    {
        m_catalogue = catalogue();
        QVERIFY(m_catalogue);
        QVERIFY(m_dir.isValid());
    }

    void importCommandAppendsGroups()
    {
        ConfigurationPresenter presenter(m_catalogue.get(), QStringLiteral("api"),
                                         api::EnumReflectionAnchor_descriptor());
        auto bus = fromText<api::CanBus>("name: 'Bus' receiveGroups { name: 'Old' }");
        presenter.setBinaryConfiguration(bus);
        // Attached after the mount, so the list starts with the first command and holds none of
        // the signals of mounting.
        RootSignalRecorder recorder(presenter.root(), &presenter);
        const QString path = m_dir.filePath(QStringLiteral("body.dbc"));
        // The raw id is 2147483648 + 292: in DBC the top bit marks an extended frame, and 292 is
        // the id proper.
        QVERIFY(writeFile(path, "BO_ 2147483940 Doors: 2 Body\n SG_ DoorFL : 0|1@1+ (1,0) [0|1] \"\" X\n"));

        // An edit before the import can still be undone after it.
        presenter.modify(nullptr, Cmd::Edit, QStringLiteral("receiveGroups[0].name"), QStringLiteral("Renamed"));
        // Has to be registered before the command runs. Qt Test fails the function if the
        // announced message never arrives.
        QTest::ignoreMessage(
            QtInfoMsg,
            qPrintable(QStringLiteral("Successfully imported DBC file as new Rx message group: \"%1\"").arg(path)));
        presenter.modify(nullptr, Cmd::DBCImport, QStringLiteral("receiveGroups"),
                         QUrl::fromLocalFile(path).toString());
        QTest::ignoreMessage(QtInfoMsg, "Added TX config: \"Doors\" Length: 2");
        // A plain path this time, where the Rx import was given a file URL; the command takes both
        // forms.
        presenter.modify(nullptr, Cmd::DBCImport, QStringLiteral("transmitGroups"), path);
        // An import appends its group: row 1 behind "Old" for Rx, row 0 in the empty Tx list.
        QCOMPARE(recorder.signals_,
                 (QStringList{"dataChanged(receiveGroups[0].name)", "beginInsertRows(receiveGroups,1,1)",
                              "endInsertRows(receiveGroups)", "beginInsertRows(transmitGroups,0,0)",
                              "endInsertRows(transmitGroups)"}));
        // Matches the three modify calls, the rename and the two imports.
        QCOMPARE(recorder.announcements, 3);
        // Both groups take the name "body" from the file name. Rx keeps the raw id in a signed
        // 32-bit field, 2147483940 - 4294967296 = -2147483356, whereas Tx stores 292 with
        // extendedId set and also fills in the length and a trigger type.
        const auto expected = fromText<api::CanBus>(R"(
                name: "Bus"
                receiveGroups { name: "Renamed" }
                receiveGroups { name: "body"
                  configs { canId: -2147483356 name: "Doors"
                            signalConfigs { length: 1 factor: 1 dbcSignalName: "DoorFL" } } }
                transmitGroups { name: "body"
                  configs { canId: 292 name: "Doors" length: 2 triggerType: Periodic50Hz extendedId: true
                            signalConfigs { length: 1 factor: 1 dbcSignalName: "DoorFL" } } }
            )");
        QCOMPARE(cfgtestsupport::difference(*bus, *expected), QString());

        // A null context has the empty tag, the same list the rename was recorded in. The imports
        // record nothing, so this undo reaches the rename and leaves both imported groups in
        // place.
        presenter.undo(nullptr);
        QCOMPARE(bus->receivegroups(0).name(), "Old");
        QCOMPARE(bus->receivegroups_size(), 2);
        QCOMPARE(bus->transmitgroups_size(), 1);
    }

    void importCommandNumbersEnumerations()
    {
        ConfigurationPresenter presenter(m_catalogue.get(), QStringLiteral("api"),
                                         api::EnumReflectionAnchor_descriptor());
        // The highest id comes first on purpose of the check: numbering must go on from the
        // maximum, 4 + 1 = 5, and not from the last entry, 2 + 1 = 3.
        auto doc = fromText<cfgtest::DeviceConfig>("userEnums { enums { id: 4 name: 'Four' } enums { id: 2 } }");
        presenter.setBinaryConfiguration(doc);
        RootSignalRecorder recorder(presenter.root(), &presenter);
        QSignalSpy published(&presenter, &ConfigurationPresenter::userEnumsChanged);
        const QString path = m_dir.filePath(QStringLiteral("tables.dbc"));
        QVERIFY(writeFile(path, "VAL_ 1 Gear 0 \"N\" 1 \"First\" ;\nVAL_ 1 Mode 2 \"Sport\" ;\n"));
        QTest::ignoreMessage(QtInfoMsg,
                             qPrintable(QStringLiteral("Successfully imported 2 enums from DBC file: \"%1\" "
                                                       "(starting from ID 5 )")
                                            .arg(path)));
        presenter.modify(nullptr, Cmd::DBCImport, QStringLiteral("userEnums.enums"),
                         QUrl::fromLocalFile(path).toString());
        // Both enumerations arrive in a single insertion covering rows 2 to 3, behind the two
        // existing ones.
        QCOMPARE(recorder.signals_,
                 (QStringList{"beginInsertRows(userEnums.enums,2,3)", "endInsertRows(userEnums.enums)"}));
        const auto expected = fromText<api::UserEnums>(R"(
                enums { id: 4 name: "Four" } enums { id: 2 }
                enums { id: 5 name: "Gear" values { value: 0 name: "N" } values { value: 1 name: "First" } }
                enums { id: 6 name: "Mode" values { value: 2 name: "Sport" } }
            )");
        QCOMPARE(cfgtestsupport::difference(doc->userenums(), *expected), QString());
        QCOMPARE(published.count(), 1);
        // The signal carries the whole list, two old and two new entries, and not just the
        // imported ones.
        QCOMPARE(published.at(0).at(0).value<std::shared_ptr<api::UserEnums>>()->enums_size(), 4);

        const QString empty = m_dir.filePath(QStringLiteral("notables.dbc"));
        // A VAL_TABLE_ line is not taken as an enumeration; only the VAL_ lines above were.
        QVERIFY(writeFile(empty, "VAL_TABLE_ T 1 \"One\" ;\n"));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("No enums found in DBC file: \"%1\"").arg(empty)));
        // Uses the overload without a context item. The signal count below stays at 2, so an
        // import that finds nothing does not even begin an insertion.
        presenter.modify(Cmd::DBCImport, QStringLiteral("userEnums.enums"), empty);
        QCOMPARE(doc->userenums().enums_size(), 4);
        QCOMPARE(recorder.signals_.size(), 2);
    }

    void commandsRefuseWithWarnings_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("warnings");

        // Only the paths are formed here. The test function writes nothing.dbc before each
        // command, while missing.dbc is never created.
        const QString empty = m_dir.filePath(QStringLiteral("nothing.dbc"));
        const QString missing = m_dir.filePath(QStringLiteral("missing.dbc"));
        QTest::newRow("no file name") << int(Cmd::DBCImport) << "receiveGroups"
                                      << "" << QStringList{"Invalid filename for DBC import: \"\""};
        // Not an empty string, but the URL has no local path, so it is refused like one; the
        // warning quotes the text as given.
        QTest::newRow("file URL without path")
            << int(Cmd::DBCImport) << "receiveGroups"
            << "file://" << QStringList{"Invalid filename for DBC import: \"file://\""};
        // The path is split at its last part: "nosuch" has to resolve to a message, and
        // "receiveGroups" would be the list inside it.
        QTest::newRow("bad base path") << int(Cmd::DBCImport) << "nosuch.receiveGroups" << empty
                                       << QStringList{"Invalid base path for DBC import: \"nosuch\""};
        QTest::newRow("not a list") << int(Cmd::DBCImport) << "name" << empty
                                    << QStringList{"Field \"name\" is not a repeated field"};
        // Parsing and importing each report the failure, so one command yields two warnings. The
        // missing file in the next row adds a third from opening it.
        QTest::newRow("file without messages")
            << int(Cmd::DBCImport) << "receiveGroups" << empty
            << QStringList{QStringLiteral("Failed to parse DBC file: \"%1\"").arg(empty),
                           QStringLiteral("Failed to import DBC file as RX: \"%1\"").arg(empty)};
        QTest::newRow("missing file as Tx")
            << int(Cmd::DBCImport) << "transmitGroups" << missing
            << QStringList{QStringLiteral("Cannot open DBC file: \"%1\"").arg(missing),
                           QStringLiteral("Failed to parse DBC file: \"%1\"").arg(missing),
                           QStringLiteral("Failed to import DBC file as TX: \"%1\"").arg(missing)};
        // The path names a string field, so there is no message to export.
        QTest::newRow("export of no message") << int(Cmd::DBCExport) << "name"
                                              << "file:///tmp/x.dbc" << QStringList{"Invalid path \"name\""};
        // An empty path resolves to the mounted root, which is a message but not one of the
        // exportable groups.
        QTest::newRow("export of another type")
            << int(Cmd::DBCExport) << ""
            << "file:///tmp/x.dbc" << QStringList{"Unsupported message type for DBC export: \"api.CanBus\""};
        // The type is accepted here, so the command gets as far as opening the file and fails on
        // the directory that does not exist.
        QTest::newRow("export that fails")
            << int(Cmd::DBCExport) << "receiveGroups[0]"
            << "file:///no/such/x.dbc"
            << QStringList{"Failed to open file for writing: \"file:///no/such/x.dbc\"",
                           "Failed to export CAN Rx data set to DBC format: \"file:///no/such/x.dbc\""};
    }

    void commandsRefuseWithWarnings()
    {
        QFETCH(int, cmd);
        QFETCH(QString, path);
        QFETCH(QString, value);
        QFETCH(QStringList, warnings);
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("nothing.dbc")), "VERSION \"\"\n"));
        ConfigurationPresenter presenter(m_catalogue.get(), QStringLiteral("api"),
                                         api::EnumReflectionAnchor_descriptor());
        const QString text = QStringLiteral("name: 'Bus' receiveGroups { name: 'Old' configs { canId: 1 } }");
        auto bus = fromText<api::CanBus>(text);
        presenter.setBinaryConfiguration(bus);
        RootSignalRecorder recorder(presenter.root(), &presenter);
        // Each listed warning must appear, or Qt Test fails the row.
        for (const QString& warning : warnings)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        presenter.modify(nullptr, Cmd(cmd), path, value);
        // Compared with a fresh parse of the same text, so a partial change to any field would
        // show.
        QCOMPARE(cfgtestsupport::difference(*bus, *fromText<api::CanBus>(text)), QString());
        // Expects no signals at all: a refusal has to come before an insertion is begun, since
        // views would otherwise see rows that never arrive.
        QCOMPARE(recorder.signals_, QStringList{});
    }

    void exportCommandWritesTheGroup()
    {
        ConfigurationPresenter presenter(m_catalogue.get(), QStringLiteral("api"),
                                         api::EnumReflectionAnchor_descriptor());
        const QString text = QStringLiteral("transmitGroups { configs { canId: 5 name: 'Out' length: 1"
                                            " signalConfigs { channelId: 16777223 length: 8 factor: 1 } } }");
        auto bus = fromText<api::CanBus>(text);
        presenter.setBinaryConfiguration(bus);
        const QString url = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("out.dbc"))).toString();
        // The export message quotes the URL as it was passed, while the import messages quote the
        // local path.
        QTest::ignoreMessage(
            QtInfoMsg,
            qPrintable(QStringLiteral("Successfully exported CAN Tx data set to DBC format: \"%1\"").arg(url)));
        presenter.modify(nullptr, Cmd::DBCExport, QStringLiteral("transmitGroups[0]"), url);
        // "Boost" and "kPa" occur nowhere in the message; they are looked up in the catalogue by
        // channelId. The message name "Out" also serves as the sending node.
        QCOMPARE(
            QString::fromUtf8(readAll(m_dir.filePath(QStringLiteral("out.dbc")))),
            header(QStringLiteral("Out Vector__XXX"))
                + QStringLiteral("BO_ 5 Out: 1 Out\n  SG_ Boost : 0|8@1+ (1,0) [0|65535] \"kPa\" Vector__XXX\n\n"));
        // Exporting must only read the group, so the message still equals its source text.
        QCOMPARE(cfgtestsupport::difference(*bus, *fromText<api::CanBus>(text)), QString());
    }

private:
    // Shared by all the tests, so each uses file names of its own. The directory is deleted
    // together with the test object.
    QTemporaryDir m_dir;
    // The presenters receive only a raw pointer, so the catalogue has to outlive them; as a member
    // it does, since they are local to the test functions.
    std::unique_ptr<ChannelManager> m_catalogue;
};

VIRELOOP_TEST_MAIN_CORE(TestDbcCommands)
#include "tst_dbccommands.moc"
