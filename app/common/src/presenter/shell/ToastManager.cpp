/*
 * Relays each request as a signal from one shared object; without a connected receiver it is lost.
 */
#include "ToastManager.h"

ToastManager& ToastManager::instance()
{
    static ToastManager manager;
    return manager;
}

void ToastManager::show(QString message, ToastManager::Type type, int durationMs)
{
    emit toastRequested(message, type, durationMs);
}
