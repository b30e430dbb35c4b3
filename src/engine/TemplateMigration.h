#pragma once

#include "engine/NamingTemplate.h"

#include <QString>

// Templates stored before the project token was renamed used {shoot}. The settings store rewrites them on reading.
namespace TemplateMigration {

// {shoot} in any letter case becomes {project}; doubled project tokens that the rewrite creates collapse into one,
// and in a folder template a level that repeats the project level just above it goes. Text without the old token
// comes back untouched.
QString migrate(const QString &text, NamingTemplate::Kind kind);

} // namespace TemplateMigration
