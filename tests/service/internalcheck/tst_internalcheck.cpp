/*
 * Starts the helper program at RELEASE_CHECK as a child process and judges it from outside by its
 * output, exit status and exit code, so the crash it expects does not take the test down.
 */
#include <QProcess>
#include <QTest>

#include "TestEnvironment.h"

// An internal check ends a release-built program, where Q_ASSERT and assert
// are compiled out.
class TstInternalCheck : public QObject
{
    Q_OBJECT

private slots:
    void endsAReleaseBuild_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ends");
        QTest::newRow("check holds") << QStringList{} << false;
        // The extra argument makes argc 2 in the helper, so its argc == 1 no longer holds.
        QTest::newRow("check fails") << QStringList{QStringLiteral("fail")} << true;
    }

    void endsAReleaseBuild()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, ends);
        QProcess process;
        process.start(QStringLiteral(RELEASE_CHECK), arguments);
        QVERIFY(process.waitForFinished(30000));
        const QByteArray err = process.readAllStandardError();
        // The helper flushes this line before its internal check, so it arrives even when the
        // process then crashes.
        QCOMPARE(process.readAllStandardOutput(), QByteArray("past the assertions\n"));
        QCOMPARE(process.exitStatus(), ends ? QProcess::CrashExit : QProcess::NormalExit);
        if (ends) {
            QVERIFY2(err.contains("Internal check failed: argc == 1 ("), err.constData());
            QVERIFY2(err.contains("release_check.cpp:"), err.constData());
        } else {
            QCOMPARE(process.exitCode(), 0);
        }
    }
};

VIRELOOP_TEST_MAIN_CORE(TstInternalCheck)
#include "tst_internalcheck.moc"
