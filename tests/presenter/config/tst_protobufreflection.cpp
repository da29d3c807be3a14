/*
 * Checks the free functions that reach protobuf fields at run time through textual paths such as
 * "screens.layers[-1]" and convert their values to and from QVariant. The tests go from the parts
 * to the whole: splitting a path, resolving it to a message, reading and writing single fields and
 * list elements, and finally comparing and normalizing paths. Most are table-driven, and the path
 * tests share one sample document whose lists differ in length, so that an index counted against
 * the wrong list gives a visibly wrong result.
 */
#include "presenter/config/ProtobufReflection.h"

#include "TestEnvironment.h"
#include "cfgtest.pb.h"

#include <QCoreApplication>
#include <QtTest>

namespace pr = protobufreflection;

namespace {

// screens.layers holds three layers named l0..l2; layers holds five.
cfgtest::DeviceConfig sampleDocument()
{
    cfgtest::DeviceConfig doc;
    // Named by index, so a resolved layer tells its position: l2 is the last one.
    for (int i = 0; i < 3; ++i)
        doc.mutable_screens()->add_layers()->set_name("l" + std::to_string(i));
    // Each top-level layer also gets two items. With lengths of three, five and two, the index -1
    // means 2, 4 or 1 depending on the list.
    for (int i = 0; i < 5; ++i) {
        cfgtest::Layer* layer = doc.add_layers();
        layer->set_name("top" + std::to_string(i));
        layer->add_items()->set_label("a");
        layer->add_items()->set_label("b");
    }
    return doc;
}

// Gives null for an unknown name. The descriptor belongs to the message type and not to the
// instance, so it stays valid after the message is gone.
const google::protobuf::FieldDescriptor* field(const google::protobuf::Message& m, const char* name)
{
    return m.GetDescriptor()->FindFieldByName(name);
}

} // namespace

class TestProtobufReflection : public QObject
{
    Q_OBJECT

private slots:
    // The result has no error flag. A component that cannot be taken apart gives an empty name,
    // while an unreadable number just gives index 0.
    void parseIndexedName_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("plain index") << "pages[0]"
                                     << "pages" << 0;
        QTest::newRow("negative") << "layers[-1]"
                                  << "layers" << -1;
        QTest::newRow("blanks and sign") << "a[ +12 ]"
                                         << "a" << 12;
        // The name is kept, so the result looks the same as for "a[0]".
        QTest::newRow("not a number") << "a[x]"
                                      << "a" << 0;
        QTest::newRow("no closing bracket") << "ab[1"
                                            << "ab" << 0;
        // Only the last pair of brackets is read as an index; what stands before it, "a[1]",
        // becomes the name unchanged.
        QTest::newRow("last bracket wins") << "a[1][2]"
                                           << "a[1]" << 2;
        // Contrast with "a[x]" above: at this length even the name is given up.
        QTest::newRow("three characters") << "a[]"
                                          << "" << 0;
        QTest::newRow("bare index") << "[0]"
                                    << "" << 0;
        // A plain name gives an empty one here, so callers have to treat components without
        // brackets separately.
        QTest::newRow("no bracket") << "pages"
                                    << "" << 0;
    }

    void parseIndexedName()
    {
        QFETCH(QString, component);
        QFETCH(QString, name);
        QFETCH(int, index);
        const pr::IndexedName parsed = pr::parseIndexedName(component);
        QCOMPARE(parsed.name, name);
        QCOMPARE(parsed.index, index);
    }

    // The path is cut at the last dot. Without a dot the parent is empty and the whole text is the
    // leaf; a trailing dot leaves an empty leaf.
    void splitLeaf()
    {
        QCOMPARE(pr::splitLeaf("a.b[1].c").parent, QStringLiteral("a.b[1]"));
        QCOMPARE(pr::splitLeaf("a.b[1].c").leaf, QStringLiteral("c"));
        QCOMPARE(pr::splitLeaf("c").parent, QString());
        QCOMPARE(pr::splitLeaf("c").leaf, QStringLiteral("c"));
        QCOMPARE(pr::splitLeaf("a.").leaf, QString());
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name"); // name of the resolved layer, "-" for null, "root"
        QTest::newRow("empty path") << ""
                                    << "root";
        // Negative indexes count from the end. With three layers, -1 gives 3 - 1 = 2 and -3 gives
        // 0, while -4 would be -1 and fails just like 3, which is past the end.
        QTest::newRow("last") << "screens.layers[-1]"
                              << "l2";
        QTest::newRow("first from end") << "screens.layers[-3]"
                                        << "l0";
        QTest::newRow("below -n") << "screens.layers[-4]"
                                  << "-";
        QTest::newRow("past end") << "screens.layers[3]"
                                  << "-";
        // Only a completely empty path means the root. Dots with nothing between them produce
        // empty components, and these resolve to nothing.
        QTest::newRow("dot") << "."
                             << "-";
        QTest::newRow("double dot") << "screens..layers[0]"
                                    << "-";
        QTest::newRow("scalar inside") << "scalars.d.x"
                                       << "-";
        // The index must fit the kind of field: it is refused on a singular field and required on
        // a repeated one.
        QTest::newRow("index on singular") << "screens[0].layers[0]"
                                           << "-";
        QTest::newRow("repeated without index") << "screens.layers"
                                                << "-";
        QTest::newRow("unknown") << "nosuch.layers[0]"
                                 << "-";
        QTest::newRow("short component") << "a[]"
                                         << "-";
        // The index is in range if the list has entries, but the elements are numbers, and the
        // result can only be a message.
        QTest::newRow("index into scalar list") << "values[0]"
                                                << "-";
    }

    void resolve()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        cfgtest::DeviceConfig doc = sampleDocument();
        // The pointer leads into doc and is valid only as long as doc is. The cast to Layer below
        // is correct because each row with a real name ends in a layer.
        google::protobuf::Message* found = pr::resolve(&doc, path);
        if (name == QLatin1String("-"))
            QCOMPARE(found, nullptr);
        else if (name == QLatin1String("root"))
            QCOMPARE(found, &doc);
        else
            QCOMPARE(QString::fromStdString(static_cast<cfgtest::Layer*>(found)->name()), name);
    }

    void resolveOnEmptyListAndPresence()
    {
        cfgtest::DeviceConfig doc;
        // With a length of 0 no index fits: -1 becomes 0 - 1 = -1 and is still out of range.
        for (const char* path : {"layers[0]", "layers[-1]", "layers[1]"})
            QCOMPARE(pr::resolve(&doc, path), nullptr);
        QVERIFY(!doc.has_screens());
        // A singular message that is not set does not end the path with null. The result is the
        // document's own object, the same one the generated accessors return, so changes made
        // through it land in doc.
        QCOMPARE(pr::resolve(&doc, "screens.calibrationTable"), doc.mutable_screens()->mutable_calibrationtable());
        QVERIFY(doc.has_screens());
        QVERIFY(doc.screens().has_calibrationtable());
    }

    // Each row writes value into the named field and expects to read back expected, whose type
    // matters as much as its value.
    void getAndSetPerKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("double") << "d" << QVariant(1.5) << QVariant(1.5);
        // Stored in single precision, so the result equals 0.1f and not the double 0.1.
        QTest::newRow("float") << "f" << QVariant(0.1) << QVariant(0.1f);
        QTest::newRow("int64") << "i64" << QVariant(-5) << QVariant(qlonglong(-5));
        QTest::newRow("sfixed64") << "sf64" << QVariant("-7") << QVariant(qlonglong(-7));
        QTest::newRow("sint64") << "si64" << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 40);
        // This value does not fit into a signed 64-bit number, so a detour through qlonglong would
        // be noticed.
        QTest::newRow("uint64") << "u64" << QVariant(qulonglong(1) << 63) << QVariant(qulonglong(1) << 63);
        QTest::newRow("fixed64") << "fx64" << QVariant(9) << QVariant(qulonglong(9));
        // Converting a double to an integer rounds to the nearest number: -3.7 becomes -4, where
        // truncation would give -3.
        QTest::newRow("int32") << "i32" << QVariant(-3.7) << QVariant(-4);
        QTest::newRow("sfixed32") << "sf32" << QVariant(-2) << QVariant(-2);
        QTest::newRow("sint32") << "si32" << QVariant(-2) << QVariant(-2);
        QTest::newRow("uint32") << "u32" << QVariant(7) << QVariant(7u);
        QTest::newRow("fixed32") << "fx32" << QVariant(7) << QVariant(7u);
        QTest::newRow("bool") << "b" << QVariant("true") << QVariant(true);
        QTest::newRow("string") << "s" << QVariant(QStringLiteral("Gr\u00fc\u00dfe"))
                                << QVariant(QStringLiteral("Gr\u00fc\u00dfe"));
        QTest::newRow("enum as number") << "e" << QVariant(2) << QVariant(2);
        // The number is not checked against the declared enum values.
        QTest::newRow("enum, any number") << "e" << QVariant(42) << QVariant(42);
        // Bytes travel as a list of numbers, each reduced to its low eight bits: 256 becomes 0 and
        // -1 becomes 255.
        QTest::newRow("bytes") << "raw" << QVariant(QVariantList{256, -1, 65}) << QVariant(QVariantList{0, 255, 65});
        // A failed conversion still writes: the field becomes zero instead of keeping its value.
        QTest::newRow("unconvertible gives zero") << "i32" << QVariant(QStringLiteral("abc")) << QVariant(0);
    }

    void getAndSetPerKind()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        cfgtest::Scalars msg;
        const auto* f = field(msg, name.toUtf8().constData());
        QVERIFY(f);
        pr::set(&msg, f, value);
        const QVariant got = pr::get(msg, f);
        // Compared separately because QVariant's equality converts between numeric types, so 7 and
        // 7u would count as equal.
        QCOMPARE(got.metaType(), expected.metaType());
        QCOMPARE(got, expected);
    }

    void stringStopsAtNul()
    {
        cfgtest::Scalars msg;
        // The length is given explicitly, since the constructor would otherwise stop at the NUL
        // itself. The field holds all five bytes, and only reading it cuts the text to "ab".
        msg.set_s(std::string("ab\0cd", 5));
        QCOMPARE(pr::get(msg, field(msg, "s")), QVariant(QStringLiteral("ab")));
    }

    // Wrong indexes and wrong kinds of field are harmless to the caller: reads return an invalid
    // QVariant and writes do nothing.
    void repeatedFields()
    {
        cfgtest::Scalars msg;
        msg.add_ri32(3);
        msg.add_ri32(5);
        msg.add_rb("\x01");
        msg.add_re(cfgtest::ShadeDark);
        QCOMPARE(pr::get(msg, field(msg, "ri32")), QVariant(QVariantList{3, 5}));
        QCOMPARE(pr::fieldSize(msg, field(msg, "ri32")), 2);
        // A singular field counts as having no elements.
        QCOMPARE(pr::fieldSize(msg, field(msg, "d")), 0);
        QCOMPARE(pr::getElement(msg, field(msg, "re"), 0), QVariant(2));
        // Elements of a repeated bytes field cannot be read this way, although a singular bytes
        // field can. The write further down is ignored as well.
        QVERIFY(!pr::getElement(msg, field(msg, "rb"), 0).isValid());
        QVERIFY(!pr::getElement(msg, field(msg, "ri32"), 2).isValid());
        QVERIFY(!pr::getElement(msg, field(msg, "ri32"), -1).isValid());
        QVERIFY(!pr::getElement(msg, field(msg, "d"), 0).isValid());

        // Of these four writes only the first takes effect. Index 2 would append to the two
        // elements, -1 does not count from the end here as it does in paths, and set does not
        // replace a whole list. What remains is 3 and 9.
        pr::setElement(&msg, field(msg, "ri32"), 9, 1);
        pr::setElement(&msg, field(msg, "ri32"), 9, 2);
        pr::setElement(&msg, field(msg, "ri32"), 9, -1);
        pr::set(&msg, field(msg, "ri32"), QVariantList{1, 1, 1});
        QCOMPARE(msg.ri32_size(), 2);
        QCOMPARE(msg.ri32(0), 3);
        QCOMPARE(msg.ri32(1), 9);
        pr::setElement(&msg, field(msg, "rb"), QVariantList{7}, 0);
        QCOMPARE(msg.rb(0), std::string("\x01"));
    }

    void messagesAsHashes()
    {
        cfgtest::Scalars msg;
        // An unset message gives an empty hash and not an invalid QVariant.
        QCOMPARE(pr::get(msg, field(msg, "msg")), QVariant(QVariantHash()));

        cfgtest::Scalars inner;
        inner.set_e(cfgtest::ShadeLight);
        inner.set_i64(-12);
        inner.mutable_msg()->set_x(2.5);
        inner.add_ri32(4);
        cfgtest::Screen screen;
        // A message field written with set stays as it was.
        pr::set(&screen, field(screen, "calibrationTable"), QVariantHash{{"name", "x"}});
        QVERIFY(!screen.has_calibrationtable());

        // The hash follows the JSON form of protobuf: enums appear by name and 64-bit integers as
        // strings, unlike pr::get, which returns numbers for both. Fields that were not set are
        // missing.
        const QVariantHash hash = pr::messageToVariantHash(inner);
        QCOMPARE(hash.value("e"), QVariant(QStringLiteral("ShadeLight")));
        QCOMPARE(hash.value("i64"), QVariant(QStringLiteral("-12")));
        QCOMPARE(hash.value("msg").toMap().value("x").toDouble(), 2.5);
        QCOMPARE(hash.value("ri32").toList().size(), 1);
        QVERIFY(!hash.contains("d"));

        cfgtest::Scalars outer;
        outer.add_rmsg()->set_y(1);
        QCOMPARE(pr::getElement(outer, field(outer, "rmsg"), 0).toHash().value("y").toDouble(), 1.0);
        // Empty text, JSON that is not an object and incomplete JSON all give an empty hash, so a
        // caller cannot tell these cases from an empty object.
        QVERIFY(pr::jsonToVariantHash("").isEmpty());
        QVERIFY(pr::jsonToVariantHash("[1]").isEmpty());
        QVERIFY(pr::jsonToVariantHash("{").isEmpty());
    }

    // The relation says what test is to ref: "a" against "a.b" is Parent. One level of distance is
    // Child or Parent, two are Grandchild or Grandparent, and from three on it is Descendant or
    // Ancestor.
    void comparePaths_data()
    {
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<int>("relation");
        QTest::newRow("same") << "a.b"
                              << "a.b" << int(pr::Same);
        // An index at the very end is left out of the comparison, so a list and its elements count
        // as the same in both directions.
        QTest::newRow("element is same") << "a.b[2]"
                                         << "a.b" << int(pr::Same);
        QTest::newRow("list is same as element") << "a.b"
                                                 << "a.b[2]" << int(pr::Same);
        QTest::newRow("sibling") << "a.c"
                                 << "a.b" << int(pr::Sibling);
        QTest::newRow("top-level sibling") << "c"
                                           << "b" << int(pr::Sibling);
        QTest::newRow("child") << "a.b[1].c"
                               << "a.b" << int(pr::Child);
        QTest::newRow("grandchild") << "a.b[1].c.d"
                                    << "a.b" << int(pr::Grandchild);
        QTest::newRow("descendant") << "a.b.c.d.e"
                                    << "a.b" << int(pr::Descendant);
        QTest::newRow("parent") << "a"
                                << "a.b" << int(pr::Parent);
        QTest::newRow("grandparent") << "a"
                                     << "a.b.c" << int(pr::Grandparent);
        QTest::newRow("ancestor") << "a"
                                  << "a.b.c.d" << int(pr::Ancestor);
        // An index further up does count. These two fields have the same name but sit in different
        // elements, so they are not even siblings.
        QTest::newRow("different elements") << "a[1].x"
                                            << "a[2].x" << int(pr::Unrelated);
        QTest::newRow("unrelated") << "x.y"
                                   << "a.b.c" << int(pr::Unrelated);
        QTest::newRow("text prefix") << "ab.c"
                                     << "a" << int(pr::Child);
    }

    void comparePaths()
    {
        QFETCH(QString, test);
        QFETCH(QString, ref);
        QFETCH(int, relation);
        QCOMPARE(pr::comparePaths(test, ref), relation);
    }

    // As a field path the last component stays; as a message path it counts
    // from the end too.
    void normalizePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("asMessagePath");
        // The expected numbers follow from the sample document, with five top-level layers of two
        // items each and three layers below screens.
        QTest::newRow("unchanged without minus") << "layers[1].items"
                                                 << "layers[1].items"
                                                 << "layers[1].items";
        // The layer becomes 5 - 1 = 4 in both columns. The trailing index is resolved only in the
        // message path, where it becomes 2 - 1 = 1.
        QTest::newRow("last of five") << "layers[-1].items[-1]"
                                      << "layers[4].items[-1]"
                                      << "layers[4].items[1]";
        QTest::newRow("element") << "layers[-1]"
                                 << "layers[-1]"
                                 << "layers[4]";
        QTest::newRow("nested") << "layers[-2].items[-1].label"
                                << "layers[3].items[1].label"
                                << "layers[-2].items[-1].label"; // no message path: ends in a scalar
        // Nine from the end of five layers does not exist, so both functions return the path as it
        // was.
        QTest::newRow("first step fails") << "layers[-9].items"
                                          << "layers[-9].items"
                                          << "layers[-9].items";
        // The field path never looks at its last component and still resolves the layer to 4. The
        // message path has to resolve items[-3] in a list of two, fails, and gives back the whole
        // path, including the layer index it could have resolved.
        QTest::newRow("last step fails") << "layers[-1].items[-3]"
                                         << "layers[4].items[-3]"
                                         << "layers[-1].items[-3]";
        QTest::newRow("singular then list") << "screens.layers[-3]"
                                            << "screens.layers[-3]"
                                            << "screens.layers[0]";
    }

    void normalizePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, normalized);
        QFETCH(QString, asMessagePath);
        // Negative indexes can only be replaced against a document, because the result depends on
        // the current list lengths; it is outdated once elements are added or removed.
        cfgtest::DeviceConfig doc = sampleDocument();
        QCOMPARE(pr::normalizePath(&doc, path), normalized);
        QCOMPARE(pr::normalizeMessagePath(&doc, path), asMessagePath);
    }
};

VIRELOOP_TEST_MAIN_CORE(TestProtobufReflection)
#include "tst_protobufreflection.moc"
