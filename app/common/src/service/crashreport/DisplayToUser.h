#pragma once

#include <QLoggingCategory>

// Messages meant for the user's eyes (progress of background transfers), as
// information messages; every severity from debug upward is enabled.
Q_DECLARE_LOGGING_CATEGORY(displayToUser)
