/*
 * Defines the logging category that carries progress messages to the user.
 */
#include "DisplayToUser.h"

Q_LOGGING_CATEGORY(displayToUser, "displayToUser", QtDebugMsg)
