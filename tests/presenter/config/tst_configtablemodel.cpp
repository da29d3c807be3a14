/*
 * Checks the Qt models that present a table of a protobuf configuration as cells, headers and
 * colours, along with the reporter that turns message differences into paths. Most tests load a
 * document into the presenter, bind a model to its root and a path, then change the document
 * through the presenter's commands. The models hear of changes through the root and answer with a
 * reset, a data change or nothing; signal spies count these, and Qt's model tester checks them
 * against the counts reported before. Colour arithmetic and difference paths are tested directly,
 * without a model.
 */
#include "presenter/config/ConfigDifferenceReporter.h"
#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigTableAxisModel.h"
#include "presenter/config/ConfigTableModel.h"
#include "presenter/config/ConfigurationPresenter.h"
#include "presenter/config/TableColors.h"

#include "ConfigTestSupport.h"
#include "TestEnvironment.h"
#include "cfgtest.pb.h"
#include "constants.pb.h"
#include "messages.pb.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QtTest>

#include <cmath>
#include <limits>

using cfgtestsupport::fromText;
using Cmd = ConfigurationCommand::Cmd;

namespace {
// Table 0: 3 x 4 with cells 0 to 110; table 1: counts beyond its arrays.
const QString kDocument = QStringLiteral(
    "tableChannels { name: 't0' table { columnCount: 4 rowCount: 3 maxColumnCount: 8 maxRowCount: 8"
    "  columnHeaders: [10, 20, 30, 40] rowHeaders: [1, 2, 3] rowChannelId: 7"
    "  rows { columns: [0, 10, 20, 30] } rows { columns: [40, 50, 60, 70] } rows { columns: [80, 90, 100, 110] } } }"
    " tableChannels { name: 't1' table { columnCount: 2 rowCount: 5 columnHeaders: [1, 2, 3, 4]"
    "  rows { columns: [1, 2] } rows { columns: [3] } rows { columns: [4, 5] } } }"
    " tableChannels { name: 't2' }");
// Serves both as the path the models bind to and as the prefix for the paths that edits use.
const QString kTable = QStringLiteral("tableChannels[0].table");

QColor rgbF(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// Allows less than one 8-bit step per channel, because expected colours come from names or floats
// while the scale interpolates. A channel of 0.5 against 127/255 differs by about 0.002 and
// passes. Alpha gets no tolerance: a cell colour has to be opaque.
bool near(const QColor& a, const QColor& b)
{
    const double e = 1.0 / 255;
    return std::abs(a.redF() - b.redF()) < e && std::abs(a.greenF() - b.greenF()) < e
        && std::abs(a.blueF() - b.blueF()) < e && a.alphaF() == 1.0f;
}

// Counts from the moment it is built, so create it after set_root() and set_path(); signals sent
// while binding would otherwise be counted too.
struct TableSpies
{
    explicit TableSpies(QAbstractItemModel* m)
        : data(m, &QAbstractItemModel::dataChanged)
        , headers(m, &QAbstractItemModel::headerDataChanged)
        , reset(m, &QAbstractItemModel::modelReset)
    {}
    QSignalSpy data;
    QSignalSpy headers;
    QSignalSpy reset;
};
} // namespace

// The presenter owns the document and the root. Models are locals of each test and are gone before
// init() replaces the presenter they point into.
class TestConfigTableModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigurationPresenter> m_presenter;

    // Borrowed from the current presenter, so the pointer must not be kept from one test to the
    // next.
    ConfigRoot* root() const { return m_presenter->root(); }
    // Edits go through the presenter's commands rather than the model, so the tests see how a
    // model reacts to changes it did not make itself.
    void modify(Cmd cmd, const QString& path, const QVariant& value = {}) { m_presenter->modify(cmd, path, value); }

private slots:
    void init()
    {
        // Turns any warning into a failure. Qt Test drops the pattern at the end of each test
        // function, which is why it is set again here.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_presenter = std::make_unique<ConfigurationPresenter>(nullptr, QStringLiteral("api"),
                                                               api::EnumReflectionAnchor_descriptor());
        // Every test starts from a fresh copy of the same document, so edits made by one do not
        // reach the next.
        m_presenter->setBinaryConfiguration(fromText<cfgtest::DeviceConfig>(kDocument));
    }

    void shapeCellsAndHeaders()
    {
        ConfigTableModel model;
        // The tester stays attached for the whole test and repeats its consistency checks whenever
        // the model signals a change, path changes included.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(!model.valid());
        model.set_root(root());
        model.set_path(kTable);
        QVERIFY(model.valid());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.rowChannelId(), 7);
        // The document sets no column channel, so the protobuf default of 0 shows through.
        QCOMPARE(model.columnChannelId(), 0);
        QCOMPARE(model.data(model.index(2, 3), Qt::DisplayRole), QVariant(110.0));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole), QVariant(20.0));
        QCOMPARE(model.headerData(1, Qt::Vertical, Qt::DisplayRole), QVariant(2.0));
        // There are four column headers; a section without a stored value shows its own position
        // instead.
        QCOMPARE(model.headerData(5, Qt::Horizontal, Qt::DisplayRole), QVariant(5));
        const QHash<int, QByteArray> roles = model.roleNames();
        QCOMPARE(roles.value(Qt::DisplayRole), QByteArray("display"));
        QCOMPARE(roles.value(Qt::BackgroundRole), QByteArray("background"));
        QCOMPARE(roles.value(Qt::ForegroundRole), QByteArray("foreground"));
        // 257 is one above Qt::UserRole. It delivers a cell's background and text colour in a
        // single lookup.
        QCOMPARE(roles.value(257), QByteArray("cellColors"));
        QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());

        // Counts beyond the arrays: positions without a value are invalid.
        model.set_path(QStringLiteral("tableChannels[1].table"));
        // The size comes from the count fields, not from the arrays: 5 x 2 although three rows and
        // four column headers are stored.
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole), QVariant(2.0));
        // The second row stores a single column, and below it row 3 is not stored at all. Both
        // give an invalid value rather than 0, so a gap can be told from a real zero.
        QVERIFY(!model.data(model.index(1, 1), Qt::DisplayRole).isValid());
        QVERIFY(!model.data(model.index(3, 0), Qt::DisplayRole).isValid());
        // This table has no row headers, so the section shows its position.
        QCOMPARE(model.headerData(4, Qt::Vertical, Qt::DisplayRole), QVariant(4));

        // A path that reaches no table.
        model.set_path(QStringLiteral("tableChannels[0].name"));
        // The path exists but names a string, so the model is valid and empty. An index past the
        // end of the list, as below, makes it invalid instead.
        QVERIFY(model.valid());
        QCOMPARE(model.rowCount(), 0);
        model.set_path(QStringLiteral("tableChannels[9].table"));
        QVERIFY(!model.valid());
        QCOMPARE(model.columnCount(), 0);
    }

    // Counts from the document are kept within the memory limit, so a bad
    // file never asks a view for millions of cells or a negative count; the
    // table's own maxima hide nothing it holds.
    void countsWithinLimits_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        // Both counts are legal uint32 values that do not fit an int; 2147483648 would turn
        // negative if it were simply converted. Each is cut to 1024.
        QTest::newRow("uint32 above int") << "rowCount: 4000000000 columnCount: 2147483648" << 1024 << 1024;
        // Maxima of 8 and 9 lie below the counts, yet all 20 rows and 30 columns remain visible.
        QTest::newRow("above the table's maxima")
            << "rowCount: 20 columnCount: 30 maxRowCount: 8 maxColumnCount: 9" << 20 << 30;
        // A maximum of 3000 does not lift the limit: 5000 rows still become 1024, while the column
        // count of 2 is left as it is.
        QTest::newRow("maxima above the cap") << "rowCount: 5000 columnCount: 2 maxRowCount: 3000" << 1024 << 2;
        QTest::newRow("within") << "rowCount: 3 columnCount: 2 maxRowCount: 8" << 3 << 2;
    }

    void countsWithinLimits()
    {
        QFETCH(QString, table);
        // Replaces the document loaded by init() before any model is bound to it.
        m_presenter->setBinaryConfiguration(
            fromText<cfgtest::DeviceConfig>(QStringLiteral("tableChannels { table { %1 } }").arg(table)));
        ConfigTableModel model;
        model.set_root(root());
        model.set_path(kTable);
        QTEST(model.rowCount(), "rows");
        QTEST(model.columnCount(), "columns");
        ConfigTableAxisModel axis;
        axis.set_root(root());
        axis.set_path(kTable);
        // The axis model starts on the X axis, so its column count equals the table's and has to
        // obey the same limit.
        QTEST(axis.columnCount(), "columns");
    }

    void colorScale_data()
    {
        QTest::addColumn<QList<QColor>>("scale");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("value");
        QTest::addColumn<QColor>("expected");
        // Five colours span four equal intervals, so on a range of 0 to 100 the steps lie at 0,
        // 25, 50, 75 and 100.
        const QList<QColor> five = ConfigTableModel::defaultTableColors();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("min") << five << 0.0 << 100.0 << 0.0 << QColor("aqua");
        // The two ends differ: a value below the minimum takes the first colour, while one above
        // the maximum turns black.
        QTest::newRow("below min") << five << 0.0 << 100.0 << -5.0 << QColor("aqua");
        // 12.5 is halfway through the first interval, from aqua (0, 1, 1) to lime (0, 1, 0), which
        // gives (0, 1, 0.5).
        QTest::newRow("midway aqua-lime") << five << 0.0 << 100.0 << 12.5 << rgbF(0, 1, 0.5);
        QTest::newRow("on a step") << five << 0.0 << 100.0 << 50.0 << QColor("yellow");
        QTest::newRow("max") << five << 0.0 << 100.0 << 100.0 << QColor("red");
        QTest::newRow("above max") << five << 0.0 << 100.0 << 100.5 << QColor("black");
        QTest::newRow("NaN") << five << 0.0 << 100.0 << nan << QColor("black");
        QTest::newRow("negative range, top") << five << -10.0 << -2.0 << -2.0 << QColor("red");
        // A scale of one colour has no interval to interpolate in, so its colour applies to any
        // value, even NaN. With more colours NaN is black.
        QTest::newRow("one colour") << QList<QColor>{QColor("blue")} << 0.0 << 100.0 << 70.0 << QColor("blue");
        QTest::newRow("one colour, NaN") << QList<QColor>{QColor("blue")} << 0.0 << 100.0 << nan << QColor("blue");
        QTest::newRow("empty scale") << QList<QColor>{} << 0.0 << 100.0 << 50.0 << QColor("black");
        // With equal ends the position in the range would be 0/0; the first colour is used
        // instead.
        QTest::newRow("flat range") << five << 5.0 << 5.0 << 5.0 << QColor("aqua");
        // The difference between these ends overflows a double to infinity. The position must be
        // worked out without forming it directly, so that 0 still lands halfway, on mid grey.
        QTest::newRow("widest range") << QList<QColor>{QColor("black"), QColor("white")}
                                      << -std::numeric_limits<double>::max() << std::numeric_limits<double>::max()
                                      << 0.0 << rgbF(0.5, 0.5, 0.5);
        // No finite value makes headway in an infinite range, so the first colour is expected.
        QTest::newRow("infinite max") << five << 0.0 << inf << 5.0 << QColor("aqua");
    }

    void colorScale()
    {
        QFETCH(QList<QColor>, scale);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, value);
        QFETCH(QColor, expected);
        const QColor actual = tablecolors::cellColor(value, min, max, scale);
        QVERIFY2(near(actual, expected), qPrintable(actual.name() + " != " + expected.name()));
    }

    void textColor_data()
    {
        // The flag tells which text colour is expected: dark text from a background luma of 0.5
        // upwards, light text below it.
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("dark");
        QTest::newRow("white") << QColor("white") << true;
        QTest::newRow("red, luma 0.2126") << QColor("red") << false;
        QTest::newRow("lime, luma 0.7152") << QColor("lime") << true;
        // 16-bit channels get closer to the threshold than 8-bit ones: 0x8000/0xFFFF is just above
        // 0.5 and 0x7FFF/0xFFFF just below, so the two greys fall on different sides.
        QTest::newRow("grey at 0.5") << QColor::fromRgba64(0x8000, 0x8000, 0x8000) << true;
        QTest::newRow("grey just below 0.5") << QColor::fromRgba64(0x7FFF, 0x7FFF, 0x7FFF) << false;
    }

    void textColor()
    {
        QFETCH(QColor, background);
        QFETCH(bool, dark);
        // Neither colour is a model default, so a result that ignored the arguments would be
        // noticed.
        const QColor light("ivory");
        const QColor darkColor("navy");
        QCOMPARE(tablecolors::textColor(background, light, darkColor), dark ? darkColor : light);
    }

    // The colour roles follow the cells' value range and the model's scale.
    void cellColorRoles()
    {
        ConfigTableModel model;
        model.set_root(root());
        model.set_path(kTable);
        // Range [0, 110], five colours: 27.5 per step.
        QCOMPARE(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor("aqua"));
        QCOMPARE(model.data(model.index(2, 3), Qt::BackgroundRole).value<QColor>(), QColor("red"));
        // Red has a luma of 0.2126 and takes the light text; aqua, at about 0.79, takes the dark
        // one.
        QCOMPARE(model.data(model.index(2, 3), Qt::ForegroundRole).value<QColor>(), QColor("white"));
        QCOMPARE(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor("black"));
        // The order in the list is fixed: background first, then text.
        const QVariantList pair = model.data(model.index(2, 3), 257).toList();
        QCOMPARE(pair.size(), 2);
        QCOMPARE(pair[0].value<QColor>(), QColor("red"));
        QCOMPARE(pair[1].value<QColor>(), QColor("white"));

        // The setter returns whether the value changed, so the second call with the same colour
        // returns false.
        QVERIFY(model.set_textColorLight(QColor("ivory")));
        QVERIFY(!model.set_textColorLight(QColor("ivory")));
        QCOMPARE(model.data(model.index(2, 3), Qt::ForegroundRole).value<QColor>(), QColor("ivory"));
        model.clearTableColors();
        // An empty scale has nothing to pick from, so the background is black whatever the value.
        QCOMPARE(model.data(model.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor("black"));
        // The list is empty here, so index 3 lies past its end and the colour is appended,
        // becoming entry 0. A negative index is ignored, so the green never shows up.
        model.setOrAddTableColor(3, QColor("blue"));
        model.setOrAddTableColor(-1, QColor("green"));
        QCOMPARE(model.tableColors(), QList<QColor>{QColor("blue")});
        // Index 0 now exists and is replaced. With one colour left in the scale, every cell with a
        // value is navy.
        model.setOrAddTableColor(0, QColor("navy"));
        QCOMPARE(model.data(model.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor("navy"));

        // A NaN cell is left out of the range and coloured black.
        modify(Cmd::Edit, kTable + QStringLiteral(".rows[0].columns[0]"), std::numeric_limits<double>::quiet_NaN());
        // The scale has to be restored first: with a single colour even the NaN cell would be
        // navy.
        model.set_tableColors(ConfigTableModel::defaultTableColors());
        // The NaN must not take part in finding the minimum and maximum either, because it would
        // spoil the range for the other cells.
        QCOMPARE(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor("black"));
        QCOMPARE(model.data(model.index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor("aqua")); // 10 is the min
    }

    void colorProperties()
    {
        ConfigTableModel model;
        QCOMPARE(model.textColorLight(), QColor("white"));
        QCOMPARE(model.textColorDark(), QColor("black"));
        QCOMPARE(model.tableColors(),
                 (QList<QColor>{QColor("aqua"), QColor("lime"), QColor("yellow"), QColor("orange"), QColor("red")}));
        QSignalSpy changed(&model, &ConfigTableModel::tableColorsChanged);
        // Setting an equal list returns false and emits nothing, so the count of 1 below belongs
        // to the reversed list alone.
        QVERIFY(!model.set_tableColors(ConfigTableModel::defaultTableColors()));
        QList<QColor> reversed = ConfigTableModel::defaultTableColors();
        std::reverse(reversed.begin(), reversed.end());
        QVERIFY(model.set_tableColors(reversed));
        QCOMPARE(changed.count(), 1);
    }

    void editsOfTheTable_data()
    {
        // Each leaf is appended to the table's path. The header columns hold how many
        // headerDataChanged signals are expected per orientation; rows that reset expect no data
        // change at all.
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("horizontalHeaders"); // headerDataChanged signals
        QTest::addColumn<int>("verticalHeaders");
        QTest::newRow("one cell") << ".rows[1].columns[2]" << QVariant(65.0) << false << 0 << 0;
        QTest::newRow("column header") << ".columnHeaders[1]" << QVariant(25.0) << false << 1 << 0;
        QTest::newRow("row header") << ".rowHeaders[2]" << QVariant(9.0) << false << 0 << 1;
        // A maximum limits editing and does not alter the displayed size, so no reset follows.
        QTest::newRow("maxColumnCount") << ".maxColumnCount" << QVariant(9) << false << 0 << 0;
        QTest::newRow("columnCount") << ".columnCount" << QVariant(5) << true << 0 << 0;
        QTest::newRow("rowCount") << ".rowCount" << QVariant(2) << true << 0 << 0;
        // Going from 0 to a channel id, or back to 0 in the next row, resets the model. Swapping
        // one nonzero id for another, 7 for 8, is an ordinary data change.
        QTest::newRow("channel id from 0") << ".columnChannelId" << QVariant(12) << true << 0 << 0;
        QTest::newRow("channel id to 0") << ".rowChannelId" << QVariant(0) << true << 0 << 0;
        QTest::newRow("channel id to another") << ".rowChannelId" << QVariant(8) << false << 0 << 0;
    }

    void editsOfTheTable()
    {
        QFETCH(QString, leaf);
        QFETCH(QVariant, value);
        QFETCH(bool, reset);
        ConfigTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_root(root());
        model.set_path(kTable);
        // Built after the binding, so only the edit below is counted.
        TableSpies spies(&model);
        modify(Cmd::Edit, kTable + leaf, value);
        QCOMPARE(spies.reset.count(), reset ? 1 : 0);
        // A reset already tells views to read everything again, so no dataChanged may accompany
        // it.
        if (reset) {
            QCOMPARE(spies.data.count(), 0);
            return;
        }
        QCOMPARE(spies.data.count(), 1);
        const QList<QVariant> args = spies.data.first();
        // Even an edit of one cell announces the whole table, 0,0 to 2,3. A new value can move the
        // range, and with it the colour of every other cell, which is also why role 257 is listed
        // next to the display role.
        QCOMPARE(args.at(0).toModelIndex(), model.index(0, 0));
        QCOMPARE(args.at(1).toModelIndex(), model.index(2, 3));
        QCOMPARE(args.at(2).value<QList<int>>(), (QList<int>{Qt::DisplayRole, 257}));
        int horizontal = 0;
        int vertical = 0;
        for (const QList<QVariant>& h : std::as_const(spies.headers)) {
            const bool isHorizontal = h.at(0).value<Qt::Orientation>() == Qt::Horizontal;
            (isHorizontal ? horizontal : vertical) += 1;
            // Header changes also cover all sections: 0 to 3 for the four columns, 0 to 2 for the
            // three rows.
            QCOMPARE(h.at(1).toInt(), 0);
            QCOMPARE(h.at(2).toInt(), isHorizontal ? 3 : 2);
        }
        QTEST(horizontal, "horizontalHeaders");
        QTEST(vertical, "verticalHeaders");
        // Compared with the document itself, so the row that edits the channel id expects 8 and
        // the others that get here expect 7.
        QCOMPARE(model.rowChannelId(), int(m_presenter->read(kTable + QStringLiteral(".rowChannelId")).toUInt()));
    }

    // Counts, maxima and whole tables change under both models; the testers
    // check every signal against the counts the views saw.
    void countChangesKeepViewsInStep()
    {
        // The first table claims 10 rows, stores two and has a maximum of 8. The second is 2 x 6
        // and serves later as the source to paste from.
        m_presenter->setBinaryConfiguration(fromText<cfgtest::DeviceConfig>(
            QStringLiteral("tableChannels { table { rowCount: 10 columnCount: 3 maxRowCount: 8 maxColumnCount: 8"
                           "  columnHeaders: [1, 2, 3] rows { columns: [1, 2, 3] } rows { columns: [4, 5, 6] } } }"
                           " tableChannels { table { rowCount: 2 columnCount: 6 columnHeaders: [1, 2, 3, 4, 5, 6]"
                           "  rows { columns: [1, 2, 3, 4, 5, 6] } rows { columns: [6, 5, 4, 3, 2, 1] } } }")));
        ConfigTableModel model;
        ConfigTableAxisModel axis;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester axisTester(&axis, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The cast gives both list entries the same type, without which the initializer list would
        // not compile.
        for (ConfigTableModel* m : {&model, static_cast<ConfigTableModel*>(&axis)}) {
            m->set_root(root());
            m->set_path(kTable);
        }
        QCOMPARE(model.rowCount(), 10);
        QCOMPARE(axis.columnCount(), 3);
        TableSpies spies(&model);
        QSignalSpy axisReset(&axis, &QAbstractItemModel::modelReset);

        // A maximum below the count is an editing limit: the rows stay.
        modify(Cmd::Edit, kTable + QStringLiteral(".maxRowCount"), 2);
        modify(Cmd::Edit, kTable + QStringLiteral(".maxColumnCount"), 1);
        QCOMPARE(model.rowCount(), 10);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(axis.columnCount(), 3);
        // Lowering the maxima to 2 and 1 hides nothing, so no view has to start over.
        QCOMPARE(spies.reset.count(), 0);

        modify(Cmd::Edit, kTable + QStringLiteral(".rowCount"), 4);
        QCOMPARE(model.rowCount(), 4);
        modify(Cmd::Edit, kTable + QStringLiteral(".columnCount"), 5);
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(axis.columnCount(), 5);
        QCOMPARE(spies.reset.count(), 2);
        // The axis shows columns, so the row count edit leaves its own size alone; it resets all
        // the same.
        QCOMPARE(axisReset.count(), 2); // a size change of the table resets both
        modify(Cmd::Edit, kTable + QStringLiteral(".rows[1].columns[2]"), 9.0);
        // The last corner follows the new size of 4 x 5. A corner remembered from before the count
        // changes would point at a different cell.
        QCOMPARE(spies.data.last().at(1).toModelIndex(), model.index(3, 4));

        // A whole table pasted over this one.
        modify(Cmd::RecursizeOverwrite, QStringLiteral("tableChannels[1].table"), kTable);
        // The command's path is the source and its value the target, so the bound table now has
        // the shape and content of the second one.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 6);
        // The pasted second row runs from 6 down to 1, so its first cell is 6.
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole), QVariant(6.0));
        QCOMPARE(axis.columnCount(), 6);
        QCOMPARE(axis.data(axis.index(0, 5), Qt::DisplayRole), QVariant(6.0));

        QVERIFY(axis.set_axis(ConfigTableAxisModel::AxisY));
        // On the Y axis the model lays out the row headers as columns, so it now has as many
        // columns as the table has rows.
        QCOMPARE(axis.columnCount(), 2);
        // The size is given as width by height, that is, 2 columns and 3 rows. The Y axis model
        // therefore ends up with 3 columns.
        modify(Cmd::TableResize, kTable, QSize(2, 3));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(axis.columnCount(), 3);
    }

    void changesThatLeaveTheTable()
    {
        ConfigTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_root(root());
        model.set_path(kTable);
        TableSpies spies(&model);
        modify(Cmd::Edit, QStringLiteral("tableChannels[0].name"), QStringLiteral("n")); // sibling
        modify(Cmd::Edit, QStringLiteral("tableChannels[1].table.rows[0].columns[0]"), 3.0); // unrelated
        // The model compares the table with what it last showed instead of relying on the
        // announcement, so a signal without a difference produces nothing.
        emit root()->dataChanged(kTable); // announced, but nothing differs
        QCOMPARE(spies.data.count(), 0);
        QCOMPARE(spies.reset.count(), 0);

        // Rows appended or dropped inside the table change its size.
        modify(Cmd::Append, kTable + QStringLiteral(".rows"));
        // A change in the number of stored rows counts as a size change and resets the model.
        QCOMPARE(spies.reset.count(), 1);
        modify(Cmd::Resize, kTable + QStringLiteral(".columnHeaders"), 2);
        QCOMPARE(spies.reset.count(), 2);
        // Two headers are left, so section 2 falls back to its position even though the column
        // still exists.
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole), QVariant(2));

        // Replacing the element above rebinds.
        modify(Cmd::RecursizeOverwrite, QStringLiteral("tableChannels[1]"), QStringLiteral("tableChannels[0]"));
        // The bound path lies inside the replaced element, so the model has to look its table up
        // again, with one reset.
        QCOMPARE(spies.reset.count(), 3);
        // Count and channel now come from the second element: 5 rows, and no row channel where
        // there was 7.
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.rowChannelId(), 0);
    }

    // An unset table shows the schema's empty default; the edit that creates
    // it in the document shows at once.
    void tableCreatedByAnEdit()
    {
        ConfigTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_root(root());
        // This element has a name but no table, so the path is valid by the schema although the
        // document stores nothing there.
        model.set_path(QStringLiteral("tableChannels[2].table"));
        QVERIFY(model.valid());
        QCOMPARE(model.rowCount(), 0);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        modify(Cmd::TableResize, QStringLiteral("tableChannels[2].table"), QSize(3, 2));
        // Creating the table and sizing it must reach views as a single reset. The size is 3 wide
        // and 2 high, hence 2 rows and 3 columns.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 3);
        // Row 1, column 2 is the last cell of the new table, so the resize must have made room for
        // it.
        modify(Cmd::Edit, QStringLiteral("tableChannels[2].table.rows[1].columns[2]"), 4.0);
        QCOMPARE(model.data(model.index(1, 2), Qt::DisplayRole), QVariant(4.0));
    }

    void axisModel()
    {
        ConfigTableAxisModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.axis(), int(ConfigTableAxisModel::AxisX));
        // The axis can be chosen before the model is bound; the binding below then uses it.
        QVERIFY(model.set_axis(ConfigTableAxisModel::AxisY));
        model.set_root(root());
        model.set_path(kTable);
        // An axis is a single row whose columns are the header values, here the three row headers.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(1));
        QCOMPARE(model.headerData(0, Qt::Vertical, Qt::DisplayRole), QVariant(1));
        QCOMPARE(model.headerValue(2), QVariant(3.0));
        // Past the three stored values this accessor returns 0, not an invalid value as the
        // table's cells do.
        QCOMPARE(model.headerValue(7), QVariant(0));
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole), QVariant(2.0));
        QVERIFY(!model.data(model.index(0, 1), Qt::TextAlignmentRole).isValid());
        // The channel follows the axis: the row channel, 7, for Y, and after the switch below the
        // column channel, which is 0 because it is not set.
        QCOMPARE(model.axisChannelId(), 7);

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.set_axis(ConfigTableAxisModel::AxisX);
        // Switching the axis changes the column count from 3 to 4, so views are told through a
        // reset.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.axisChannelId(), 0);
        QCOMPARE(model.data(model.index(0, 3), Qt::DisplayRole), QVariant(40.0));

        TableSpies spies(&model);
        modify(Cmd::Edit, kTable + QStringLiteral(".columnHeaders[3]"), 45.0);
        QCOMPARE(spies.data.count(), 1);
        // The data change runs to the last column of the only row, again covering the whole axis
        // and not just the edited header.
        QCOMPARE(spies.data.first().at(1).toModelIndex(), model.index(0, 3));
        QCOMPARE(spies.headers.count(), 1);
        QCOMPARE(spies.headers.first().at(2).toInt(), 3);
        QCOMPARE(model.headerValue(3), QVariant(45.0));

        // The number names neither axis. The model accepts it and becomes empty, and headerValue()
        // returns 0.
        model.set_axis(5);
        QCOMPARE(model.columnCount(), 0);
        QCOMPARE(model.headerValue(0), QVariant(0));
    }

    void differencePaths_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("modified");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("deleted");
        // Shared starting point for the row cases: one row of two columns, one of three.
        const QString rows = QStringLiteral("rows { columns: [1, 2] } rows { columns: [3, 4, 5] } ");
        QTest::newRow("count") << "columnCount: 4"
                               << "columnCount: 5" << QStringList{"columnCount"} << QStringList{} << QStringList{};
        // An unset count is 0 and is not stored, so setting it to 2 is reported as a field added,
        // not modified.
        QTest::newRow("count from 0") << ""
                                      << "rowCount: 2" << QStringList{} << QStringList{"rowCount"} << QStringList{};
        QTest::newRow("header") << "columnHeaders: [1, 2, 3, 4]"
                                << "columnHeaders: [1, 2, 3, 9]" << QStringList{"columnHeaders[3]"} << QStringList{}
                                << QStringList{};
        // Just the changed cell is listed; the rows around it are not reported as modified
        // although they contain it.
        QTest::newRow("cell, leaves only") << rows << "rows { columns: [1, 2] } rows { columns: [3, 4, 6] }"
                                           << QStringList{"rows[1].columns[2]"} << QStringList{} << QStringList{};
        // An added or deleted row gives one path for the row as a whole. The deleted row of the
        // next case held three columns, and none of them is listed separately.
        QTest::newRow("row added") << rows << rows + "rows { }" << QStringList{} << QStringList{"rows[2]"}
                                   << QStringList{};
        QTest::newRow("row deleted") << rows << "rows { columns: [1, 2] }" << QStringList{} << QStringList{}
                                     << QStringList{"rows[1]"};
        QTest::newRow("same") << rows << rows << QStringList{} << QStringList{} << QStringList{};
    }

    void differencePaths()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // The differencer keeps a plain pointer to the reporter, so the reporter is declared first
        // and outlives it.
        ConfigDifferenceReporter reporter;
        google::protobuf::util::MessageDifferencer differencer;
        // Must come before Compare(), since the paths are collected while the messages are being
        // compared.
        differencer.ReportDifferencesTo(&reporter);
        differencer.Compare(*fromText<api::Table>(before), *fromText<api::Table>(after));
        // The lists are compared in order, and the two not concerned must stay empty, so a change
        // filed under the wrong kind fails as well.
        QTEST(reporter.modifiedPaths(), "modified");
        QTEST(reporter.addedPaths(), "added");
        QTEST(reporter.deletedPaths(), "deleted");
    }
};

VIRELOOP_TEST_MAIN(TestConfigTableModel)
#include "tst_configtablemodel.moc"
