/*
 * Wraps the Windows and POSIX calls for naming a thread and finding the login name, chosen at
 * compile time.
 */
#include "SystemInfo.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pthread.h>
#include <pwd.h>
#include <unistd.h>
#endif

namespace platform {

void setCurrentThreadName(const QString& name)
{
#ifdef Q_OS_WIN
    SetThreadDescription(GetCurrentThread(), reinterpret_cast<const wchar_t*>(name.utf16()));
#else
    // Linux rejects a name longer than 15 bytes plus terminator outright, so it is cut after the
    // UTF-8 conversion, in bytes.
    pthread_setname_np(pthread_self(), name.toUtf8().left(15).constData());
#endif
}

QString userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
#ifndef Q_OS_WIN
    if (name.isEmpty()) {
        if (const passwd* pw = getpwuid(getuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
    }
#endif
    return name;
}

} // namespace platform
