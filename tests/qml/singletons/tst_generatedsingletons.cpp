/*
 * Checks the generated Enums, FontIcons and KorvanIds singletons, and the fonts and images built
 * into the resources. Expressions are evaluated in a small QML object that imports the module, and
 * the results are compared with the protobuf descriptors or with fixed values. One QML engine is
 * shared by the tests, and its import path has to be set before the first expression is evaluated.
 */
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QtTest>

#include "constants.pb.h"
#include "TestEnvironment.h"

// The generated QML singletons and the built resources, checked against their sources.
class TestGeneratedSingletons : public QObject
{
    Q_OBJECT

private:
    // Evaluates a JavaScript expression inside a QML object that imports the module.
    QVariant evaluate(const QString& expression)
    {
        QQmlComponent component(&m_engine);
        // The expression becomes the body of a function, so it is evaluated when read() is called
        // and not as a binding during creation.
        component.setData(QStringLiteral("import QtQml\nimport Korvan.UIComponents\n"
                                         "QtObject { function read() { return %1 } }")
                              .arg(expression)
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        if (!object) {
            // A component that fails to build gives an invalid QVariant. The caller's comparison
            // then fails, and the warning tells why.
            qWarning() << component.errorString();
            return {};
        }
        QVariant result;
        QMetaObject::invokeMethod(object.get(), "read", Q_RETURN_ARG(QVariant, result));
        return result;
    }

    QQmlEngine m_engine;

private slots:
    // Runs once before the tests; without this path the engine could not find the module in the
    // resources.
    void initTestCase() { m_engine.addImportPath(QStringLiteral("qrc:/modules")); }

    // Every enumeration of constants.proto, with every member and value; the
    // serial link enumerations are not carried.
    void enumsMatchTheGeneratedPool()
    {
        // Any enum of the file leads to its file descriptor, and from there to all its top-level
        // enums.
        const google::protobuf::FileDescriptor* file = api::EnumReflectionAnchor_descriptor()->file();
        QCOMPARE(file->name(), std::string("constants.proto"));
        QStringList checks;
        int members = 0;
        for (int e = 0; e < file->enum_type_count(); ++e) {
            const auto* type = file->enum_type(e);
            for (int v = 0; v < type->value_count(); ++v) {
                const auto* value = type->value(v);
                // Each check is a strict comparison such as "Enums.VersionNumber.Major === 1", so
                // a missing member, which is undefined, cannot pass as 0.
                checks.append(QStringLiteral("Enums.%1.%2 === %3")
                                  .arg(QString::fromStdString(type->name()), QString::fromStdString(value->name()))
                                  .arg(value->number()));
                ++members;
            }
        }
        // Guards against a nearly empty descriptor, with which the loops would check next to
        // nothing and still pass.
        QVERIFY(file->enum_type_count() > 50);
        // All checks go into one array literal, so a single component is compiled instead of one
        // per member.
        const QVariantList results = evaluate(u'[' + checks.join(u',') + u']').toList();
        // If evaluation fails the list is empty, and this stops the test before results is
        // indexed.
        QCOMPARE(results.size(), members);
        for (int i = 0; i < members; ++i)
            QVERIFY2(results[i].toBool(), qPrintable(checks[i]));

        // Left-out enums must be absent altogether, not present as empty objects.
        QCOMPARE(evaluate(QStringLiteral("Enums.CanBitRate === undefined && Enums.SerialMessageId === undefined")),
                 QVariant(true));
        // Two names with the same number must both exist. The loop above compares each with its
        // number, and this compares them with each other.
        QCOMPARE(evaluate(QStringLiteral("Enums.VersionNumber.Major === Enums.VersionNumber.Unknown")), QVariant(true));
    }

    void fontIconsAndKorvanIds_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("scene icon at its code point") << "FontIcons.edit.codePointAt(0)" << QVariant(0xF097);
        QTest::newRow("clear and close share a glyph") << "FontIcons.clear === FontIcons.close" << QVariant(true);
        QTest::newRow("older alias") << "FontIcons.chevronLeft.codePointAt(0)" << QVariant(0xE5CB);
        // A QML identifier cannot begin with a digit, so the name carries an underscore. Length 1
        // also shows that the glyph fits in one UTF-16 unit.
        QTest::newRow("name beginning with a digit") << "FontIcons._10k.length" << QVariant(1);
        QTest::newRow("reserved word") << "FontIcons._delete.length" << QVariant(1);
        QTest::newRow("channel identifier") << "KorvanIds.idEngineSpeed" << QVariant(16777316);
        QTest::newRow("event identifier") << "KorvanIds.idNone" << QVariant(553648130);
        // Joining the ids into one string checks eleven of them in one row, and also their order.
        QTest::newRow("identifiers of the track map")
            << "[KorvanIds.idGPSLatitude, KorvanIds.idGPSLongitude, KorvanIds.idDriveSpeed,"
               " KorvanIds.idSteeringWheelAngle, KorvanIds.idPedalPositionSensor1, KorvanIds.idBrakePressureFront,"
               " KorvanIds.idGear, KorvanIds.idEnginePower, KorvanIds.idEngineTorque, KorvanIds.idGForceLateral,"
               " KorvanIds.idGForceLongitude].join()"
            << QVariant(QStringLiteral("16779828,16779829,16777360,16779008,16842859,16777357,16777328,16777425,"
                                       "16777416,16777377,16777378"));
        QTest::newRow("index") << "KorvanIds.index63" << QVariant(63);
        QTest::newRow("wildcard index") << "KorvanIds.indexWildcard" << QVariant(255);
        QTest::newRow("device") << "KorvanIds.deviceExpander" << QVariant(5);
    }

    void fontIconsAndKorvanIds()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        // JavaScript numbers may arrive as int or double, so both sides are compared as double.
        // Booleans go the same way, true becoming 1.
        if (expected.typeId() == QMetaType::QString)
            QCOMPARE(evaluate(expression).toString(), expected.toString());
        else
            QCOMPARE(evaluate(expression).toDouble(), expected.toDouble());
    }

    // The icon font carries a glyph at every code point the scenes use.
    void iconFontCoversTheScenes()
    {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialSymbolsOutlined.ttf"));
        // addApplicationFont returns -1 when the font cannot be loaded.
        QVERIFY(id >= 0);
        QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{QStringLiteral("Material Symbols Outlined")});
        QFile file(QStringLiteral(":/fonts/MaterialSymbolsOutlined.ttf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A raw font looks at this file alone. An ordinary QFont could fall back to another family
        // and hide a missing glyph.
        const QRawFont font(file.readAll(), 24);
        QVERIFY(font.isValid());
        const QVariantList used =
            evaluate(
                QStringLiteral(
                    "['book_ribbon','category','cell_tower','chat','chat_add_on','check_circle','clear','close',"
                    "'contactless','contactless_off','delete_forever','delete_outline','directions_car','edit','error',"
                    "'folder_open','info','language','laps','mic','mic_off','notifications','pause','resume','route',"
                    "'save','settings','unfold_less','unfold_more','warning'].map(n => FontIcons[n].codePointAt(0))"))
                .toList();
        // An unknown icon name would make the whole expression throw, so the count is checked
        // before the code points are used.
        QCOMPARE(used.size(), 30);
        // These four are checked besides the named icons; 0xE5CB is the one behind chevronLeft.
        QList<uint> codePoints{0xE876, 0xE8D8, 0xE5CB, 0xE5CC};
        for (const QVariant& v : used)
            codePoints.append(v.toUInt());
        // A failure names the missing code point in hexadecimal.
        for (uint cp : codePoints)
            QVERIFY2(font.supportsCharacter(cp), qPrintable(QString::number(cp, 16)));
    }

    void textFontsAndImages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("family");
        QTest::newRow("Inconsolata") << ":/fonts/Inconsolata-VariableFont_wdth,wght.ttf"
                                     << "Inconsolata";
        QTest::newRow("Inter") << ":/fonts/Inter-VariableFont_opsz,wght.ttf"
                               << "Inter";
        QTest::newRow("Inter italic") << ":/fonts/Inter-Italic-VariableFont_opsz,wght.ttf"
                                      << "Inter";
        QTest::newRow("JetBrains Mono") << ":/fonts/JetBrainsMono-VariableFont_wght.ttf"
                                        << "JetBrains Mono";
        QTest::newRow("JetBrains Mono italic") << ":/fonts/JetBrainsMono-Italic-VariableFont_wght.ttf"
                                               << "JetBrains Mono";
        // Images share the table with the fonts, and an empty family marks a row as an image.
        for (const char* image : {"menu-minimise", "menu-maximise", "menu-restore", "menu-close", "button-arrow-right",
                                  "button-arrow-left", "button-arrow-up", "button-arrow-down", "vireloop-icon"})
            QTest::newRow(image) << QStringLiteral(":/assets/%1.png").arg(QLatin1String(image)) << QString();
    }

    void textFontsAndImages()
    {
        QFETCH(QString, path);
        QFETCH(QString, family);
        if (family.isEmpty()) {
            // A missing resource and one that cannot be decoded both give a null image.
            QVERIFY(!QImage(path).isNull());
            return;
        }
        const int id = QFontDatabase::addApplicationFont(path);
        QVERIFY(id >= 0);
        // A variable font may register more than one family, so the expected one only has to be
        // among them.
        QVERIFY(QFontDatabase::applicationFontFamilies(id).contains(family));
    }
};

int main(int argc, char** argv)
{
    // The environment is prepared before the application object exists, because Qt reads its
    // platform settings when that is constructed.
    vireloop::test::prepareEnvironment();
    QGuiApplication app(argc, argv);
    TestGeneratedSingletons test;
    return vireloop::test::exec(&test, argc, argv);
}

#include "tst_generatedsingletons.moc"
