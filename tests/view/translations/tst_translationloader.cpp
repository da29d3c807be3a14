/*
 * Checks what TranslationLoader returns, logs and does to the texts, reading these back with
 * QCoreApplication::translate. Each test builds its own loader on the one shared application
 * object, so a test starts from the source texts because the loader before it took its translators
 * away when destroyed. An ignoreMessage call must come before the load it belongs to: it registers
 * an expected log line, and the test fails if that line never arrives.
 */
#include <QCoreApplication>
#include <QTest>

#include "TestEnvironment.h"
#include "view/TranslationLoader.h"

namespace {
// Looked up anew at each call, so the result follows the translators installed at that moment. In
// the German test this text depends on the "common" file and bye() on the application's own.
QString hello()
{
    return QCoreApplication::translate("Fixture", "Hello");
}
QString bye()
{
    return QCoreApplication::translate("Fixture", "Bye");
}
} // namespace

class TstTranslationLoader : public QObject
{
    Q_OBJECT

private slots:
    void bothFilesThroughTheLanguageFallback()
    {
        TranslationLoader loader(QCoreApplication::instance(), QStringLiteral("vireloop"));
        loader.setDirectory(QStringLiteral(FIXTURE_DIR));
        QTest::ignoreMessage(QtInfoMsg, "::- Loading Translations for \"fr_FR\" ...");
        QTest::ignoreMessage(QtInfoMsg, "::-- Success");
        QVERIFY(loader.load(QLocale(QStringLiteral("fr_FR"))));
        QCOMPARE(hello(), QStringLiteral("Bonjour"));
        QCOMPARE(bye(), QStringLiteral("Au revoir"));
    }

    // Each file is loaded on its own: without a "common" file the application's
    // texts still switch, and the log names only the file that failed.
    void missingCommonFileStillSwitchesTheApplication()
    {
        TranslationLoader loader(QCoreApplication::instance(), QStringLiteral("vireloop"));
        loader.setDirectory(QStringLiteral(FIXTURE_DIR));
        // French goes first so that "Hello" below shows the old "Bonjour" was removed, not merely
        // that German lacks the text.
        QVERIFY(loader.load(QLocale(QStringLiteral("fr_FR"))));

        QTest::ignoreMessage(QtInfoMsg, "::- Loading Translations for \"de_DE\" ...");
        QTest::ignoreMessage(QtInfoMsg, "::-- common Failed");
        QVERIFY(!loader.load(QLocale(QStringLiteral("de_DE"))));
        QCOMPARE(hello(), QStringLiteral("Hello"));
        QCOMPARE(bye(), QStringLiteral("Tschüss"));
    }

    void noFolder()
    {
        TranslationLoader loader(QCoreApplication::instance(), QStringLiteral("vireloop"));
        loader.setDirectory(QStringLiteral(FIXTURE_DIR));
        QVERIFY(loader.load(QLocale(QStringLiteral("fr_FR"))));
        // Adjacent literals are joined, so FIXTURE_DIR must be a string literal.
        loader.setDirectory(QStringLiteral(FIXTURE_DIR "/missing"));
        QTest::ignoreMessage(QtInfoMsg, "::- Loading Translations for \"fr_FR\" ...");
        QTest::ignoreMessage(QtInfoMsg, "::-- common Failed");
        QTest::ignoreMessage(QtInfoMsg, "::-- \"vireloop\" Failed");
        QVERIFY(!loader.load(QLocale(QStringLiteral("fr_FR"))));
        QCOMPARE(hello(), QStringLiteral("Hello"));
        QCOMPARE(bye(), QStringLiteral("Bye"));
    }

    void destructionRemovesTheTranslators()
    {
        {
            TranslationLoader loader(QCoreApplication::instance(), QStringLiteral("vireloop"));
            loader.setDirectory(QStringLiteral(FIXTURE_DIR));
            QVERIFY(loader.load(QLocale(QStringLiteral("fr_FR"))));
        }
        QCOMPARE(bye(), QStringLiteral("Bye"));
    }
};

VIRELOOP_TEST_MAIN_CORE(TstTranslationLoader)
#include "tst_translationloader.moc"
