/*
 * Exercises the undo and redo lists of ConfigurationPresenter. Edits go in with a QQuickItem as
 * context, and the undoTag property found on that item or an ancestor selects the list that
 * records them. Each test then calls undo or redo with an item of the same tag and reads the
 * outcome straight from the protobuf message it shares with the presenter. Later tests run
 * commands that move, remove or replace the edited element between the edit and its undo.
 */
#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigurationPresenter.h"

#include "ConfigTestSupport.h"
#include "TestEnvironment.h"
#include "cfgtest.pb.h"
#include "constants.pb.h"

#include <QApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using cfgtestsupport::fromText;
using Cmd = ConfigurationCommand::Cmd;

// Qt Test runs initTestCase once, but init before each test function and before each row of a
// data-driven one, so no recorded edit carries over.
class TestConfigUndo : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigurationPresenter> m_presenter;
    // Shared with the presenter, which changes it in place; that is why the tests can read results
    // here without asking the presenter.
    std::shared_ptr<cfgtest::DeviceConfig> m_doc;
    QQuickItem m_editorA;
    QQuickItem m_editorB;
    // Carries no tag of its own; it resolves to "A" only through its parent item.
    QQuickItem m_inputInA;

    void edit(QQuickItem* context, const QString& path, const QVariant& value)
    {
        m_presenter->modify(context, Cmd::Edit, path, value);
    }
    double d() const { return m_doc->scalars().d(); }

private slots:
    void initTestCase()
    {
        m_editorA.setProperty("undoTag", QStringLiteral("A"));
        m_editorB.setProperty("undoTag", QStringLiteral("B"));
        m_inputInA.setParentItem(&m_editorA);
    }

    void init()
    {
        // Replacing the presenter also discards the undo lists of the previous test.
        m_presenter = std::make_unique<ConfigurationPresenter>(nullptr, QStringLiteral("api"),
                                                               api::EnumReflectionAnchor_descriptor());
        m_doc = fromText<cfgtest::DeviceConfig>("scalars { d: 1 } layers { name: 'a' } layers { name: 'b' }");
        m_presenter->setBinaryConfiguration(m_doc);
    }

    void tagsComeFromTheItemTree()
    {
        QCOMPARE(ConfigurationPresenter::undoTagOf(&m_inputInA), QStringLiteral("A"));
        QCOMPARE(ConfigurationPresenter::undoTagOf(nullptr), QString());
        QQuickItem loose;
        QCOMPARE(ConfigurationPresenter::undoTagOf(&loose), QString());
    }

    void undoAndRedoInOneTag()
    {
        edit(&m_inputInA, "scalars.d", 2);
        edit(&m_inputInA, "scalars.d", 3);
        edit(&m_inputInA, "scalars.d", 3); // no change, nothing recorded
        m_presenter->undo(&m_editorA);
        QCOMPARE(d(), 2.0);
        m_presenter->undo(&m_editorA);
        QCOMPARE(d(), 1.0);
        m_presenter->undo(&m_editorA); // empty: nothing
        QCOMPARE(d(), 1.0);
        m_presenter->redo(&m_editorA);
        QCOMPARE(d(), 2.0);
        m_presenter->redo(&m_editorA);
        QCOMPARE(d(), 3.0);
    }

    void tagsAreIndependent()
    {
        edit(&m_editorA, "scalars.d", 2);
        // This edit is newer than A's, yet the undo for A below must skip it and restore d to 1.
        edit(&m_editorB, "layers[0].name", QStringLiteral("x"));
        m_presenter->undo(&m_editorA);
        QCOMPARE(d(), 1.0);
        QCOMPARE(m_doc->layers(0).name(), std::string("x"));
        m_presenter->undo(&m_editorB);
        QCOMPARE(m_doc->layers(0).name(), std::string("a"));
        // A new edit in A empties A's redo list only.
        edit(&m_editorA, "scalars.d", 5);
        // A's redo list held the change to 2; the edit to 5 dropped it, so this redo leaves 5 in
        // place.
        m_presenter->redo(&m_editorA);
        QCOMPARE(d(), 5.0);
        m_presenter->redo(&m_editorB);
        QCOMPARE(m_doc->layers(0).name(), std::string("x"));
    }

    void groups()
    {
        m_presenter->startUndoGroup(&m_editorA);
        edit(&m_editorA, "scalars.d", 2);
        edit(&m_editorA, "layers[0].name", QStringLiteral("x"));
        edit(&m_editorA, "scalars.d", 3);
        m_presenter->endUndoGroup(&m_editorA);
        // Created after the edits, so it counts only what the undo replays.
        QSignalSpy changed(m_presenter.get(), &ConfigurationPresenter::configChanged);
        m_presenter->undo(&m_editorA);
        // Proves the group is replayed newest first: 3 to 2, "x" to "a", 2 to 1. Oldest first
        // would leave d at 2.
        QCOMPARE(d(), 1.0);
        QCOMPARE(m_doc->layers(0).name(), std::string("a"));
        QCOMPARE(changed.count(), 3); // one after-command step per replayed change
        m_presenter->redo(&m_editorA);
        QCOMPARE(d(), 3.0);
        QCOMPARE(m_doc->layers(0).name(), std::string("x"));
        // The group must still be one step after a round trip through the redo list.
        m_presenter->undo(&m_editorA);
        QCOMPARE(d(), 1.0);
    }

    void emptyAndOpenGroups()
    {
        edit(&m_editorA, "scalars.d", 2);
        m_presenter->startUndoGroup(&m_editorA);
        m_presenter->endUndoGroup(&m_editorA);
        m_presenter->undo(&m_editorA); // takes the two markers, replays nothing
        QCOMPARE(d(), 2.0);
        m_presenter->undo(&m_editorA);
        QCOMPARE(d(), 1.0);

        // An open group: the first undo takes the newest edit only; the lone
        // marker then takes everything down to the bottom.
        edit(&m_editorA, "scalars.d", 4);
        // From the bottom the list now holds 1 to 4, the start marker, 4 to 5 and 5 to 6, with no
        // end marker.
        m_presenter->startUndoGroup(&m_editorA);
        edit(&m_editorA, "scalars.d", 5);
        edit(&m_editorA, "scalars.d", 6);
        m_presenter->undo(&m_editorA);
        QCOMPARE(d(), 5.0);
        m_presenter->undo(&m_editorA);
        QCOMPARE(d(), 4.0);
        m_presenter->undo(&m_editorA); // the lone marker takes the edit below it too
        QCOMPARE(d(), 1.0);
    }

    void structuralCommandsAreNotUndone()
    {
        edit(&m_editorA, "scalars.d", 2);
        // The append records nothing, so the undo reaches the edit before it: d returns to 1 while
        // the third layer stays.
        m_presenter->modify(&m_editorA, Cmd::Append, QStringLiteral("layers"));
        m_presenter->undo(&m_editorA);
        QCOMPARE(m_doc->layers_size(), 3);
        QCOMPARE(d(), 1.0);
    }

    // The recorded entry keeps naming the element that was edited.
    void undoFollowsTheEditedElement_data()
    {
        // Each row starts from layers "a" and "b" with the last one renamed to "edited". If that
        // layer survives the command, the undo gives it back "b" wherever it now sits; if it was
        // removed or overwritten, the undo must write nothing.
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected"); // names of the layers after the undo
        // After the append [-1] would mean the new, unnamed layer, so the entry has to hold on to
        // index 1.
        QTest::newRow("append after [-1]") << int(Cmd::Append) << "layers" << QVariant() << "a,b,";
        QTest::newRow("remove before") << int(Cmd::Remove) << "layers[0]" << QVariant() << "b";
        QTest::newRow("remove the element") << int(Cmd::Remove) << "layers[1]" << QVariant() << "a";
        QTest::newRow("move") << int(Cmd::Move) << "layers[1]" << QVariant(0) << "b,a";
        QTest::newRow("resize away") << int(Cmd::Resize) << "layers" << QVariant(1) << "a";
        // The path is the source and the value the destination. The second layer becomes a copy of
        // "a", and a stale entry would turn the result into "a,b".
        QTest::newRow("overwrite") << int(Cmd::RecursizeOverwrite) << "layers[0]" << QVariant("layers[1]") << "a,a";
        QTest::newRow("overwrite [-1]") << int(Cmd::RecursizeOverwrite) << "layers[0]" << QVariant("layers[-1]")
                                        << "a,a";
        QTest::newRow("file into [-1]") << int(Cmd::FileLoad) << "layers[-1]." << QVariant() << "a,a";
    }

    void undoFollowsTheEditedElement()
    {
        QFETCH(int, cmd);
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        if (cmd == int(Cmd::FileLoad)) { // a part file of the first layer
            // The path exists only at run time, so the row leaves its value empty. Saving before
            // the edit puts the name "a" in the file.
            value = QUrl::fromLocalFile(dir.filePath(QStringLiteral("layer.part"))).toString();
            m_presenter->modify(&m_editorB, Cmd::FileSave, QStringLiteral("layers[0]"), value);
        }
        edit(&m_editorA, "layers[-1].name", QStringLiteral("edited"));
        // Issued under B's tag, which shows that A's entries follow changes made from elsewhere.
        m_presenter->modify(&m_editorB, static_cast<Cmd>(cmd), path, value);
        m_presenter->undo(&m_editorA);
        QStringList names;
        for (const cfgtest::Layer& layer : m_doc->layers())
            names << QString::fromStdString(layer.name());
        QCOMPARE(names.join(QLatin1Char(',')), expected);
    }

    void headerSortMovesTheEntry()
    {
        auto doc = fromText<cfgtest::DeviceConfig>("tableChannels { table { columnHeaders: [3, 1, 2] } }");
        m_presenter->setBinaryConfiguration(doc);
        edit(&m_editorA, "tableChannels[0].table.columnHeaders[0]", 5); // 5, 1, 2
        // Sorting 5, 1, 2 gives 1, 2, 5, so the entry must move from index 0 to index 2. Undoing
        // at index 0 would give 3, 2, 5.
        m_presenter->modify(&m_editorB, Cmd::TableSortColumns, QStringLiteral("tableChannels[0].table"));
        m_presenter->undo(&m_editorA); // 1, 2, 3 (the 5 sorted last is restored)
        const auto& headers = doc->tablechannels(0).table().columnheaders();
        QCOMPARE(std::vector<double>(headers.begin(), headers.end()), (std::vector<double>{1, 2, 3}));
    }

    void clearedByMountsAndClose()
    {
        edit(&m_editorA, "scalars.d", 2);
        m_presenter->updateBinaryConfiguration(m_doc); // keeps the lists
        m_presenter->undo(&m_editorA);
        QCOMPARE(d(), 1.0);
        edit(&m_editorA, "scalars.d", 2);
        // Empties the lists, so the undo leaves d at 2. The next edit still lands in m_doc, which
        // therefore stays mounted.
        m_presenter->setBinaryDeviceConfiguration(fromText<cfgtest::DeviceConfig>(""));
        m_presenter->undo(&m_editorA);
        QCOMPARE(d(), 2.0);
        edit(&m_editorA, "scalars.d", 3);
        // Closing empties the lists too; m_doc remains readable because the test holds its own
        // reference.
        m_presenter->close();
        m_presenter->undo(&m_editorA);
        m_presenter->redo(&m_editorA);
        QCOMPARE(d(), 3.0);
    }
};

VIRELOOP_TEST_MAIN(TestConfigUndo)
#include "tst_configundo.moc"
