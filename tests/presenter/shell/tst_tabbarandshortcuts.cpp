/*
 * Checks the role tables, reads and change signals of two list models, one for tab bar entries and
 * one for keyboard shortcuts. The tests build a small list, act on it and compare the data, and
 * where changes matter also the number of signals. A QAbstractItemModelTester watches while rows
 * are added or changed, so breaking the item model contract fails a test too. Tab icons are
 * changed directly by index, whereas a write to a shortcut through the model only raises a
 * request, and the change itself goes through the element functions.
 */
#include <QAbstractItemModelTester>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "TestEnvironment.h"
#include "presenter/shell/KeyboardShortcuts.h"
#include "presenter/shell/KvTabBarModel.h"

namespace {

// Returns a unique_ptr so that the element can be handed straight to insertElement. The
// description stays unset, which writesRequestChangesAndLeaveTheElement relies on.
std::unique_ptr<KeyboardShortcut> shortcut(const QString& name, uint key, const QString& keyName = {})
{
    auto s = std::make_unique<KeyboardShortcut>();
    s->set_name(name);
    s->set_key(key);
    s->set_keyName(keyName);
    return s;
}

// A list of three shortcuts, watched by the model tester.
struct ShortcutList
{
    ShortcutList()
    {
        list.insertElement(0, shortcut(QStringLiteral("save"), Qt::Key_S, QStringLiteral("S")));
        list.insertElement(1, shortcut(QStringLiteral("open"), Qt::Key_O, QStringLiteral("O")));
        list.insertElement(2, shortcut(QStringLiteral("quit"), Qt::Key_Q, QStringLiteral("Q")));
    }

    KeyboardShortcuts list;
    // Has to stay below list: members are built in order, so the tester gets a finished model, and
    // it is destroyed before that model. Both exist before the constructor body runs, so the three
    // insertions are watched as well.
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

// The right icon values set here, old.png and size 12 with no code point or colour, are what the
// update test expects to find in rows that were not touched.
KvTabBarEntry tab(const QString& name)
{
    KvTabBarEntry entry;
    entry.name = name;
    entry.leftIconCodePoint = QStringLiteral("\ue8b8");
    entry.rightIconImageFile = QStringLiteral("old.png");
    entry.rightIconMaxSize = 12;
    return entry;
}

} // namespace

class TstTabBarAndShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void tabRolesFollowTheTable()
    {
        KvTabBarModel tabs;
        QAbstractItemModelTester tester(&tabs, QAbstractItemModelTester::FailureReportingMode::QtTest);
        tabs.setTabs({tab(QStringLiteral("Grid")), tab(QStringLiteral("Logs"))});
        // Roles count up from Qt::UserRole, which is 256. The numbers are written out so that
        // inserting or reordering a role fails here, even if the enum names still match.
        const QHash<int, QByteArray> expected{
            {256, "leftIconImageFile"},  {257, "rightIconImageFile"}, {258, "name"},
            {259, "leftIconMaxSize"},    {260, "rightIconMaxSize"},   {261, "leftIconCodePoint"},
            {262, "rightIconCodePoint"}, {263, "rightFontIconColor"},
        };
        QCOMPARE(tabs.roleNames(), expected);
        QCOMPARE(tabs.rowCount(), 2);
        const QModelIndex logs = tabs.index(1, 0);
        // The display role gives the tab's name, the same text as role 258.
        QCOMPARE(logs.data(Qt::DisplayRole).toString(), QStringLiteral("Logs"));
        QCOMPARE(logs.data(258).toString(), QStringLiteral("Logs"));
        QCOMPARE(logs.data(261).toString(), QStringLiteral("\ue8b8"));
        QCOMPARE(logs.data(260).toDouble(), 12.0);
        // 264 is one past the last role. Like a standard role the model does not serve and an
        // invalid index, it gives an invalid QVariant.
        QVERIFY(!logs.data(264).isValid());
        QVERIFY(!logs.data(Qt::ToolTipRole).isValid());
        QVERIFY(!tabs.data(QModelIndex(), 258).isValid());
    }

    void rightIconUpdatesResetOnlyForExistingTabs_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("changes");
        QTest::newRow("first") << 0 << true;
        QTest::newRow("last") << 1 << true;
        // Two tabs make 0 and 1 the valid indexes; -1 and 2 are the nearest ones outside on either
        // side.
        QTest::newRow("minus one") << -1 << false;
        QTest::newRow("count") << 2 << false;
    }

    void rightIconUpdatesResetOnlyForExistingTabs()
    {
        QFETCH(int, index);
        QFETCH(bool, changes);
        KvTabBarModel tabs;
        QAbstractItemModelTester tester(&tabs, QAbstractItemModelTester::FailureReportingMode::QtTest);
        tabs.setTabs({tab(QStringLiteral("Grid")), tab(QStringLiteral("Logs"))});
        // Attached after setTabs, so only resets caused by the two updates below are counted.
        QSignalSpy resets(&tabs, &QAbstractItemModel::modelReset);

        tabs.updateRightIcon(index, QStringLiteral("new.png"), 20);
        tabs.updateRightFontIcon(index, QStringLiteral("\ue5cd"), QStringLiteral("#FF0000"), 24);

        // One reset for each of the two update calls, and none at all when the index is out of
        // range.
        QCOMPARE(resets.count(), changes ? 2 : 0);
        for (int row = 0; row < 2; ++row) {
            const QModelIndex i = tabs.index(row, 0);
            // Only the addressed row may differ; its neighbour must keep the values from tab().
            const bool changed = changes && row == index;
            QCOMPARE(i.data(KvTabBarModel::RightIconImageFileRole).toString(),
                     changed ? QStringLiteral("new.png") : QStringLiteral("old.png"));
            QCOMPARE(i.data(KvTabBarModel::RightIconCodePointRole).toString(),
                     changed ? QStringLiteral("\ue5cd") : QString());
            QCOMPARE(i.data(KvTabBarModel::RightFontIconColorRole).toString(),
                     changed ? QStringLiteral("#FF0000") : QString());
            // Both calls set the size, so the later 24 replaces the 20 from updateRightIcon.
            QCOMPARE(i.data(KvTabBarModel::RightIconMaxSizeRole).toDouble(), changed ? 24.0 : 12.0);
        }
    }

    void shortcutRolesAreThePropertiesInOrder()
    {
        ShortcutList s;
        const QHash<int, QByteArray> expected{{256, "name"}, {257, "description"}, {258, "key"}, {259, "keyName"}};
        QCOMPARE(s.list.roleNames(), expected);
        const QModelIndex open = s.list.index(1, 0);
        QCOMPARE(open.data(256).toString(), QStringLiteral("open"));
        QCOMPARE(open.data(258).toUInt(), uint(Qt::Key_O));
        QCOMPARE(open.data(259).toString(), QStringLiteral("O"));
        // 260 is one past keyName. Unlike the tab model, this list has no value for the display
        // role either.
        QVERIFY(!open.data(260).isValid());
        QVERIFY(!open.data(Qt::DisplayRole).isValid());
        // Rows are flagged editable although setData returns false, since a write is passed on as
        // a request.
        QVERIFY(s.list.flags(open) & Qt::ItemIsEditable);
    }

    // Writes through the model only ask: the owner applies them.
    void writesRequestChangesAndLeaveTheElement()
    {
        ShortcutList s;
        QSignalSpy requests(&s.list, &ListModelSignals::changeRequested);

        // False means that nothing was stored, not that the write was ignored: one request goes
        // out with the row, the property name found for the role (258 is "key") and the value,
        // while the element keeps Key_Q.
        QVERIFY(!s.list.setData(s.list.index(2, 0), 65, 258));
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0), (QVariantList{2, QStringLiteral("key"), 65}));
        QCOMPARE(s.list.element(2)->key(), uint(Qt::Key_Q));

        // The same request path, with the role given by name instead of number. Note the argument
        // order of row, value, name.
        QVERIFY(!s.list.setRowRoleData(0, QStringLiteral("Save all"), QStringLiteral("description")));
        QCOMPARE(requests.count(), 2);
        QCOMPARE(requests.at(1), (QVariantList{0, QStringLiteral("description"), QStringLiteral("Save all")}));
        QVERIFY(s.list.element(0)->description().isEmpty());

        // No request for a role, row or name that does not exist.
        QVERIFY(!s.list.setData(s.list.index(0, 0), 1, 260));
        QVERIFY(!s.list.setData(s.list.index(0, 0), 1, Qt::EditRole));
        // Rows run from 0 to 2, so 3 is the first one that does not exist.
        QVERIFY(!s.list.setRowRoleData(3, 1, QStringLiteral("key")));
        QVERIFY(!s.list.setRowRoleData(0, 1, QStringLiteral("shortcut")));
        QCOMPARE(requests.count(), 2);
    }

    void rolesAreFoundByName()
    {
        ShortcutList s;
        QCOMPARE(s.list.getRowRoleData(1, QStringLiteral("keyName")).toString(), QStringLiteral("O"));
        QCOMPARE(s.list.getRowRoleData(2, QStringLiteral("key")).toUInt(), uint(Qt::Key_Q));
        // An unknown role name and a row outside 0 to 2 on either side give an invalid QVariant.
        QVERIFY(!s.list.getRowRoleData(1, QStringLiteral("keyText")).isValid());
        QVERIFY(!s.list.getRowRoleData(3, QStringLiteral("name")).isValid());
        QVERIFY(!s.list.getRowRoleData(-1, QStringLiteral("name")).isValid());
    }

    // The map holds one key per name, and its signal is sent only when its content changes. The
    // rows go from save, open, quit to save S, open, quit, save F2 after the insertion, then to
    // open, quit, save F2, save S after the move. The property change turns the last key into F3,
    // and the two removals leave quit and save F3.
    void shortcutMapFollowsTheRows()
    {
        ShortcutList s;
        QSignalSpy changes(&s.list, &KeyboardShortcuts::shortcutsChanged);
        const QVariantMap initial{{QStringLiteral("save"), uint(Qt::Key_S)},
                                  {QStringLiteral("open"), uint(Qt::Key_O)},
                                  {QStringLiteral("quit"), uint(Qt::Key_Q)}};
        QCOMPARE(s.list.shortcuts(), initial);

        // A second "save": the later row's key wins.
        s.list.insertElement(3, shortcut(QStringLiteral("save"), Qt::Key_F2));
        // Four rows but three names, so the size stays 3.
        QCOMPARE(s.list.shortcuts().size(), 3);
        QCOMPARE(s.list.shortcuts().value(QStringLiteral("save")), QVariant(uint(Qt::Key_F2)));
        QCOMPARE(changes.count(), 1);
        // The signal carries the new map, equal to what the getter returns.
        QCOMPARE(changes.last().at(0).toMap(), s.list.shortcuts());

        // Moving the first "save" below the second makes it the later one.
        QVERIFY(s.list.moveElement(0, 3));
        QCOMPARE(s.list.shortcuts().value(QStringLiteral("save")), QVariant(uint(Qt::Key_S)));
        QCOMPARE(changes.count(), 2);

        // An owner applying a request changes the map through dataChanged.
        QVERIFY(s.list.setElementProperty(3, QStringLiteral("key"), uint(Qt::Key_F3)));
        QCOMPARE(s.list.shortcuts().value(QStringLiteral("save")), QVariant(uint(Qt::Key_F3)));
        QCOMPARE(changes.count(), 3);

        // Removing the hidden duplicate leaves the map as it was: no signal.
        QCOMPARE(s.list.element(2)->name(), QStringLiteral("save"));
        QVERIFY(s.list.removeElement(2));
        QCOMPARE(s.list.rowCount(), 3);
        QCOMPARE(changes.count(), 3);

        QVERIFY(s.list.removeElement(0));
        QVERIFY(!s.list.shortcuts().contains(QStringLiteral("open")));
        // Dropping open takes a name out of the map, so this removal does signal.
        QCOMPARE(changes.count(), 4);
        // A row that does not exist, a move onto the same row and an unknown property are each
        // refused with false.
        QVERIFY(!s.list.removeElement(5));
        QVERIFY(!s.list.moveElement(0, 0));
        QVERIFY(!s.list.setElementProperty(0, QStringLiteral("shortcut"), 1));
    }

    // The gadget's setters are reachable through its meta-object.
    void shortcutSettersAreInvokable()
    {
        const QMetaObject& meta = KeyboardShortcut::staticMetaObject;
        // The count matches the four roles 256 to 259 of the list, so a new property has to be
        // reflected in the role test as well.
        QCOMPARE(meta.propertyCount(), 4);
        KeyboardShortcut s;
        QCOMPARE(s.key(), 0u);
        QVERIFY(s.name().isEmpty());
        // indexOfMethod compares the exact normalized signature and gives -1 for no match, so a
        // changed parameter type fails here too.
        for (const char* signature :
             {"set_name(QString)", "set_description(QString)", "set_key(uint)", "set_keyName(QString)"})
            QVERIFY2(meta.indexOfMethod(signature) >= 0, signature);
        const QMetaMethod setKey = meta.method(meta.indexOfMethod("set_key(uint)"));
        // A gadget is not a QObject, so the method is invoked on a plain pointer to the object.
        QVERIFY(setKey.invokeOnGadget(&s, Q_ARG(uint, 65)));
        QCOMPARE(s.key(), 65u);
    }
};

VIRELOOP_TEST_MAIN(TstTabBarAndShortcuts)
#include "tst_tabbarandshortcuts.moc"
