/*
 * Defines both logging categories, each with debug messages off by default, and returns them by
 * reference.
 */
#include "platform/Log.h"

namespace Log {

Q_LOGGING_CATEGORY(appCategory, "app.orvel.App", QtInfoMsg)
Q_LOGGING_CATEGORY(importPromptCategory, "app.orvel.ImportPrompt", QtInfoMsg)

const QLoggingCategory &app()
{
    return appCategory();
}

const QLoggingCategory &importPrompt()
{
    return importPromptCategory();
}

} // namespace Log
