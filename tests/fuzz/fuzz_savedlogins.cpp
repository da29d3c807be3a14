// libFuzzer target: any bytes as the saved logins stored in the settings
// (the settings file can be edited or copied from elsewhere). The list loads
// and every row answers.
#include "FuzzSupport.h"

#include "SavedCredentialsModel.h"
#include "platform/CredentialStore.h"

#include <QSettings>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QCoreApplication& app = fuzz::application();
    (void)app;
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvan"),
                           QStringLiteral("Vireloop"));
        settings.clear();
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
    QCoreApplication::setApplicationName(QStringLiteral("Vireloop"));
    QSettings().setValue(QStringLiteral("credentials/saved"), fuzz::bytes(data, size));
    platform::MemoryCredentialStore credentials;
    credentials.write(SavedCredentialsModel::recordKey(0), QStringLiteral("filed"));
    SavedCredentialsModel model(&credentials);
    for (int row = 0; row < model.rowCount(); ++row) {
        (void)model.nameAt(row);
        (void)model.passwordAt(row);
        for (const int role : model.roleNames().keys())
            (void)model.data(model.index(row), role);
    }
    return 0;
}
