#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstring>

#include "TestEnvironment.h"

namespace {

// What each generic family resolves to, one "generic=family" a line.
QString resolvedGenericFamilies()
{
    QString lines;
    for (const auto& [generic, family] : vireloop::test::genericFontFamilies())
        lines += generic + QLatin1Char('=') + QFontInfo(QFont(generic)).family() + QLatin1Char('\n');
    return lines;
}

QString expectedGenericFamilies()
{
    QString lines;
    for (const auto& [generic, family] : vireloop::test::genericFontFamilies())
        lines += generic + QLatin1Char('=') + family + QLatin1Char('\n');
    return lines;
}

constexpr const char* kResolveArgument = "--resolve-generic-families";

} // namespace

// The generic font families mean the same installed fonts on every machine,
// in the test and in the programs it starts.
class TstTestEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void genericFamiliesResolveToTheirFonts()
    {
        QCOMPARE(resolvedGenericFamilies(), expectedGenericFamilies());
        // The application's default font is the sans-serif one.
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), vireloop::test::genericFontFamilies().at(0).second);
    }

    // This executable again, as a plain program that inherits the
    // environment and does not prepare its own.
    void startedProgramsSeeTheSameFonts()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kResolveArgument)});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), expectedGenericFamilies());
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], kResolveArgument) == 0) {
        QGuiApplication app(argc, argv);
        std::fputs(resolvedGenericFamilies().toUtf8().constData(), stdout);
        return 0;
    }
    vireloop::test::prepareEnvironment();
    QGuiApplication app(argc, argv);
    TstTestEnvironment test;
    return vireloop::test::exec(&test, argc, argv);
}

#include "tst_testenvironment.moc"
