/*
 * Checks that asking HelpPresenter to open a help id yields exactly one https link, the base
 * address followed by the id. The fixture registers itself as the QDesktopServices handler for
 * https for the whole run, so each link lands in a list that is emptied before every test row and
 * then compared with the expected address.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include "TestEnvironment.h"
#include "presenter/shell/HelpPresenter.h"

// Takes every https link the program opens, so nothing reaches a browser.
class TstHelpPresenter : public QObject
{
    Q_OBJECT

    QList<QUrl> m_opened;

public slots:
    void openHttps(const QUrl& url) { m_opened.append(url); }

private slots:
    // QDesktopServices finds the slot by this name at run time, so renaming openHttps without
    // changing the string still compiles.
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openHttps"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    void init() { m_opened.clear(); }

    void opensThePageUnderTheBase_data()
    {
        QTest::addColumn<QString>("helpId");
        QTest::addColumn<QUrl>("url");
        QTest::newRow("maths") << "functions/maths"
                               << QUrl(QStringLiteral("https://docs.vireloop.example/functions/maths"));
        QTest::newRow("switch logic") << "functions/switch-logic"
                                      << QUrl(QStringLiteral("https://docs.vireloop.example/functions/switch-logic"));
        QTest::newRow("empty: the base") << "" << QUrl(QStringLiteral("https://docs.vireloop.example/"));
    }

    void opensThePageUnderTheBase()
    {
        QFETCH(QString, helpId);
        QFETCH(QUrl, url);
        HelpPresenter help(QStringLiteral("https://docs.vireloop.example/"));
        // Called by name, so open has to stay invokable with one QString; invokeMethod returns
        // false otherwise.
        QVERIFY(QMetaObject::invokeMethod(&help, "open", Q_ARG(QString, helpId)));
        QCOMPARE(m_opened, QList<QUrl>{url});
    }
};

VIRELOOP_TEST_MAIN(TstHelpPresenter)
#include "tst_helppresenter.moc"
