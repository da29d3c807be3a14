/*
 * Feeds enumeration texts, written as "value=name" pairs or as a JSON array, to the parser and
 * compares what comes back. A table of rows drives one check: each text is parsed, the entries are
 * flattened by describe() into a single string, and that string is compared. Separate checks cover
 * the map form, where a value can occur once, and the two writers, whose JSON is parsed again to
 * close the circle.
 */
#include <QCoreApplication>
#include <QTest>

#include "TestEnvironment.h"
#include "service/channels/EnumParser.h"

using Entries = EnumParser::Entries;

namespace {

// "value:name:shortName" per entry, joined by "|", for compact comparison.
QString describe(const Entries& entries)
{
    QStringList parts;
    // The description is the fourth field, so a plain pair ends in "::". Passing the three texts
    // in one arg() call keeps a "%1" inside a name from being expanded again.
    for (const EnumParser::Entry& e : entries)
        parts.append(QStringLiteral("%1:%2:%3:%4").arg(e.value).arg(e.name, e.shortName, e.description));
    return parts.join(QLatin1Char('|'));
}

} // namespace

class TestEnumParser : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // True where the text fits neither format; such rows also expect no entries.
        QTest::addColumn<bool>("warns");

        QTest::newRow("empty") << ""
                               << "" << false;
        QTest::newRow("pairs") << "0=Off;1=On"
                               << "0:Off::|1:On::" << false;
        QTest::newRow("pairs with blanks and final ;") << " 0 = Off ; 1 = On ; "
                                                       << "0:Off::|1:On::" << false;
        // The comma turns into a blank next to the one already there, hence two blanks in the
        // result.
        QTest::newRow("comma in a name becomes a blank") << "1=Low, slow"
                                                         << "1:Low  slow::" << false;
        QTest::newRow("line break after each ;") << "0=Off;\n1=On;\n"
                                                 << "0:Off::|1:On::" << false;
        // The C++ literal holds a backslash and the letter n, two characters, not a line break.
        QTest::newRow("backslash n counts as blank") << "0=Off;\\n1=On"
                                                     << "0:Off::|1:On::" << false;
        QTest::newRow("pairs split by line breaks only") << "0=Off\n1=On"
                                                         << "" << true;
        QTest::newRow("blanks only") << "   "
                                     << "" << true;
        QTest::newRow("empty pair") << "0=Off;;1=On"
                                    << "" << true;
        QTest::newRow("blank name then a pair") << "0=  ;1=On"
                                                << "0:::|1:On::" << false;
        QTest::newRow("duplicate values stay separate") << "5=A;5=B"
                                                        << "5:A::|5:B::" << false;
        // Values are 32-bit signed: 3000000000 - 4294967296 = -1294967296.
        QTest::newRow("large number wraps to negative") << "3000000000=Big"
                                                        << "-1294967296:Big::" << false;
        // One element of four survives: the negative value, the missing name and the bare number
        // are each dropped without a warning.
        QTest::newRow("json") << R"([{"value":2,"name":"Two","shortName":"2"},{"value":-1,"name":"x"},{"value":3},5])"
                              << "2:Two:2:" << false;
        QTest::newRow("json with description") << R"([{"value":1,"name":"One","description":"first"}])"
                                               << "1:One::first" << false;
        QTest::newRow("json value as string or fraction") << R"([{"value":"2","name":"S"},{"value":2.5,"name":"F"}])"
                                                          << "" << false;
        QTest::newRow("broken json") << "[{\"value\":1,"
                                     << "" << true;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(bool, warns);
        // Must be set up before the parser runs; the row fails if the announced warning does not
        // appear.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^EnumParser: Unable to detect format"));
        QCOMPARE(describe(EnumParser::parse(text)), expected);
    }

    void mapFormLastEntryWins()
    {
        // parse() keeps both entries for 5, but a map key holds one, so the later name B replaces
        // A.
        const QMap<int, QString> map = EnumParser::parseToMap(QStringLiteral("5=A;6=C;5=B"));
        QCOMPARE(map, (QMap<int, QString>{{5, QStringLiteral("B")}, {6, QStringLiteral("C")}}));
    }

    void writers()
    {
        // The fields here run value, name, description, shortName, whereas describe() prints
        // shortName before description.
        const Entries entries{{2, QStringLiteral("Two"), {}, {}},
                              {1, QStringLiteral("One"), QStringLiteral("d"), QStringLiteral("1")}};
        QCOMPARE(EnumParser::toPairs(entries), QStringLiteral("2=Two;1=One"));
        // Empty fields are left out, keys come in alphabetical order, and the entries keep their
        // given order, 2 before 1.
        QCOMPARE(
            EnumParser::toJson(entries),
            QStringLiteral(R"([{"name":"Two","value":2},{"description":"d","name":"One","shortName":"1","value":1}])"));
        // What the writers produce reads back the same.
        QCOMPARE(describe(EnumParser::parse(EnumParser::toJson(entries))), describe(entries));
    }
};

VIRELOOP_TEST_MAIN_CORE(TestEnumParser)
#include "tst_enumparser.moc"
