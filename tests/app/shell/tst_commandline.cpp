/*
 * Starts the built program as a child process and checks its exit code, its output and its log.
 * Runs that end by themselves go through one helper that waits for the exit and collects both
 * streams. The locale cases instead read the log of a program that keeps running, then kill it.
 * The exit cases also require that no data folder exists, so they come before the tests that start
 * the program fully.
 */
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "TestEnvironment.h"

// Runs the built program, as a user would start it.
class TstCommandLine : public QObject
{
    Q_OBJECT

    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    static Run run(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(VIRELOOP_BINARY), arguments);
        Run result;
        // False means a timeout after 60 seconds or a failed start. The second wait lets a killed
        // process end before its exit code and output are read.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    static QString dataFolder()
    {
        // The generic location carries no organisation or application name, so both are added
        // here. The path has to match the folder the program uses, or the check for its absence
        // would pass for nothing.
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Korvan/Vireloop");
    }

private slots:
    void exits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");

        // Standard output is compared in full, so the expected version text has no line break at
        // its end.
        QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("Vireloop version 0.0.3")
                                 << QByteArray();
        QTest::newRow("single-dash version")
            << QStringList{"-version"} << 0 << QByteArray("Vireloop version 0.0.3") << QByteArray();
        QTest::newRow("unknown option") << QStringList{
            "-x"} << 1 << QByteArray() << QByteArray("Error: Unknown option 'x'.\nUse --help for usage information.\n");
        QTest::newRow("locale without value") << QStringList{"--locale"} << 1 << QByteArray()
                                              << QByteArray("Error: Missing value after '--locale'.\n"
                                                            "Use --help for usage information.\n");
    }

    void exits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);

        const Run result = run(arguments);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.out, out);
        // An empty expectation leaves standard error unchecked, as in the two version rows.
        // Otherwise only the end is compared, so log lines may come before the message.
        if (!err.isEmpty())
            QVERIFY2(result.err.endsWith(err), result.err.constData());
        // The command line is handled before the data folder is touched.
        QVERIFY(!QDir(dataFolder()).exists());
    }

    void helpWinsOverVersion()
    {
        const Run result = run({QStringLiteral("-h"), QStringLiteral("-v")});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.startsWith("Usage: "));
        QVERIFY(result.out.contains("Vireloop - Korvan application suite"));
        QVERIFY(result.out.contains("--locale, --lc <locale>"));
        QVERIFY(!result.out.contains("version 0.0.3"));
    }

    void localeOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The rows cover one or two dashes, the short and the long name, and the value given as
        // the next argument or after an equals sign.
        QTest::newRow("-lc ja") << QStringList{"-lc", "ja"};
        QTest::newRow("--lc ja") << QStringList{"--lc", "ja"};
        QTest::newRow("-locale ja") << QStringList{"-locale", "ja"};
        QTest::newRow("--locale=ja") << QStringList{"--locale=ja"};
    }

    // The program keeps running after the start; the log line of the chosen
    // locale is what the test waits for.
    void localeOption()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(QStringLiteral(VIRELOOP_BINARY), arguments);
        QByteArray err;
        // Each read empties the process's buffer, so the pieces are gathered in err. The awaited
        // text may also be split between two reads.
        QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("Using locale"), 60000);
        process.kill();
        process.waitForFinished();
        // The bare language ja must have become ja_JP in both lines. Nothing is read after the
        // wait, so the argument line has to be logged no later than the awaited one.
        QVERIFY2(err.contains("Arg locale \"ja_JP\""), err.constData());
        QVERIFY2(err.contains("Using locale \"ja_JP\""), err.constData());
        // The system locale is logged before the settings store opens (whose
        // credential store, without a session bus here, reports itself).
        const qsizetype systemLine = err.indexOf("Default locale");
        // A missing credential store line gives -1 and fails the comparison, so both lines must be
        // present as well as in order.
        QVERIFY2(systemLine >= 0 && systemLine < err.indexOf("Protected credential store"), err.constData());
    }
};

VIRELOOP_TEST_MAIN_CORE(TstCommandLine)
#include "tst_commandline.moc"
