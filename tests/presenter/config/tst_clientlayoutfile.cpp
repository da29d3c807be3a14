/*
 * Tests how the client layout is kept in a file between starts: loading it, mounting it in the
 * presenter and writing it back after commands. Start repeats the program's start sequence, and a
 * second Start on the same path stands for the next run. The other tests cover fields the schema
 * does not know, a file cut short, and writes or reads that fail. Each test works in its own
 * temporary folder.
 */
#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigurationPresenter.h"

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "Wiring.h"
#include "constants.pb.h"
#include "messages_vireloop.pb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Cmd = ConfigurationCommand::Cmd;

namespace {

using vireloop::test::writeFile;
using vireloop::test::contents;

// What main does at its start: load, mount, then connect the write-back.
struct Start
{
    // The load fills the same layout object that is then mounted, so tests can watch the
    // presenter's document through it. The write-back is connected last; connected earlier,
    // mounting the layout could already cause a write.
    explicit Start(const QString& path)
        : presenter(nullptr, QStringLiteral("api"), api::EnumReflectionAnchor_descriptor())
        , layout(std::make_shared<api::VireloopClientConfig>())
    {
        loaded = ConfigurationPresenter::loadMessageFromFileOrSetAside(path, layout);
        presenter.setBinaryClientConfiguration(layout);
        wiring::connectClientConfigWriteBack(presenter, path);
    }
    ConfigurationPresenter presenter;
    std::shared_ptr<api::VireloopClientConfig> layout;
    bool loaded = false;
};

} // namespace

class TestClientLayoutFile : public QObject
{
    Q_OBJECT

private slots:
    void writtenAfterCommandsAndReadAtNextStart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("client.bin"));
        {
            // The inner block destroys this presenter before the second start, so what is checked
            // afterwards can come from the file alone.
            Start first(path);
            QVERIFY(!first.loaded);
            QVERIFY(!QFile::exists(path)); // the start itself writes nothing
            // The map fills fields of the new element; the edit below then changes the same field
            // by its path.
            first.presenter.modify(Cmd::Append, QStringLiteral("gridGroups"), QVariantMap{{"name", "Engine"}},
                                   ConfigurationPresenter::Client);
            first.presenter.modify(Cmd::Edit, QStringLiteral("gridGroups[0].name"), QStringLiteral("Chassis"),
                                   ConfigurationPresenter::Client);
            QVERIFY(QFile::exists(path));
            // A Copy changes nothing but still rewrites the file.
            QFile::remove(path);
            first.presenter.modify(Cmd::Copy, QStringLiteral("gridGroups[0]"), {}, ConfigurationPresenter::Client);
            QVERIFY(QFile::exists(path));
            // A command on another document writes nothing.
            QFile::remove(path);
            // Mounts a device configuration beside the client layout. The modify() call after it
            // names no target and goes to that document, so the layout file removed above must not
            // come back.
            first.presenter.setBinaryConfiguration(std::make_shared<api::GridViewGroup>());
            first.presenter.modify(Cmd::Append, QStringLiteral("gridViews"));
            QVERIFY(!QFile::exists(path));
            // The file was removed above, so this write has to create it again in full. That is
            // why the second start finds the "Chassis" group as well as the new logging group.
            first.presenter.modify(Cmd::Append, QStringLiteral("loggingGroups"), {}, ConfigurationPresenter::Client);
        }
        Start second(path);
        QVERIFY(second.loaded);
        QCOMPARE(second.layout->gridgroups_size(), 1);
        QCOMPARE(second.layout->gridgroups(0).name(), std::string("Chassis"));
        QCOMPARE(second.layout->logginggroups_size(), 1);
        QCOMPARE(second.presenter.read(QStringLiteral("gridGroups[0]"), ConfigurationPresenter::Client)
                     .toHash()
                     .value(QStringLiteral("name")),
                 QVariant(QStringLiteral("Chassis")));
    }

    void unknownFieldsSurviveARewrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("client.bin"));
        api::VireloopClientConfig layout;
        layout.add_gridgroups()->set_name("A");
        // Puts a field with number 77 and value 5 beside the known ones, as a file from a program
        // with a larger schema would have it. It has to come through load, change and save.
        layout.GetReflection()->MutableUnknownFields(&layout)->AddVarint(77, 5);
        writeFile(path, QByteArray::fromStdString(layout.SerializeAsString()));
        Start start(path);
        QVERIFY(start.loaded);
        start.presenter.modify(Cmd::Append, QStringLiteral("gridGroups"), {}, ConfigurationPresenter::Client);
        api::VireloopClientConfig reread;
        QVERIFY(reread.ParseFromString(contents(path).toStdString()));
        QCOMPARE(reread.gridgroups_size(), 2);
        // Field 77 is still there although the file was written anew with a second group.
        QCOMPARE(reread.GetReflection()->GetUnknownFields(reread).field_count(), 1);
    }

    void truncatedFileIsKeptAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("client.bin"));
        api::VireloopClientConfig layout;
        layout.add_gridgroups()->set_name("A long group name that the cut falls into");
        layout.add_gridgroups()->set_name("B");
        const QByteArray whole = QByteArray::fromStdString(layout.SerializeAsString());
        // The first name alone has 41 bytes, so a cut after 20 ends inside it. The announced
        // length is then larger than what is left, and parsing fails.
        const QByteArray truncated = whole.left(20);
        writeFile(path, truncated);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not read .*client.bin")));
        Start start(path);
        QVERIFY(!start.loaded);
        QCOMPARE(start.layout->gridgroups_size(), 0); // nothing half-parsed is shown
        // The kept copy's name ends in a part that varies, hence the pattern. Exactly one copy
        // with the unchanged 20 bytes is expected.
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("client.bin.damaged-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(contents(dir.filePath(aside.first())), truncated);

        // The next change writes a fresh file and leaves the kept one alone.
        start.presenter.modify(Cmd::Append, QStringLiteral("gridGroups"), {}, ConfigurationPresenter::Client);
        QVERIFY(QFile::exists(path));
        QCOMPARE(contents(dir.filePath(aside.first())), truncated);
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        // A folder in the file's place cannot be replaced by the writer.
        const QString path = dir.filePath(QStringLiteral("client.bin"));
        // Creates a directory with the file's name, so opening it for writing fails.
        QVERIFY(QDir().mkpath(path));
        auto layout = std::make_shared<api::VireloopClientConfig>();
        layout->add_gridgroups();
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Failed to open file for writing")));
        QVERIFY(!ConfigurationPresenter::saveMessageToFile(path, layout));
        QVERIFY(QFileInfo(path).isDir());

        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Failed to open file for writing")));
        // The parent folders do not exist and the save does not create them; it reports failure.
        QVERIFY(!ConfigurationPresenter::saveMessageToFile(dir.filePath(QStringLiteral("no/such/client.bin")), layout));

        // A parse failure leaves the message as it was.
        const QString other = dir.filePath(QStringLiteral("other.bin"));
        // 0x0a is the tag of field 1 with a length (1 << 3 | 2), and 0x7f announces 127 bytes that
        // do not follow.
        writeFile(other, QByteArray("\x0a\x7f", 2));
        QVERIFY(!ConfigurationPresenter::loadMessageFromFile(other, layout));
        // The one group added at the top is still there: the failed load neither cleared nor
        // merged anything.
        QCOMPARE(layout->gridgroups_size(), 1);
    }
};

VIRELOOP_TEST_MAIN(TestClientLayoutFile)
#include "tst_clientlayoutfile.moc"
