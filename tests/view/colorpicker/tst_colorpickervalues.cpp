// The slider fields' validator and the colour picker's backend.
#include <QSignalSpy>
#include <QTest>

#include "TestEnvironment.h"
#include "view/colorpicker/ColorPickerBackend.h"
#include "view/colorpicker/TextFieldDoubleValidator.h"

class TstColorPickerValues : public QObject
{
    Q_OBJECT

private slots:
    void validate_data()
    {
        // The column names are the keys that QFETCH looks up in validate(). Each row has to stream
        // exactly the column's type, so the states go in as int casts.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("empty") << QString() << int(QValidator::Intermediate);
        QTest::newRow("minus alone") << QStringLiteral("-") << int(QValidator::Intermediate);
        QTest::newRow("three decimals") << QStringLiteral("0.125") << int(QValidator::Acceptable);
        // One digit more than the validator's three decimals is Invalid, which keeps the text from
        // being typed at all. A number out of range, such as 1.5 or -0.5 below, is only
        // Intermediate, so it can stand until fixup() clamps it.
        QTest::newRow("a fourth decimal") << QStringLiteral("0.1255") << int(QValidator::Invalid);
        QTest::newRow("the top") << QStringLiteral("1") << int(QValidator::Acceptable);
        QTest::newRow("the bottom") << QStringLiteral("0.000") << int(QValidator::Acceptable);
        QTest::newRow("above the top") << QStringLiteral("1.5") << int(QValidator::Intermediate);
        QTest::newRow("below the bottom") << QStringLiteral("-0.5") << int(QValidator::Intermediate);
        QTest::newRow("a trailing point") << QStringLiteral("0.") << int(QValidator::Acceptable);
        QTest::newRow("letters") << QStringLiteral("0.5x") << int(QValidator::Invalid);
        QTest::newRow("not a number") << QStringLiteral("nan") << int(QValidator::Invalid);
        QTest::newRow("infinite") << QStringLiteral("inf") << int(QValidator::Invalid);
    }

    void validate()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        TextFieldDoubleValidator validator(0, 1, 3);
        // validate() takes the cursor position by reference, so it needs a variable here.
        int pos = 0;
        QCOMPARE(int(validator.validate(text, pos)), state);
    }

    void fixupClampsToTheRange_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("above") << 3 << QStringLiteral("1.5") << QStringLiteral("1.000");
        QTest::newRow("below") << 3 << QStringLiteral("-2") << QStringLiteral("0.000");
        QTest::newRow("inside") << 2 << QStringLiteral("0.5") << QStringLiteral("0.50");
        // With no decimals 0.7 is rounded to 1, not cut to 0.
        QTest::newRow("no decimals") << 0 << QStringLiteral("0.7") << QStringLiteral("1");
        // 20 decimals are asked for, but the text gets 16 digits after the point.
        QTest::newRow("at most 16 decimals") << 20 << QStringLiteral("0.25") << QStringLiteral("0.2500000000000000");
        QTest::newRow("not a number stays") << 3 << QStringLiteral("abc") << QStringLiteral("abc");
    }

    void fixupClampsToTheRange()
    {
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(QString, fixed);
        TextFieldDoubleValidator validator(0, 1, decimals);
        // fixup() rewrites its argument in place, so the fetched local copy holds the result.
        validator.fixup(text);
        QCOMPARE(text, fixed);
    }

    void fixupWritesNoGroupSeparator()
    {
        TextFieldDoubleValidator validator(0, 100000, 1);
        // This locale groups thousands. 250000 is clamped to 100000, and a plain locale conversion
        // would write it as "100,000.0", so the expected text shows that the comma is left out.
        validator.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        QString text = QStringLiteral("250000");
        validator.fixup(text);
        QCOMPARE(text, QStringLiteral("100000.0"));
    }

    void backendEmitsOnlyForAChange()
    {
        ColorPickerBackend backend;
        QCOMPARE(backend.currentColor(), QColor(Qt::white));
        QSignalSpy changed(&backend, &ColorPickerBackend::colorChanged);
        // The backend starts out white, so setting white again must not emit.
        backend.setCurrentColor(Qt::white);
        QCOMPARE(changed.count(), 0);
        // The colour is half transparent, so the comparison below also shows that alpha is kept
        // and not reset to opaque.
        backend.setCurrentColor(QColor(255, 0, 0, 128));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(backend.currentColor(), QColor(255, 0, 0, 128));
    }
};

VIRELOOP_TEST_MAIN(TstColorPickerValues)
#include "tst_colorpickervalues.moc"
