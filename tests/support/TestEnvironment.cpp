#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdlib>

namespace vireloop::test {

namespace {
QTemporaryDir* homeDir()
{
    // Deliberately leaked until exit so the folder outlives every test object.
    static auto* dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/vireloop-test-XXXXXX"));
    return dir;
}

// The system's fontconfig setup with the generic families bound to fonts
// that tools/install-deps.sh installs: which font "sans-serif" means must not
// depend on what else a machine has (DejaVu Sans wins over Inter where both
// are installed). A strong binding beats the system's weak preferences.
QByteArray fontConfiguration()
{
    QByteArray text = "<?xml version=\"1.0\"?>\n"
                      "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                      "<fontconfig>\n"
                      "  <include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n";
    for (const auto& [generic, family] : genericFontFamilies()) {
        text += "  <match target=\"pattern\">\n"
                "    <test name=\"family\"><string>"
            + generic.toUtf8()
            + "</string></test>\n"
              "    <edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>"
            + family.toUtf8()
            + "</string></edit>\n"
              "  </match>\n";
    }
    text += "</fontconfig>\n";
    return text;
}

// Written into the test's own configuration folder, under a name that the
// system setup's own include of the user's fontconfig files does not read.
void prepareFonts(const QString& configHome)
{
    const QString folder = configHome + QStringLiteral("/fontconfig");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/test-fonts.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(fontConfiguration()) < 0)
        qFatal("Cannot write the test font configuration %s", qPrintable(path));
    file.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}
} // namespace

QList<std::pair<QString, QString>> genericFontFamilies()
{
    return {
        {QStringLiteral("sans-serif"), QStringLiteral("Inter")},
        {QStringLiteral("serif"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("monospace"), QStringLiteral("Inconsolata")},
    };
}

void prepareEnvironment()
{
    // Fontconfig reads its setup once, when the application's font database
    // first needs it.
    if (QCoreApplication::instance())
        qFatal("prepareEnvironment() must run before the application object exists");
    QTemporaryDir* dir = homeDir();
    Q_ASSERT(dir->isValid());
    const QString home = dir->path();
    const auto setPath = [&](const char* name, const QString& sub) {
        const QString path = sub.isEmpty() ? home : home + QLatin1Char('/') + sub;
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    };
    setPath("HOME", {});
    setPath("XDG_CONFIG_HOME", QStringLiteral(".config"));
    setPath("XDG_DATA_HOME", QStringLiteral(".local/share"));
    setPath("XDG_CACHE_HOME", QStringLiteral(".cache"));
    setPath("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No session bus: the protected credential store then fails at once and
    // keeps secrets in memory, and no test (nor a program it starts) reaches
    // the real user's keyring.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    prepareFonts(home + QStringLiteral("/.config"));
    // C.UTF-8 unless the test's registration names another locale.
    const QByteArray locale = qgetenv("VIRELOOP_TEST_LOCALE");
    qputenv("LANG", locale.isEmpty() ? QByteArray("C.UTF-8") : locale);
    qputenv("LC_ALL", locale.isEmpty() ? QByteArray("C.UTF-8") : locale);
}

QString testHome()
{
    return homeDir()->path();
}

} // namespace vireloop::test
