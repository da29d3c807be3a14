/*
 * Checks that item models bound by path to one table of a protobuf configuration follow that path
 * when the list above it changes. A fresh presenter is loaded with three generated tables before a
 * test runs. The data-driven test binds four models to the middle table, sends commands through
 * the presenter and compares what the models show with the table expected at that index. The last
 * test swaps the whole document and then closes it. The models take their root from the presenter,
 * so it has to exist before they are bound.
 */
#include "presenter/config/ConfigFieldListModel.h"
#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigTableAxisModel.h"
#include "presenter/config/ConfigTableModel.h"
#include "presenter/config/ConfigVariantListModel.h"
#include "presenter/config/ConfigurationPresenter.h"

#include "ConfigTestSupport.h"
#include "TestEnvironment.h"
#include "cfgtest.pb.h"
#include "constants.pb.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using cfgtestsupport::fromText;
using Cmd = ConfigurationCommand::Cmd;

namespace {

// Table k has k + 1 rows of two cells starting at 100 k, and the column
// headers k and k + 0.5; every model below watches tableChannels[1].
QString document()
{
    // For k = 1 this gives the name t1, the rows [100, 101] and [101, 102], the column headers 1
    // and 1.5 and two row headers of 0. The values differ between tables, so a cell or column
    // header shows which table a model reads.
    QString text;
    for (int k = 0; k < 3; ++k) {
        QString rows;
        for (int r = 0; r <= k; ++r)
            rows += QStringLiteral("rows { columns: [%1, %2] } ").arg(100 * k + r).arg(100 * k + r + 1);
        // The place marker %1 occurs twice, so the first arg() fills both the name and the first
        // column header. Repeating ",0" k + 1 times and cutting the first character leaves a list
        // without a leading comma, such as "0,0" for k = 1.
        text += QStringLiteral("tableChannels { name: 't%1' table { columnCount: 2 rowCount: %2"
                               " columnHeaders: [%1, %3] rowHeaders: [%4] %5} } ")
                    .arg(k)
                    .arg(k + 1)
                    .arg(k + 0.5)
                    .arg(QString(",0").repeated(k + 1).mid(1))
                    .arg(rows);
    }
    return text;
}

const QString kTable = QStringLiteral("tableChannels[1].table");

} // namespace

// Structural commands above the bound models: each model lets go of the old
// element before anything reads it (under AddressSanitizer) and shows the
// element that now stands at its path.
class TestConfigModelRebind : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigurationPresenter> m_presenter;

    ConfigRoot* root() const { return m_presenter->root(); }
    void modify(Cmd cmd, const QString& path, const QVariant& value = {}) { m_presenter->modify(cmd, path, value); }

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees the edits of
    // an earlier one. The warning pattern matches any text and lasts for a single test function,
    // which is why it is set again here.
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_presenter = std::make_unique<ConfigurationPresenter>(nullptr, QStringLiteral("api"),
                                                               api::EnumReflectionAnchor_descriptor());
        m_presenter->setBinaryConfiguration(fromText<cfgtest::DeviceConfig>(document()));
    }

    void structuralCommandsAbove_data()
    {
        // The commands run in order on t0, t1, t2. Removing index 0 moves t2 to index 1, while
        // resizing to 1 leaves nothing there. The value 3 lies outside the generated tables and
        // marks an appended element that has no table.
        QTest::addColumn<QStringList>("commands"); // command, path, value; one triple each
        QTest::addColumn<int>("shown"); // table now at tableChannels[1]; -1 for none
        QTest::newRow("Remove") << QStringList{"Remove", "tableChannels[0]", ""} << 2;
        QTest::newRow("Resize") << QStringList{"Resize", "tableChannels", "1"} << -1;
        QTest::newRow("Resize, then grow")
            << QStringList{"Resize", "tableChannels", "1", "Append", "tableChannels", ""} << 3;
        QTest::newRow("FileLoad") << QStringList{"FileSave", "tableChannels[2]", "file",
                                                 "FileLoad", "tableChannels[1]", "file"}
                                  << 2;
        // The path is the source and the value the destination, so t0 is written over index 1.
        QTest::newRow("RecursizeOverwrite")
            << QStringList{"RecursizeOverwrite", "tableChannels[0]", "tableChannels[1]"} << 0;
        // Pasting onto an element inserts the copy behind it: the copy of t2 lands at index 1 and
        // t1 moves to 2.
        QTest::newRow("Paste") << QStringList{"Copy", "tableChannels[2]", "", "Paste", "tableChannels[0]", ""} << 2;
        // Pasting onto the list itself appends, so the copy of t0 becomes index 3 and the Remove
        // then brings t2 to index 1.
        QTest::newRow("Paste at the end, Remove")
            << QStringList{"Copy",   "tableChannels[0]", "", "Paste", "tableChannels", "",
                           "Remove", "tableChannels[1]", ""}
            << 2;
    }

    void structuralCommandsAbove()
    {
        QFETCH(QStringList, commands);
        QFETCH(int, shown);
        QTemporaryDir dir;
        const QString file = QUrl::fromLocalFile(dir.filePath(QStringLiteral("table.part"))).toString();

        ConfigTableModel table;
        // The tester is attached before the model is bound, so it also checks the signals sent
        // while binding, and in this mode a broken model contract fails the test.
        QAbstractItemModelTester tableTester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        table.set_root(root());
        table.set_path(kTable);
        ConfigTableAxisModel axis;
        QAbstractItemModelTester axisTester(&axis, QAbstractItemModelTester::FailureReportingMode::QtTest);
        axis.set_axis(ConfigTableAxisModel::AxisY);
        axis.set_root(root());
        axis.set_path(kTable);
        ConfigFieldListModel headers;
        QAbstractItemModelTester headersTester(&headers, QAbstractItemModelTester::FailureReportingMode::QtTest);
        headers.set_root(root());
        headers.set_path(kTable + QStringLiteral(".columnHeaders"));
        ConfigVariantListModel rows;
        rows.set_root(root());
        rows.set_path(kTable + QStringLiteral(".rows"));
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(rows.list().size(), 2);

        const QMetaEnum cmds = QMetaEnum::fromType<ConfigurationCommand::Cmd>();
        for (qsizetype i = 0; i + 2 < commands.size(); i += 3) {
            const int cmd = cmds.keyToValue(commands[i].toLatin1());
            // keyToValue() returns -1 for an unknown name, so a misspelt command in the data table
            // stops the row here.
            QVERIFY(cmd > 0);
            const QString& value = commands[i + 2];
            // The word "file" stands for the URL of the temporary file, which does not exist yet
            // when the data table is built. An empty text becomes an invalid QVariant, and other
            // values are passed on as strings, even the size for Resize.
            modify(Cmd(cmd), commands[i + 1],
                   value == "file"       ? QVariant(file)
                       : value.isEmpty() ? QVariant()
                                         : QVariant(value));
        }
        // A later change reaches the models without touching freed memory.
        modify(Cmd::Edit, QStringLiteral("tableChannels[-1].table.rows[0].columns[0]"), 5.0);

        if (shown < 0) {
            QVERIFY(!table.valid());
            QCOMPARE(table.rowCount(), 0);
            QCOMPARE(axis.columnCount(), 0);
            QVERIFY(!headers.valid());
            QCOMPARE(headers.rowCount(), 0);
            QVERIFY(!rows.valid());
            return;
        }
        QVERIFY(table.valid());
        // The headers model stays valid because its path still names a field of the element, even
        // though there is nothing to list.
        if (shown == 3) { // a new element without a table
            QCOMPARE(table.rowCount(), 0);
            QCOMPARE(axis.columnCount(), 0);
            QVERIFY(headers.valid());
            QCOMPARE(headers.rowCount(), 0);
            QCOMPARE(rows.list().size(), 0);
            return;
        }
        // For shown = 2 this expects three rows, 201 in the second cell and 2.5 as second header.
        // The vertical axis lays out its row headers as columns, hence columnCount().
        QCOMPARE(table.rowCount(), shown + 1);
        QCOMPARE(table.data(table.index(0, 1), Qt::DisplayRole), QVariant(100.0 * shown + 1));
        QCOMPARE(axis.columnCount(), shown + 1);
        QCOMPARE(headers.rowCount(), 2);
        QCOMPARE(headers.data(headers.index(1), Qt::DisplayRole), QVariant(shown + 0.5));
        QCOMPARE(rows.list().size(), shown + 1);

        // And they keep following the element they now show.
        modify(Cmd::Edit, kTable + QStringLiteral(".rows[0].columns[1]"), -1.0);
        QCOMPARE(table.data(table.index(0, 1), Qt::DisplayRole), QVariant(-1.0));
        modify(Cmd::Edit, kTable + QStringLiteral(".columnHeaders[1]"), 9.0);
        QCOMPARE(headers.data(headers.index(1), Qt::DisplayRole), QVariant(9.0));
        modify(Cmd::Edit, kTable + QStringLiteral(".rowHeaders[0]"), 4.0);
        QCOMPARE(axis.data(axis.index(0, 0), Qt::DisplayRole), QVariant(4.0));
    }

    // A document replaced as a whole (a loaded file) rebinds every model.
    void newDocument()
    {
        ConfigTableModel table;
        QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        table.set_root(root());
        table.set_path(kTable);
        ConfigFieldListModel headers;
        headers.set_root(root());
        headers.set_path(kTable + QStringLiteral(".columnHeaders"));
        // The empty first element puts the new table at index 1, where the models look.
        m_presenter->updateBinaryConfiguration(fromText<cfgtest::DeviceConfig>(
            QStringLiteral("tableChannels { } tableChannels { table { rowCount: 1 columnCount: 1"
                           " columnHeaders: [6] rows { columns: [3] } } }")));
        QCOMPARE(table.data(table.index(0, 0), Qt::DisplayRole), QVariant(3.0));
        QCOMPARE(headers.data(headers.index(0), Qt::DisplayRole), QVariant(6.0));
        m_presenter->close();
        QVERIFY(!table.valid());
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(headers.rowCount(), 0);
    }
};

VIRELOOP_TEST_MAIN(TestConfigModelRebind)
#include "tst_configmodelrebind.moc"
