/*
 * Tests copy, paste, file save and file load of configuration parts, and the JSON export to the
 * clipboard. Each test starts with an empty clipboard and a layout of three grid groups and one
 * logging group, mounted as the presenter's client document. Commands go through modify(), and
 * their effect is read from the shared layout object, from recorded signals and from expected log
 * messages. The clipboard belongs to the whole process, so the order of commands within a test
 * matters.
 */
#include "service/configpackage/ConfigPackage.h"
#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigurationPresenter.h"

#include "ConfigTestSupport.h"
#include "RootSignalRecorder.h"
#include "TestEnvironment.h"
#include "cfgtest.pb.h"
#include "constants.pb.h"
#include "messages_vireloop.pb.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using cfgtestsupport::fromText;
using Cmd = ConfigurationCommand::Cmd;

namespace {
const QString kGroups = QStringLiteral(
    "gridGroups { name: 'g0' } gridGroups { name: 'g1' } gridGroups { name: 'g2' } loggingGroups { name: 'l0' }");

QStringList groupNames(const api::VireloopClientConfig& layout)
{
    QStringList names;
    for (const api::GridViewGroup& group : layout.gridgroups())
        names << QString::fromStdString(group.name());
    return names;
}
} // namespace

class TestConfigClipboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigurationPresenter> m_presenter;
    // Shared with the presenter, which changes this very object, so tests see the result of a
    // command without reading it back.
    std::shared_ptr<api::VireloopClientConfig> m_layout;

    // Sends the command to the client layout; without the last argument it would go to the
    // presenter's other document.
    void modify(Cmd cmd, const QString& path, const QVariant& value = {})
    {
        m_presenter->modify(cmd, path, value, ConfigurationPresenter::Client);
    }

private slots:
    void init()
    {
        // The name contains a space, whereas the MIME types expected below read
        // "application/Vireloop/...".
        QApplication::setApplicationName(QStringLiteral("Vire loop"));
        // Contents left by an earlier test would otherwise be there to paste.
        QGuiApplication::clipboard()->clear();
        m_presenter = std::make_unique<ConfigurationPresenter>(nullptr, QStringLiteral("api"),
                                                               api::EnumReflectionAnchor_descriptor());
        m_layout = fromText<api::VireloopClientConfig>(kGroups);
        m_presenter->setBinaryClientConfiguration(m_layout);
    }

    void copyAndPaste()
    {
        RootSignalRecorder recorder(m_presenter->clientRoot(), m_presenter.get());
        modify(Cmd::Copy, QStringLiteral("gridGroups[2]"));
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QCOMPARE(mime->formats(), QStringList{QStringLiteral("application/Vireloop/GridViewGroup")});
        QCOMPARE(recorder.announcements, 1); // Copy counts as a command
        QVERIFY(recorder.signals_.isEmpty());

        // With an element's path, paste inserts behind that element: the copy of g2 lands at index
        // 1, as the recorded row numbers 1,1 show.
        modify(Cmd::Paste, QStringLiteral("gridGroups[0]"));
        QCOMPARE(groupNames(*m_layout), (QStringList{"g0", "g2", "g1", "g2"}));
        QCOMPARE(recorder.signals_, (QStringList{"beginInsertRows(gridGroups,1,1)", "endInsertRows(gridGroups)"}));
        // With the path of the list itself, paste appends.
        modify(Cmd::Paste, QStringLiteral("gridGroups"));
        QCOMPARE(groupNames(*m_layout).last(), QStringLiteral("g2"));
        QCOMPARE(m_layout->gridgroups_size(), 5);
        // Index 7 is beyond the five elements, so nothing is inserted.
        modify(Cmd::Paste, QStringLiteral("gridGroups[7]"));
        QCOMPARE(m_layout->gridgroups_size(), 5);

        // Another list type asks for another MIME type.
        QTest::ignoreMessage(QtInfoMsg, "Mime data empty");
        modify(Cmd::Paste, QStringLiteral("loggingGroups"));
        QCOMPARE(m_layout->logginggroups_size(), 1);
    }

    void damagedClipboardChangesNothing()
    {
        modify(Cmd::Copy, QStringLiteral("gridGroups[0]"));
        const QString type = QStringLiteral("application/Vireloop/GridViewGroup");
        QByteArray data = QGuiApplication::clipboard()->mimeData()->data(type);
        // Flips one bit inside the packed data, which its integrity check has to notice.
        data[30] = static_cast<char>(data[30] ^ 0x40);
        auto* mime = new QMimeData;
        mime->setData(type, data);
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        // Two messages for one paste: unpacking rejects the data, then the presenter finds nothing
        // to decode. The texts have to match the logged ones exactly, spelling included.
        QTest::ignoreMessage(QtInfoMsg, "Attemping to open a tampered with string");
        QTest::ignoreMessage(QtInfoMsg, "DecodeMime data empty");
        modify(Cmd::Paste, QStringLiteral("gridGroups"));
        QCOMPARE(m_layout->gridgroups_size(), 3);

        // A sealed payload that is no message of that type.
        auto* bogus = new QMimeData;
        // Packed properly, so unpacking succeeds and the failure comes from the message parser:
        // 0xff starts a length whose continuation bit asks for another byte, and there is none.
        bogus->setData(type, ConfigPackage::packageString(QByteArray("\x0a\xff", 2)));
        QGuiApplication::clipboard()->setMimeData(bogus);
        QTest::ignoreMessage(QtInfoMsg, "Failed to parse clipboard data");
        modify(Cmd::Paste, QStringLiteral("gridGroups"));
        QCOMPARE(m_layout->gridgroups_size(), 3);

        QGuiApplication::clipboard()->clear();
        // A cleared clipboard may give no mime data object or an empty one, so either message is
        // accepted.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^(No mime data|Mime data empty)$"));
        modify(Cmd::Paste, QStringLiteral("gridGroups"));
    }

    void configAsJson()
    {
        // Just the client layout is mounted so far. The export takes the device configuration, so
        // the clipboard stays empty.
        m_presenter->putConfigOnClipboardAsJson();
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        auto device = fromText<cfgtest::DeviceConfig>("scalars { e: ShadeDark i64: 5 }");
        m_presenter->setBinaryConfiguration(device);
        m_presenter->putConfigOnClipboardAsJson();
        const QString json = QGuiApplication::clipboard()->text();
        QVERIFY(json.contains(QStringLiteral("\"ShadeDark\"")));
        // The JSON form of protobuf writes 64-bit integers as strings and enum values by name. The
        // line break checked next shows that the output is indented, not on one line.
        QVERIFY(json.contains(QStringLiteral("\"i64\": \"5\"")));
        QVERIFY(json.contains(QLatin1Char('\n')));
    }

    void partFiles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("group.kvg"));
        const QString url = QUrl::fromLocalFile(file).toString();
        modify(Cmd::FileSave, QStringLiteral("gridGroups[1]"), url);
        const ConfigPackage::FileResult raw = ConfigPackage::unpackFile(file);
        QVERIFY(raw.ok);
        // The header "api.GridViewGroup 1" has 4 + 13 + 2 = 19 characters and is filled up with
        // 1024 - 19 = 1005 zero bytes. The message itself starts at offset 1024.
        QCOMPARE(raw.data.left(19), QByteArray("api.GridViewGroup 1"));
        QCOMPARE(raw.data.mid(19, 1024 - 19), QByteArray(1024 - 19, '\0'));
        api::GridViewGroup saved;
        QVERIFY(saved.ParseFromString(raw.data.mid(1024).toStdString()));
        QCOMPARE(saved.name(), std::string("g1"));

        RootSignalRecorder recorder(m_presenter->clientRoot(), nullptr);
        modify(Cmd::FileLoad, QStringLiteral("gridGroups"), url);
        QCOMPARE(groupNames(*m_layout), (QStringList{"g0", "g1", "g2", "g1"}));
        // With an index, loading replaces that element in place, g0 by g1, and is announced as
        // dataChanged; with the list's path, as above, it appends and is announced as an
        // insertion.
        modify(Cmd::FileLoad, QStringLiteral("gridGroups[0]"), url);
        QCOMPARE(groupNames(*m_layout).first(), QStringLiteral("g1"));
        QCOMPARE(recorder.signals_,
                 (QStringList{"beginInsertRows(gridGroups,3,3)", "endInsertRows(gridGroups)",
                              "dataChanged(gridGroups[0])"}));
        // The type named in the file's header is compared with the element type of the target
        // list, so a grid group is not loaded as a logging group.
        QTest::ignoreMessage(QtInfoMsg, "Incorrect message type");
        modify(Cmd::FileLoad, QStringLiteral("loggingGroups"), url);
        QCOMPARE(m_layout->logginggroups_size(), 1);
        QTest::ignoreMessage(QtInfoMsg, "Index out of bounds 9");
        modify(Cmd::FileLoad, QStringLiteral("gridGroups[9]"), url);

        // The whole document through the empty path.
        const QString whole = dir.filePath(QStringLiteral("layout.kvl"));
        auto other = fromText<api::VireloopClientConfig>("gridGroups { name: 'only' }");
        QVERIFY(ConfigPackage::packageFileWithHeader(whole, QStringLiteral("api.VireloopClientConfig 1"),
                                                     QByteArray::fromStdString(other->SerializeAsString())));
        recorder.signals_.clear();
        // The content is replaced within the mounted object, so m_layout stays valid. The root
        // reports one messageChanged instead of row signals.
        modify(Cmd::FileLoad, QString(), QUrl::fromLocalFile(whole).toString());
        QCOMPARE(groupNames(*m_layout), QStringList{"only"});
        QCOMPARE(recorder.signals_, QStringList{"messageChanged"});

        // A damaged or missing file, or a payload that does not parse, changes nothing.
        QFile f(file);
        // ReadWrite keeps the existing content, so only the byte at offset 40 is overwritten.
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(40);
        f.write("\x01");
        f.close();
        QTest::ignoreMessage(QtInfoMsg, "Attemping to open a tampered with file");
        QTest::ignoreMessage(QtInfoMsg, "Failed to load file");
        modify(Cmd::FileLoad, QStringLiteral("gridGroups"), url);
        // A missing file gives this message alone; the damaged one above was first rejected by the
        // file check.
        QTest::ignoreMessage(QtInfoMsg, "Failed to load file");
        modify(Cmd::FileLoad, QStringLiteral("gridGroups"), QUrl::fromLocalFile(dir.filePath("absent")).toString());
        // Replaces the damaged file with a properly packed one, so loading gets as far as the
        // parser. There 0x12 0x05 announces field 2 with 5 bytes that do not follow.
        QVERIFY(ConfigPackage::packageFileWithHeader(file, QStringLiteral("api.GridViewGroup 1"),
                                                     QByteArray("\x12\x05", 2)));
        QTest::ignoreMessage(QtInfoMsg, "Failed to parse load file contents");
        modify(Cmd::FileLoad, QStringLiteral("gridGroups[0]"), url);
        // Checks the three failed loads together. The last one aimed at an existing element, which
        // must keep its old name.
        QCOMPARE(groupNames(*m_layout), QStringList{"only"});
    }
};

VIRELOOP_TEST_MAIN(TestConfigClipboard)
#include "tst_configclipboard.moc"
