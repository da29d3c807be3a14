// libFuzzer target: any text as a settings file the user imports. Whatever
// the text, the package keys and the passwords never reach the plain
// settings, and every setting reads back.
#include "FuzzSupport.h"

#include "SettingsPresenter.h"
#include "platform/CredentialStore.h"
#include "service/configpackage/ConfigPackageKeys.h"

#include <QSettings>

namespace {

struct Setup
{
    QCoreApplication& app = fuzz::application();
    platform::MemoryCredentialStore credentials;
    std::unique_ptr<SettingsPresenter> settings;

    Setup()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
        QCoreApplication::setApplicationName(QStringLiteral("Vireloop"));
        settings = std::make_unique<SettingsPresenter>(&credentials);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    QSettings().clear();
    setup.settings->importSettingsFromString(QString::fromUtf8(fuzz::bytes(data, size)));
    QSettings plain;
    for (const QString& key : plain.allKeys()) {
        fuzz::require(!SettingsPresenter::isSecretKey(key) && !ConfigPackageKeys::isKeySetting(key));
        (void)setup.settings->read(key);
    }
    (void)setup.settings->exportSettingsToString();
    return 0;
}
