#include "Wiring.h"

#include <QCoreApplication>
#include <QLocale>
#include <QtDebug>

#include "SettingsPresenter.h"
#include "messages_vireloop.pb.h"
#include "presenter/ConfigurationPresenter.h"
#include "WindowManager.h"
#include "presenter/ToastManager.h"
#include "view/TranslationLoader.h"

namespace wiring {

namespace {
constexpr int kToastMs = 6000;
}

void showConnectionToast(const QString& label, bool connected)
{
    if (connected)
        ToastManager::instance().show(label + QStringLiteral(" connected"), ToastManager::Success, kToastMs);
    else
        ToastManager::instance().show(label + QStringLiteral(" disconnected"), ToastManager::Warning, kToastMs);
}

void showErrorToast(const QString& prefix, const QString& error)
{
    ToastManager::instance().show(prefix + error, ToastManager::Error, kToastMs);
}

void connectWindowCount(SettingsPresenter& settings, WindowManager& windows)
{
    QObject::connect(&settings, &SettingsPresenter::windowCountChanged, &settings,
                     [&windows](int count) { windows.setWindowCount(count); }, Qt::DirectConnection);
}

void connectLocale(SettingsPresenter& settings, TranslationLoader& translations, WindowManager& windows)
{
    QObject::connect(&settings, &SettingsPresenter::localeChanged, QCoreApplication::instance(),
                     [&translations, &windows](const QString& locale) {
                         qInfo() << "Changing language to" << locale;
                         translations.load(QLocale(locale));
                         windows.retranslate();
                     });
}

void connectClientConfigWriteBack(ConfigurationPresenter& presenter, const QString& clientConfigPath)
{
    QObject::connect(&presenter, &ConfigurationPresenter::configChanged, &presenter,
                     [clientConfigPath](std::shared_ptr<google::protobuf::Message> msg) {
                         auto client = std::dynamic_pointer_cast<api::VireloopClientConfig>(msg);
                         if (client)
                             ConfigurationPresenter::saveMessageToFile(clientConfigPath, client);
                     }, Qt::DirectConnection);
}

} // namespace wiring
