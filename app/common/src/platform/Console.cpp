/*
 * Writes text to the parent's console or to the standard streams. The printf-style functions
 * format into a fixed buffer through one helper, which hands the result to writeToConsole(), and
 * the QString functions go through them.
 */
#include "Console.h"

#include <cstdarg>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform {

namespace {
constexpr std::size_t kBufferSize = 4096;

bool vprintfToConsole(bool toStdout, const char* format, va_list args)
{
    char buffer[kBufferSize];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    buffer[kBufferSize - 1] = '\0';
    return writeToConsole(toStdout, buffer);
}
} // namespace

bool writeToConsole(bool toStdout, const char* text)
{
#ifdef Q_OS_WIN
    // Fails when the parent has no console, and also when this process already has one attached.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    FILE* stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", toStdout ? stdout : stderr) == 0 && stream) {
        fputs(text, stream);
        fflush(stream);
        fclose(stream);
    }
    FreeConsole();
    return true;
#else
    FILE* stream = toStdout ? stdout : stderr;
    std::fputs(text, stream);
    std::fflush(stream);
    return true;
#endif
}

bool printfToStdout(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = vprintfToConsole(true, format, args);
    va_end(args);
    return ok;
}

bool printfToStderr(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = vprintfToConsole(false, format, args);
    va_end(args);
    return ok;
}

bool printToStdout(const QString& text)
{
    // The text goes in as an argument, so a percent sign in it is not read as a format; the
    // temporary byte array lives until the call returns.
    return printfToStdout("%s", text.toLocal8Bit().constData());
}

bool printToStderr(const QString& text)
{
    return printfToStderr("%s", text.toLocal8Bit().constData());
}

} // namespace platform
