/*
 * Exercises the plot configuration, a tree of three axes and three series lists that is saved to
 * JSON text and loaded back. The helpers turn objects into plain lists of property values, so that
 * two configurations, or one before and after a load, can be compared as a whole. The slots go
 * from defaults and saving through full, partial and refused loads to change signals, the item
 * model interface and object lifetimes. The last ones attach readers and a QML ListView, because a
 * load must also reach whoever is watching the lists.
 */
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

#include "TestEnvironment.h"
#include "view/plotxyview/PlotConfig.h"

namespace {

QJsonObject saved(const PlotConfig& config)
{
    // Text that does not parse gives an empty object, which then fails the caller's comparisons.
    return QJsonDocument::fromJson(config.save().toUtf8()).object();
}

// Distinct values of every type in every property of a row.
void fill(PlotSeriesConfig& s, int k)
{
    s.set_seriesId(uint(1000 + k));
    s.set_overrideChannelManager(k % 2 == 0);
    s.set_nameOverride(QStringLiteral("Name %1").arg(k));
    s.set_unitsOverride(QStringLiteral("u%1").arg(k));
    // Stays within 0 to 6 for the indexes used.
    s.set_decPlaces(uint(k % 7));
    s.set_tag(QStringLiteral("tag%1").arg(k));
    // One digit after five makes a complete six-digit colour: k = 9 gives #123459.
    s.set_displayColor(QStringLiteral("#12345%1").arg(k % 10));
    s.set_displayMin(-0.1 * k);
    // A third of a million has no finite binary or decimal form, so the text must carry enough
    // digits to give the same double back.
    s.set_displayMax(1e6 / 3.0 + k);
    // The double right after 1.0, lost if saving drops the last bit.
    s.set_warningMin(std::nextafter(1.0, 2.0));
    // The largest 32-bit unsigned value, held in a double property.
    s.set_warningMax(4294967295.0);
    s.set_referenceLineMin(k * 0.7);
    s.set_referenceLineMax(-k * 1.3);
    s.set_referenceLineMinVisible(true);
    s.set_referenceLineMaxVisible(k % 3 == 0);
    s.set_additionalScaleVisible(true);
    s.set_additionalScaleMultiplier(2.2369362920544);
    // The quotes need escaping in JSON and the accented letter needs correct UTF-8 on the way out
    // and in.
    s.set_additionalScaleName(QStringLiteral("mph \"%1\" \u00e9").arg(k));
    s.set_additionalScaleUnits(QStringLiteral("x%1").arg(k));
}

// Reads the properties in declaration order through the meta-object, so a property added to the
// class is compared without a change here. Starting at propertyOffset leaves out inherited ones
// such as objectName.
QVariantList properties(const QObject& object)
{
    QVariantList values;
    const QMetaObject* meta = object.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        values.append(meta->property(i).read(&object));
    return values;
}

// One nested list per row, in row order, so a differing row count makes the comparison fail as
// well.
QVariantList rows(PlotSeriesConfigs* list)
{
    QVariantList all;
    // The QVariant wrapper matters: appending a QVariantList directly would join its values to the
    // outer list instead of nesting them.
    for (int r = 0; r < list->rowCount(); ++r)
        all.append(QVariant(properties(*list->element(r))));
    return all;
}

} // namespace

class TstPlotConfig : public QObject
{
    Q_OBJECT

private slots:
    // The pattern matches any text, so a warning from Qt, such as a bad connect, counts as a
    // failure and not just as output.
    void initTestCase() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void seriesDefaults()
    {
        // Declared before the series so that it outlives it. A child on the stack removes itself
        // from its parent when destroyed, so the parent does not delete it again.
        QObject owner;
        for (QObject* parent : {static_cast<QObject*>(nullptr), &owner}) {
            PlotSeriesConfig s(parent);
            QCOMPARE(s.parent(), parent);
            QCOMPARE(s.seriesId(), 0u);
            QCOMPARE(s.decPlaces(), 3u);
            QCOMPARE(s.displayMin(), 0.0);
            QCOMPARE(s.displayMax(), 100.0);
            QCOMPARE(s.referenceLineMax(), 100.0);
            QCOMPARE(s.additionalScaleMultiplier(), 0.0);
            QVERIFY(!s.overrideChannelManager() && !s.additionalScaleVisible() && !s.referenceLineMinVisible());
            QVERIFY(s.nameOverride().isEmpty() && s.tag().isEmpty() && s.displayColor().isEmpty());
            // One bit off counts as a change.
            QSignalSpy spy(&s, &PlotSeriesConfig::displayMaxChanged);
            // A setter returns whether the value changed. Setting 100 over 100 returns false and
            // emits nothing, which is why the spy ends at one and not two.
            QVERIFY(!s.set_displayMax(100.0));
            QVERIFY(s.set_displayMax(std::nextafter(100.0, 200.0)));
            QCOMPARE(spy.count(), 1);
        }
        // Pins the number behind the enumerator, not just its name.
        QCOMPARE(int(PlotSeriesConfig::ScalingMode::PlotDefined), 2);
    }

    void freshConfigurationSaves()
    {
        PlotConfig config;
        const QJsonObject json = saved(config);
        // QJsonObject returns its keys sorted, so the expected names are in alphabetical order.
        // The title is not among them.
        QCOMPARE(json.keys(),
                 (QStringList{"scaleAllYSeriesOffFirstChannel", "xAxis", "xSeries", "yAxis", "ySeries", "zAxis",
                              "zSeries"}));
        QCOMPARE(json.value("xSeries").toArray().size(), 1);
        QCOMPARE(json.value("xSeries")[0]["tag"].toString(), QStringLiteral("xSeries"));
        QCOMPARE(json.value("ySeries").toArray().size(), 8);
        for (const QJsonValue& row : json.value("ySeries").toArray()) {
            QCOMPARE(row["tag"].toString(), QStringLiteral("ySeries"));
            // One member per property that fill() sets; a new saved property changes this number.
            QCOMPARE(row.toObject().size(), 19);
            QCOMPARE(row["decPlaces"].toDouble(), 3.0);
        }
        // A missing array would also have size 0, but the key check above has already shown that
        // zSeries is there.
        QCOMPARE(json.value("zSeries").toArray().size(), 0);
        for (const char* axis : {"xAxis", "yAxis", "zAxis"}) {
            const QJsonObject a = json.value(QLatin1String(axis)).toObject();
            QCOMPARE(a.value("majorDivisions").toDouble(), 10.0);
            QCOMPARE(a.value("minorDivisions").toDouble(), 5.0);
            // The fallback is the opposite of the expected value, so a member that is missing or
            // not a bool fails here.
            QCOMPARE(a.value("isVisible").toBool(false), true);
            QCOMPARE(a.value("additionalScaleVisible").toBool(false), true);
        }
        // Same idea with the fallback turned round: a missing flag would read as true.
        QCOMPARE(json.value("scaleAllYSeriesOffFirstChannel").toBool(true), false);
        // Searches the whole text, so a title nested in an axis or a row would be found too.
        QVERIFY(!config.save().contains("title"));
        // Parented to the configuration as well as held by the list.
        QCOMPARE(config.getYSeriesConfig(0)->parent(), &config);
    }

    void roundTrip()
    {
        PlotConfig source;
        source.set_title(QStringLiteral("Source"));
        fill(*source.getXSeriesConfig(0), 0);
        // Starts at 1 because the x row used 0; rows mixed up between or within the lists would
        // then differ.
        for (int k = 0; k < 8; ++k)
            fill(*source.getYSeriesConfig(k), k + 1);
        // A new configuration has no z rows, so the load has to create two. Row 0 is left at its
        // defaults on purpose and row 1 is filled.
        source.zSeries()->resizeElements(2, &source);
        fill(*source.zSeries()->element(1), 9);
        // Above the range of a signed 32-bit integer, so a detour through int would show.
        source.xAxis()->set_majorDivisions(4294967295u);
        source.yAxis()->set_isVisible(false);
        source.zAxis()->set_additionalScaleVisible(false);
        source.set_scaleAllYSeriesOffFirstChannel(true);

        PlotConfig target;
        // The title is not part of the saved text, so loading must leave this one in place.
        target.set_title(QStringLiteral("Kept"));
        QSignalSpy updated(&target, &PlotConfig::updated);
        QVERIFY(target.load(source.save()));
        // At least one signal is required; how many a load emits is left open.
        QVERIFY(updated.count() >= 1);
        QCOMPARE(target.title(), QStringLiteral("Kept"));
        QCOMPARE(rows(target.xSeries()), rows(source.xSeries()));
        QCOMPARE(rows(target.ySeries()), rows(source.ySeries()));
        QCOMPARE(rows(target.zSeries()), rows(source.zSeries()));
        QCOMPARE(properties(*target.xAxis()), properties(*source.xAxis()));
        QCOMPARE(properties(*target.yAxis()), properties(*source.yAxis()));
        QCOMPARE(properties(*target.zAxis()), properties(*source.zAxis()));
        QVERIFY(target.scaleAllYSeriesOffFirstChannel());
        // Rows made by resizing have an empty tag, unlike those the constructor makes, which carry
        // the list's name.
        QCOMPARE(target.zSeries()->element(0)->tag(), QString());
        // Rows that a load creates belong to the configuration being loaded, like the built-in
        // ones.
        QCOMPARE(target.zSeries()->element(0)->parent(), &target);
        // Comparing the texts also covers anything saved that the property lists above do not
        // reach.
        QCOMPARE(target.save(), source.save());
    }

    void partialTexts()
    {
        PlotConfig config;
        // A filled row makes an accidental reset to defaults visible in the comparison with y.
        fill(*config.getYSeriesConfig(2), 2);
        config.zSeries()->resizeElements(3, &config);
        config.set_scaleAllYSeriesOffFirstChannel(true);
        const QVariantList y = rows(config.ySeries());

        // Seven y rows: ignored, the rest applied.
        QJsonObject json = saved(PlotConfig());
        // The text comes from a new configuration, so it holds default y rows, an empty z array
        // and a false flag. One row short of eight, the y array does not fit the list.
        QJsonArray seven = json.value("ySeries").toArray();
        seven.removeLast();
        json.insert("ySeries", seven);
        QJsonObject axis = json.value("xAxis").toObject();
        axis.insert("majorDivisions", 4);
        json.insert("xAxis", axis);
        QSignalSpy updated(&config, &PlotConfig::updated);
        QVERIFY(config.load(QString::fromUtf8(QJsonDocument(json).toJson())));
        QCOMPARE(rows(config.ySeries()), y);
        QCOMPARE(config.xAxis()->majorDivisions(), 4u);
        // The z list takes its size from the text, so three rows shrink to none, whereas the y
        // list refuses a different size.
        QCOMPARE(config.zSeries()->rowCount(), 0);
        QVERIFY(!config.scaleAllYSeriesOffFirstChannel());
        QVERIFY(updated.count() >= 1);

        // "{}": z emptied, flag false, the rest left alone.
        config.zSeries()->resizeElements(2, &config);
        config.set_scaleAllYSeriesOffFirstChannel(true);
        QVERIFY(config.load(QStringLiteral("{}")));
        QCOMPARE(config.zSeries()->rowCount(), 0);
        QVERIFY(!config.scaleAllYSeriesOffFirstChannel());
        QCOMPARE(config.xAxis()->majorDivisions(), 4u);
        QCOMPARE(rows(config.ySeries()), y);
        QCOMPARE(config.getXSeriesConfig(0)->tag(), QStringLiteral("xSeries"));

        // A row naming only seriesId changes only that.
        QJsonObject only = saved(config);
        QJsonArray ys = only.value("ySeries").toArray();
        // Eight rows again, so this array is accepted; row 2 gets 77 + 2 = 79.
        for (int i = 0; i < ys.size(); ++i)
            ys[i] = QJsonObject{{"seriesId", 77 + i}};
        only.insert("ySeries", ys);
        QVERIFY(config.load(QString::fromUtf8(QJsonDocument(only).toJson())));
        QCOMPARE(config.getYSeriesConfig(2)->seriesId(), 79u);
        // Loading writes into the existing rows without resetting them first, so members absent
        // from the text keep the values from fill().
        QCOMPARE(config.getYSeriesConfig(2)->nameOverride(), QStringLiteral("Name 2"));
        QCOMPARE(config.getYSeriesConfig(2)->tag(), QStringLiteral("tag2"));
    }

    void rejectedTextsChangeNothing_data()
    {
        QTest::addColumn<QString>("text");
        // Valid JSON, but the top level must be an object.
        QTest::newRow("array") << QStringLiteral("[]");
        QTest::newRow("not JSON") << QStringLiteral("xSeries: 1");
        QTest::newRow("empty") << QString();
        // The first 200 characters of a real configuration, which ends long before its closing
        // brace: a good beginning must not be applied.
        QTest::newRow("cut off") << PlotConfig().save().left(200);
    }
    void rejectedTextsChangeNothing()
    {
        QFETCH(QString, text);
        PlotConfig config;
        // One z row gives the load something to lose, since an accepted text without zSeries would
        // empty the list.
        config.zSeries()->resizeElements(1, &config);
        const QString before = config.save();
        QSignalSpy updated(&config, &PlotConfig::updated);
        QSignalSpy reset(config.zSeries(), &QAbstractItemModel::modelReset);
        QVERIFY(!config.load(text));
        // Silence is part of the contract: neither the configuration nor the model may announce a
        // change that did not happen.
        QCOMPARE(updated.count(), 0);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(config.save(), before);
    }

    // Members of the wrong type or out of a property's range leave it alone.
    void unconvertibleValues_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("negative uint") << "decPlaces" << QJsonValue(-1);
        // 1e12 is beyond 4294967295 and must not wrap round to some smaller number.
        QTest::newRow("uint beyond 32 bits") << "decPlaces" << QJsonValue(1e12);
        QTest::newRow("fractional uint") << "seriesId" << QJsonValue(2.5);
        // QVariant could turn this text into 12, so the load has to check the JSON type and not
        // rely on conversion.
        QTest::newRow("text into uint") << "seriesId" << QJsonValue("12");
        QTest::newRow("object into double") << "displayMax" << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("array into string") << "nameOverride" << QJsonValue(QJsonArray{1});
        // The row is filled with this flag true, so null read as false would show.
        QTest::newRow("null into bool") << "referenceLineMinVisible" << QJsonValue(QJsonValue::Null);
    }
    void unconvertibleValues()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        PlotConfig config;
        fill(*config.getXSeriesConfig(0), 3);
        const QVariantList before = rows(config.xSeries());
        QJsonObject json;
        // One row, matching the size of the x list, so that the value is refused for itself and
        // not because the array has the wrong length.
        json.insert("xSeries", QJsonArray{QJsonObject{{member, value}}});
        // The load still succeeds: a value that does not fit skips one property and not the whole
        // text.
        QVERIFY(config.load(QString::fromUtf8(QJsonDocument(json).toJson())));
        QCOMPARE(rows(config.xSeries()), before);
    }

    void accessors()
    {
        PlotConfig config;
        // Rows run from 0 to 7; an index outside gives null, so callers have to check.
        QCOMPARE(config.getYSeriesConfig(-1), nullptr);
        QCOMPARE(config.getYSeriesConfig(8), nullptr);
        QCOMPARE(config.getYSeriesConfig(7), config.ySeries()->element(7));
        QCOMPARE(config.getXSeriesConfig(1), nullptr);

        PlotSeriesConfigs* y = config.ySeries();
        QSignalSpy changed(y, &QAbstractItemModel::dataChanged);
        QSignalSpy updated(&config, &PlotConfig::updated);
        // The return value is false for this write as well as for the two refused ones below, so
        // the property and the signal counts tell them apart.
        QVERIFY(!y->setRowRoleData(0, 5, QStringLiteral("decPlaces")));
        QCOMPARE(config.getYSeriesConfig(0)->decPlaces(), 5u);
        QCOMPARE(changed.count(), 1);
        // An empty role list in dataChanged means that any role may have changed, so views read
        // the whole row again.
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>());
        // A write through the model reaches the configuration, unlike the direct set_seriesId call
        // in changePropagation.
        QCOMPARE(updated.count(), 1);
        QVERIFY(!y->setRowRoleData(0, 6, QStringLiteral("nosuchrole")));
        QVERIFY(!y->setRowRoleData(9, 6, QStringLiteral("decPlaces")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(y->getRowRoleData(0, QStringLiteral("tag")), QVariant(QStringLiteral("ySeries")));
        QVERIFY(!y->getRowRoleData(0, QStringLiteral("nosuchrole")).isValid());
        QVERIFY(!y->getRowRoleData(-1, QStringLiteral("tag")).isValid());
        // 256 is Qt::UserRole. The roles follow the 19 properties, so the last is 256 + 18 = 274;
        // reordering properties would shift these numbers.
        QCOMPARE(y->roleNames().value(256), QByteArray("seriesId"));
        QCOMPARE(y->roleNames().value(274), QByteArray("additionalScaleUnits"));
        // One below the first role, where nothing is stored.
        QVERIFY(!y->data(y->index(0), 255).isValid());
        QVERIFY(y->flags(y->index(0)).testFlag(Qt::ItemIsEditable));
        // Text that is not a number is refused by role 260, and setData reports it through its
        // return value.
        QVERIFY(!y->setData(y->index(0), QStringLiteral("x"), 256 + 4));
    }

    void changePropagation()
    {
        PlotConfig config;
        QSignalSpy updated(&config, &PlotConfig::updated);
        // Not each axis property counts as a change of the plot: this one is silent, while
        // isVisible and majorDivisions raise updated. The counts below are running totals.
        config.xAxis()->set_additionalScaleVisible(false);
        QCOMPARE(updated.count(), 0);
        config.xAxis()->set_isVisible(false);
        QCOMPARE(updated.count(), 1);
        config.set_title(QStringLiteral("t"));
        QCOMPARE(updated.count(), 1);
        // Setting a property on the element itself bypasses the model, so updated stays at 1 until
        // notifyPlotsOfChange is called.
        config.getYSeriesConfig(0)->set_seriesId(5);
        QCOMPARE(updated.count(), 1);
        config.notifyPlotsOfChange();
        QCOMPARE(updated.count(), 2);

        // A replaced axis keeps reporting; the new one reports too.
        PlotAxisConfig* old = config.yAxis();
        PlotAxisConfig other;
        // Setting the axis already in place is no change and returns false.
        QVERIFY(!config.set_yAxis(old));
        QSignalSpy axisChanged(&config, &PlotConfig::yAxisChanged);
        QVERIFY(config.set_yAxis(&other));
        QCOMPARE(axisChanged.count(), 1);
        // Replacing an axis neither deletes nor reparents: the old one stays a child of the
        // configuration, and the new one stays with its creator.
        QCOMPARE(old->parent(), &config);
        QCOMPARE(other.parent(), nullptr);
        other.set_majorDivisions(3);
        old->set_majorDivisions(3);
        // Two from before, plus one from each axis. Replacing the axis raised yAxisChanged but not
        // updated, otherwise this would be 5.
        QCOMPARE(updated.count(), 4);

        // A list set later is not connected.
        PlotSeriesConfigs list;
        list.resizeElements(1);
        QVERIFY(config.set_xSeries(&list));
        QVERIFY(list.setData(list.index(0), 9u, 256));
        QCOMPARE(list.element(0)->seriesId(), 9u);
        QCOMPARE(updated.count(), 4);
        QCOMPARE(config.getXSeriesConfig(0), list.element(0));
        // Null is accepted as a list; the accessor then gives null, and a load skips the x rows.
        QVERIFY(config.set_xSeries(nullptr));
        QCOMPARE(config.getXSeriesConfig(0), nullptr);
        QVERIFY(config.load(PlotConfig().save()));
    }

    void modelIsConsistent()
    {
        PlotConfig config;
        // The tester listens for the rest of the slot and checks after the model's signals that
        // rows and indexes agree; a violation becomes a test failure.
        QAbstractItemModelTester tester(config.ySeries(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Role 263 is displayMin, seven places after seriesId.
        QVERIFY(config.ySeries()->setData(config.ySeries()->index(3), 4.5, 256 + 7));
        QCOMPARE(config.getYSeriesConfig(3)->displayMin(), 4.5);
        QVERIFY(config.load(config.save()));
        config.ySeries()->resizeElements(2, &config);
        QCOMPARE(config.ySeries()->rowCount(), 2);
        // Deleting an element directly must take its row out of the model too, with correct begin
        // and end signals for the tester.
        delete config.getYSeriesConfig(0);
        QCOMPARE(config.ySeries()->rowCount(), 1);
        // Grows from 1 to 12 rows, past the eight a new configuration has; index 11 is then the
        // last one.
        config.ySeries()->resizeElements(12, &config);
        QVERIFY(config.ySeries()->removeElement(11));
        QCOMPARE(config.ySeries()->rowCount(), 11);
    }

    // A reader that, like a view, reads every row at a reset and the named
    // rows at dataChanged sees the loaded values, not the defaults.
    void loadReachesBoundReaders()
    {
        PlotConfig source;
        for (int k = 0; k < 8; ++k)
            fill(*source.getYSeriesConfig(k), k + 1);
        source.zSeries()->resizeElements(3, &source);
        fill(*source.zSeries()->element(2), 9);

        PlotConfig target;
        // One row against three in the source, so the z list must change its size during the load
        // while the y list keeps its eight rows.
        target.zSeries()->resizeElements(1, &target);
        for (PlotSeriesConfigs* list : {target.ySeries(), target.zSeries()}) {
            auto* tester = new QAbstractItemModelTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // Ties the tester's lifetime to the list it watches.
            tester->setParent(list);
        }
        // Looks the roles up by name, so this case does not depend on their numbers.
        const int idRole = target.ySeries()->roleNames().key("seriesId");
        const int colorRole = target.ySeries()->roleNames().key("displayColor");
        // Builds a reader that caches two roles per row and refreshes them from signals alone. The
        // cache is shared between the returned pointer and the connected lambdas, so the test sees
        // what the reader last read.
        const auto reader = [idRole, colorRole](PlotSeriesConfigs* list) {
            auto seen = std::make_shared<QVariantList>();
            const auto readRows = [list, seen, idRole, colorRole](int first, int last) {
                // New rows start as invalid values and stay so until a signal names them, which
                // makes a missing announcement visible.
                while (seen->size() < list->rowCount())
                    seen->append(QVariant());
                while (seen->size() > list->rowCount())
                    seen->removeLast();
                for (int r = first; r <= last && r < list->rowCount(); ++r)
                    (*seen)[r] =
                        QVariantList{list->data(list->index(r), idRole), list->data(list->index(r), colorRole)};
            };
            QObject::connect(list, &QAbstractItemModel::modelReset, list,
                             [list, readRows] { readRows(0, list->rowCount() - 1); });
            QObject::connect(list, &QAbstractItemModel::dataChanged, list,
                             [readRows](const QModelIndex& a, const QModelIndex& b) { readRows(a.row(), b.row()); });
            // Fills the cache with the defaults before the load; if values were written after the
            // last signal, these would remain.
            readRows(0, list->rowCount() - 1);
            return seen;
        };
        // Reads the source directly, in the same shape as the cache, so the two can be compared.
        const auto expected = [idRole, colorRole](PlotSeriesConfigs* list) {
            QVariantList all;
            for (int r = 0; r < list->rowCount(); ++r)
                all.append(
                    QVariant(QVariantList{list->data(list->index(r), idRole), list->data(list->index(r), colorRole)}));
            return all;
        };
        // The readers have to be connected before the load, as they see its signals only.
        const auto ySeen = reader(target.ySeries());
        const auto zSeen = reader(target.zSeries());
        QVERIFY(target.load(source.save()));
        QCOMPARE(*ySeen, expected(source.ySeries()));
        QCOMPARE(*zSeen, expected(source.zSeries()));
    }

    // Either owner may delete an element first; nothing is freed twice.
    void deletionOrders()
    {
        {
            auto config = std::make_unique<PlotConfig>();
            QPointer<PlotSeriesConfig> element = config->getYSeriesConfig(4);
            QSignalSpy removed(config->ySeries(), &QAbstractItemModel::rowsRemoved);
            delete config->getYSeriesConfig(4);
            QCOMPARE(removed.count(), 1);
            QCOMPARE(config->ySeries()->rowCount(), 7);
            QVERIFY(element.isNull());
            // Six axes and lists, one x row and the seven y rows that are left; the z list has no
            // rows.
            QCOMPARE(config->children().count(), 6 + 1 + 7);
        }
        {
            auto config = std::make_unique<PlotConfig>();
            QPointer<PlotSeriesConfig> element = config->getYSeriesConfig(0);
            // The elements are children of the configuration, yet the list takes them along when
            // it goes.
            delete config->ySeries();
            QVERIFY(element.isNull());
            // The getter gives null and not a dangling pointer, and a load has to cope with the
            // gap.
            QCOMPARE(config->ySeries(), nullptr);
            QCOMPARE(config->getYSeriesConfig(0), nullptr);
            QVERIFY(config->load(PlotConfig().save()));
            QCOMPARE(QJsonDocument::fromJson(config->save().toUtf8())["ySeries"].toArray().size(), 0);
            delete config->xAxis();
            QCOMPARE(config->xAxis(), nullptr);
            QVERIFY(config->load(PlotConfig().save()));
        }
        {
            // The configuration goes while a list it does not own holds its elements' siblings.
            PlotSeriesConfigs external;
            // Created after the external list, which therefore outlives it. The rows are children
            // of the configuration, so its end deletes them, and the list must drop both.
            auto config = std::make_unique<PlotConfig>();
            external.resizeElements(2, config.get());
            QCOMPARE(external.rowCount(), 2);
            config.reset();
            QCOMPARE(external.rowCount(), 0);
        }
    }

    void listViewOverYSeries()
    {
        // Declared before the engine, so that the view and its bindings are gone before the
        // configuration is.
        PlotConfig config;
        config.getYSeriesConfig(6)->set_seriesId(42);
        QQmlEngine engine;
        // The name has to exist before create(), because the model binding looks it up then.
        engine.rootContext()->setContextProperty(QStringLiteral("plotConfig"), &config);
        QQmlComponent component(&engine);
        // The delegate's required properties are filled from the model's role names. texts() makes
        // each row current in turn, so that its delegate exists when the text is read.
        component.setData(R"(
            import QtQuick
            ListView {
                width: 100; height: 400
                model: plotConfig.ySeries
                delegate: Text {
                    required property int index
                    required property var seriesId
                    required property string tag
                    text: tag + ":" + seriesId
                }
                function texts() {
                    var out = [];
                    for (var i = 0; i < count; ++i) { currentIndex = i; out.push(currentItem.text); }
                    return out;
                }
            })",
                          QUrl());
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("count").toInt(), 8);
        QVariant texts;
        // Functions written in QML return a QVariant to C++, here holding the array of texts.
        QMetaObject::invokeMethod(view.get(), "texts", Q_RETURN_ARG(QVariant, texts));
        QCOMPARE(texts.toStringList().at(6), QStringLiteral("ySeries:42"));
        // Changes the row behind a live delegate; the new text appears only if dataChanged reaches
        // the view.
        config.ySeries()->setRowRoleData(6, 43, QStringLiteral("seriesId"));
        QMetaObject::invokeMethod(view.get(), "texts", Q_RETURN_ARG(QVariant, texts));
        QCOMPARE(texts.toStringList().at(6), QStringLiteral("ySeries:43"));

        PlotConfig loaded;
        loaded.getYSeriesConfig(6)->set_seriesId(77);
        loaded.getYSeriesConfig(2)->set_tag(QStringLiteral("other"));
        QVERIFY(config.load(loaded.save()));
        QMetaObject::invokeMethod(view.get(), "texts", Q_RETURN_ARG(QVariant, texts));
        QCOMPARE(texts.toStringList().at(6), QStringLiteral("ySeries:77"));
        // Row 2 changed its tag but kept the default seriesId, hence the 0.
        QCOMPARE(texts.toStringList().at(2), QStringLiteral("other:0"));
        delete config.getYSeriesConfig(0);
        // The deleted element also disappears from the view, through the model's row removal.
        QCOMPARE(view->property("count").toInt(), 7);
    }
};

VIRELOOP_TEST_MAIN(TstPlotConfig)
#include "tst_plotconfig.moc"
