#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's two log categories. Both live under the application id so that a bug report can select exactly
// Orvel's lines: "app.orvel.App" and "app.orvel.ImportPrompt".
namespace Log {

inline constexpr char subsystem[] = "app.orvel";

const QLoggingCategory &app();
const QLoggingCategory &importPrompt();

// Marks a value as private: the value itself never reaches the log, only the mark does.
template<typename T>
QString redacted(const T &)
{
    return QStringLiteral("<private>");
}

} // namespace Log
