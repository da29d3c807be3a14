// libFuzzer target: any text as a settings file the user imports. Whatever
// the text, the package keys, the crash upload's endpoint and token and the
// passwords never reach the plain settings in any spelling, the protected
// store holds nothing but the passwords, and every setting reads back.
#include "FuzzSupport.h"

#include "SettingsPresenter.h"
#include "core/SettingsKey.h"
#include "platform/CredentialStore.h"
#include "service/configpackage/ConfigPackageKeys.h"
#include "service/crashreport/CrashReporter.h"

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
        fuzz::require(!SettingsPresenter::isSecretKey(key) && !ConfigPackageKeys::isKeySetting(key)
                      && !CrashReporter::isSettingKey(key) && settingskey::isPlain(key));
        (void)setup.settings->read(key);
    }
    for (auto it = setup.credentials.records().cbegin(); it != setup.credentials.records().cend(); ++it)
        fuzz::require(SettingsPresenter::isSecretKey(it.key()) && settingskey::isPlain(it.key()));
    (void)setup.settings->exportSettingsToString();
    return 0;
}
