#include "TestEnvironment.h"

#include <QDir>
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
} // namespace

void prepareEnvironment()
{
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
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
}

QString testHome()
{
    return homeDir()->path();
}

} // namespace vireloop::test
