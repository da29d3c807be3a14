/*
 * Saves the properties of QObjects through ObjectSerializer and loads them into fresh objects, to
 * pin down which properties travel and which stay behind. Values are moved off their defaults
 * before saving, so a restored value cannot be mistaken for an untouched one. The tests share one
 * temporary folder for the whole run and reuse the name style, so a save has to replace what an
 * earlier test left there.
 */
#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "TestEnvironment.h"
#include "service/configpackage/ConfigPackage.h"
#include "service/configpackage/ObjectSerializer.h"

namespace {

// A style-like object: plain values, a list, a map, a script value, a value
// without a type and a read-only property.
class Style : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int margin MEMBER margin)
    Q_PROPERTY(double scale MEMBER scale)
    Q_PROPERTY(QString font MEMBER font)
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QStringList layers MEMBER layers)
    Q_PROPERTY(QVariantMap colors MEMBER colors)
    Q_PROPERTY(QJSValue script READ scriptValue WRITE setScript)
    Q_PROPERTY(QVariant nothing MEMBER nothing)
    Q_PROPERTY(int version READ version CONSTANT)

public:
    // The refused-file test relies on this default: the files it makes carry 12, so a margin still
    // at 4 means nothing was loaded.
    int margin = 4;
    double scale = 1.0;
    QString font = "Inter";
    bool dark = false;
    QStringList layers;
    QVariantMap colors;
    QJSValue script;
    // Stays an invalid QVariant unless a test sets it, which gives the null case in the saved
    // JSON.
    QVariant nothing;
    // Has no setter, so it appears in the file but a load cannot change it.
    int version() const { return 1; }
    QJSValue scriptValue() const { return script; }
    void setScript(const QJSValue& value) { script = value; }
};

// Another kind of object that shares one property name.
class Other : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int margin MEMBER margin)
    Q_PROPERTY(QString title MEMBER title)

public:
    int margin = 0;
    // Style has no title, so this text must survive a load from a Style file.
    QString title = "kept";
};

// Changes everything that can be written except nothing, which keeps its missing type. The object
// name is set as well, because it is a property of QObject itself and is saved with the rest.
void changeAll(Style& s)
{
    s.setObjectName("style");
    s.margin = 12;
    s.scale = 1.25;
    s.font = "B612 Mono";
    s.dark = true;
    s.layers = {"ui", "plot"};
    s.colors = {{"accent", "#ff8000"}, {"depth", 3}};
    // A real value, so its absence from the file is not just the result of an empty script.
    s.script = QJSValue(42);
}

} // namespace

class TstObjectSerializer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void roundTripRestoresEveryWritableJsonProperty()
    {
        ObjectSerializer serializer(m_dir.path());
        Style saved;
        changeAll(saved);
        serializer.save(&saved, "style");
        QVERIFY(QFile::exists(path("style")));

        Style restored;
        // 7 and 5 differ both from the defaults and from what was saved, so any write to these two
        // by load would show.
        restored.script = QJSValue(7);
        restored.nothing = 5;
        QVERIFY(serializer.load(&restored, "style"));
        QCOMPARE(restored.objectName(), QStringLiteral("style"));
        QCOMPARE(restored.margin, 12);
        QCOMPARE(restored.scale, 1.25);
        QCOMPARE(restored.font, QStringLiteral("B612 Mono"));
        QVERIFY(restored.dark);
        QCOMPARE(restored.layers, (QStringList{"ui", "plot"}));
        QCOMPARE(restored.colors.value("accent"), QVariant("#ff8000"));
        // JSON has one number type, so the 3 may come back as another type than int; toInt
        // compares the value only.
        QCOMPARE(restored.colors.value("depth").toInt(), 3);
        // A script value is neither written nor restored; a value without a
        // type is written as null and skipped.
        QCOMPARE(restored.script.toInt(), 7);
        QCOMPARE(restored.nothing, QVariant(5));
    }

    void fileIsAPackagedIndentedJsonObject()
    {
        ObjectSerializer serializer(m_dir.path());
        Style saved;
        changeAll(saved);
        serializer.save(&saved, "style");
        // The file on disk is a package, so the JSON has to be unpacked before it can be looked
        // at.
        const ConfigPackage::FileResult file = ConfigPackage::unpackFile(path("style"));
        QVERIFY(file.ok);
        QVERIFY(file.data.contains("\n    \"margin\": 12"));
        const QJsonObject json = QJsonDocument::fromJson(file.data).object();
        QVERIFY(!json.contains("script"));
        // isNull is false for a key that is absent, so this also proves that the key was written.
        QVERIFY(json.value("nothing").isNull());
        QCOMPARE(json.value("version").toInt(), 1);
        QCOMPARE(json.value("objectName").toString(), QStringLiteral("style"));
        // Style declares nine properties; without the script that is eight, and objectName makes
        // nine.
        QCOMPARE(json.size(), 9); // objectName and every property but the script value
    }

    void refusedFilesLeaveTheObjectUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        // No branch below handles this kind, so no file is written at all.
        QTest::newRow("never saved") << "missing";
        QTest::newRow("one altered byte") << "altered";
        QTest::newRow("not JSON") << "notJson";
        QTest::newRow("not a package") << "plain";
    }

    void refusedFilesLeaveTheObjectUntouched()
    {
        QFETCH(QString, kind);
        ObjectSerializer serializer(m_dir.path());
        // A name per kind, so that no row finds the file of another one in the shared folder.
        const QString name = "refused-" + kind;
        if (kind == "altered") {
            Style saved;
            changeAll(saved);
            serializer.save(&saved, name);
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            // Flipping the lowest bit always changes the byte but keeps the file's length, so only
            // a check of the content can notice it.
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
            // readAll left the position at the end; without going back, the write would append a
            // second copy instead of replacing the first.
            file.seek(0);
            file.write(bytes);
        } else if (kind == "notJson") {
            // A valid package around text that is not JSON, so unpacking succeeds and parsing has
            // to refuse it.
            QVERIFY(ConfigPackage::packageFile(path(name), "margin = 12"));
        } else if (kind == "plain") {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Valid JSON with a matching name but no package around it: a loader that skipped the
            // unpacking would set margin to 12.
            file.write(R"({"margin": 12})");
        }
        Style target;
        QVERIFY(!serializer.load(&target, name));
        QCOMPARE(target.margin, 4);
        QCOMPARE(target.objectName(), QString());
    }

    void anotherKindOfObjectTakesTheMatchingNames()
    {
        ObjectSerializer serializer(m_dir.path());
        Style saved;
        changeAll(saved);
        serializer.save(&saved, "shared");
        Other other;
        // Names in the file that Other does not have are passed over, and the load still counts as
        // successful.
        QVERIFY(serializer.load(&other, "shared"));
        QCOMPARE(other.margin, 12);
        QCOMPARE(other.title, QStringLiteral("kept"));
    }

    void saveReplacesAndClearRemoves()
    {
        ObjectSerializer serializer(m_dir.path());
        Style s;
        serializer.save(&s, "style");
        s.margin = 99;
        serializer.save(&s, "style");
        Style restored;
        QVERIFY(serializer.load(&restored, "style"));
        QCOMPARE(restored.margin, 99);
        // The filter matches part of a name, so a leftover such as a temporary file named after
        // style would show, while files of the other tests do not count.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter("style"), QStringList{"style"});

        serializer.clear("style");
        QVERIFY(!QFile::exists(path("style")));
        serializer.clear("style"); // a missing file is not an error
        QVERIFY(!serializer.load(&restored, "style"));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstObjectSerializer)
#include "tst_objectserializer.moc"
