#pragma once

#include <QtGlobal>

// Milliseconds on the data logger's clock, from which pauses of recording are
// cut out.
using TimestampMs = qint64;
