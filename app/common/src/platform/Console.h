#pragma once

#include <QString>

// Console output for a windowed program: on Windows the text goes to the
// console of the parent process, if any; elsewhere to stdout/stderr.
namespace platform {

bool writeToConsole(bool toStdout, const char* text);

// printf-style; output longer than 4095 bytes is cut there.
bool printfToStdout(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool printfToStderr(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool printToStdout(const QString& text);
bool printToStderr(const QString& text);

} // namespace platform
